#pragma once

// The AVX complex FFTs' values in split form and their butterflies, shared by
// the radix FFT, its core and the large-order column passes: functions of
// internal linkage only (kernels/CMakeLists.txt). For the AVX set's ISA
// sources only.

#ifndef __AVX__
#error "kernels/avx/FftBlocks.h needs -mavx: include it only in the AVX set's ISA sources"
#endif

#include <immintrin.h>

namespace
{
// Values in split form: 4 or 8 real parts and their imaginary parts.
struct Complex4
{
    __m128 re;
    __m128 im;
};

struct Complex8
{
    __m256 re;
    __m256 im;
};

template <typename C>
[[gnu::always_inline]] inline C operator+(C a, C b)
{
    return {a.re + b.re, a.im + b.im};
}

template <typename C>
[[gnu::always_inline]] inline C operator-(C a, C b)
{
    return {a.re - b.re, a.im - b.im};
}

// x times the stored twiddle w = (cos, -sin) of the forward kernel, or times
// its conjugate for the inverse; each product rounded before the sum.
template <bool Inverse, typename C>
[[gnu::always_inline]] inline C twiddle(C x, C w)
{
    if constexpr (Inverse)
        return {x.re * w.re + x.im * w.im, x.im * w.re - x.re * w.im};
    else
        return {x.re * w.re - x.im * w.im, x.re * w.im + x.im * w.re};
}

// p - i q for the forward kernel, p + i q for the inverse.
template <bool Inverse, typename C>
[[gnu::always_inline]] inline C minusI(C p, C q)
{
    if constexpr (Inverse)
        return {p.re - q.im, p.im + q.re};
    else
        return {p.re + q.im, p.im - q.re};
}

// The 4-point DFT of x0..x3, natural order in and out.
template <bool Inverse, typename C>
[[gnu::always_inline]] inline void radix4(C& x0, C& x1, C& x2, C& x3)
{
    const C sum02 = x0 + x2;
    const C diff02 = x0 - x2;
    const C sum13 = x1 + x3;
    const C diff13 = x1 - x3;
    x0 = sum02 + sum13;
    x2 = sum02 - sum13;
    x1 = minusI<Inverse>(diff02, diff13);
    x3 = minusI<!Inverse>(diff02, diff13);
}

// The 8-point DFT of x[0..7], natural order in and out: two 4-point DFTs of
// the even and odd values, the odd ones turned by the eighth roots, whose
// factor sqrt(1/2) each family of routines fixes as its own float.
template <bool Inverse>
[[gnu::always_inline]] inline void radix8(Complex8 (&x)[8], float sqrtHalf)
{
    radix4<Inverse>(x[0], x[2], x[4], x[6]);
    radix4<Inverse>(x[1], x[3], x[5], x[7]);
    const __m256 r = _mm256_set1_ps(sqrtHalf);
    const __m256 negativeR = _mm256_set1_ps(-sqrtHalf);
    const Complex8 o1 = x[3];
    const Complex8 o3 = x[7];
    Complex8 turned1;
    Complex8 turned3;
    if constexpr (Inverse)
    {
        turned1 = {(o1.re - o1.im) * r, (o1.re + o1.im) * r};
        turned3 = {(o3.re + o3.im) * negativeR, (o3.re - o3.im) * r};
    }
    else
    {
        turned1 = {(o1.re + o1.im) * r, (o1.im - o1.re) * r};
        turned3 = {(o3.im - o3.re) * r, (o3.re + o3.im) * negativeR};
    }
    const Complex8 e0 = x[0];
    const Complex8 e1 = x[2];
    const Complex8 e2 = x[4];
    const Complex8 e3 = x[6];
    const Complex8 o0 = x[1];
    const Complex8 o2 = x[5];
    x[0] = e0 + o0;
    x[4] = e0 - o0;
    x[1] = e1 + turned1;
    x[5] = e1 - turned1;
    x[2] = minusI<Inverse>(e2, o2);
    x[6] = minusI<!Inverse>(e2, o2);
    x[3] = e3 + turned3;
    x[7] = e3 - turned3;
}

// The DFT of one radix-4 or radix-8 group, x[0..Radix-1] in natural order.
template <int Radix, bool Inverse>
[[gnu::always_inline]] inline void radixButterfly(Complex8 (&x)[Radix], float sqrtHalf)
{
    static_assert(Radix == 4 || Radix == 8);
    if constexpr (Radix == 8)
        radix8<Inverse>(x, sqrtHalf);
    else
        radix4<Inverse>(x[0], x[1], x[2], x[3]);
}

// 8 interleaved values from p into split form; the lanes hold values 0, 1,
// 4, 5, 2, 3, 6, 7, which storeInterleaved undoes.
[[gnu::always_inline]] inline Complex8 loadInterleaved(const float* p)
{
    const __m256 low = _mm256_loadu_ps(p);
    const __m256 high = _mm256_loadu_ps(p + 8);
    return {_mm256_shuffle_ps(low, high, 0x88), _mm256_shuffle_ps(low, high, 0xDD)};
}

// 8 values in block order (lane i holds value i) to interleaved pairs.
[[gnu::always_inline]] inline void storeBlockInterleaved(float* p, Complex8 x)
{
    const __m256 low = _mm256_unpacklo_ps(x.re, x.im);
    const __m256 high = _mm256_unpackhi_ps(x.re, x.im);
    _mm256_storeu_ps(p, _mm256_permute2f128_ps(low, high, 0x20));
    _mm256_storeu_ps(p + 8, _mm256_permute2f128_ps(low, high, 0x31));
}

// rows[l] becomes the lanes l of the eight rows.
[[gnu::always_inline]] inline void transpose8(__m256 (&rows)[8])
{
    __m256 t[8];
    #pragma GCC unroll 8
    for (int i = 0; i < 8; i += 2)
    {
        t[i] = _mm256_unpacklo_ps(rows[i], rows[i + 1]);
        t[i + 1] = _mm256_unpackhi_ps(rows[i], rows[i + 1]);
    }
    __m256 u[8];
    #pragma GCC unroll 8
    for (int i = 0; i < 8; i += 4)
    {
        u[i] = _mm256_shuffle_ps(t[i], t[i + 2], 0x44);
        u[i + 1] = _mm256_shuffle_ps(t[i], t[i + 2], 0xEE);
        u[i + 2] = _mm256_shuffle_ps(t[i + 1], t[i + 3], 0x44);
        u[i + 3] = _mm256_shuffle_ps(t[i + 1], t[i + 3], 0xEE);
    }
    #pragma GCC unroll 8
    for (int i = 0; i < 4; ++i)
    {
        rows[i] = _mm256_permute2f128_ps(u[i], u[i + 4], 0x20);
        rows[i + 4] = _mm256_permute2f128_ps(u[i], u[i + 4], 0x31);
    }
}
} // namespace
