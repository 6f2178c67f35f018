// Built with -mavx: only functions of internal linkage besides the declared
// kernels, and no header that could bring an inline function (see
// kernels/CMakeLists.txt).

#include "kernels/avx/ColumnPasses.h"

#include "kernels/avx/FftBlocks.h"

#include <immintrin.h>

#include <cstdint>

namespace
{
// sqrt(1/2) as the float nearest to it (bits 0x3F3504F3): the column passes'
// factor, not the radix routines' one.
constexpr float kSqrtHalf = 0x1.6a09e6p-1f;

[[gnu::always_inline]] inline Complex8 load(const float* p)
{
    return {_mm256_load_ps(p), _mm256_load_ps(p + 8)};
}

[[gnu::always_inline]] inline void store(float* p, Complex8 x)
{
    _mm256_store_ps(p, x.re);
    _mm256_store_ps(p + 8, x.im);
}

template <bool Inverse, int Radix>
void pass(float* data, std::int64_t width, std::int64_t groups, const float* twiddles)
{
    for (std::int64_t group = 0; group < groups; ++group)
    {
        float* base = data + 2 * group * Radix * width;
        const float* w = twiddles;
        for (std::int64_t p = 0; p < width; p += 8, w += 16 * (Radix - 1))
        {
            Complex8 x[Radix];
#pragma GCC unroll 8
            for (int leg = 0; leg < Radix; ++leg)
                x[legResidue<Radix>(leg)] = load(base + 2 * (leg * width + p));
#pragma GCC unroll 8
            for (int j = 1; j < Radix; ++j)
                x[j] = twiddle<Inverse>(x[j], load(w + 16 * (j - 1)));
            radixButterfly<Radix, Inverse>(x, kSqrtHalf);
#pragma GCC unroll 8
            for (int q = 0; q < Radix; ++q)
                store(base + 2 * (q * width + p), x[q]);
        }
    }
}

// The radix-4 outputs from B0, t2 = w^2k B2 and the sums t1 + t3, t1 - t3.
template <bool Inverse>
[[gnu::always_inline]] inline void lastButterfly(float* p, std::int64_t width, Complex8 w1, Complex8 w2)
{
    const Complex8 b0 = load(p);
    const Complex8 b2 = load(p + 2 * width);
    const Complex8 b1 = load(p + 4 * width);
    const Complex8 b3 = load(p + 6 * width);
    const Complex8 t2 = twiddle<Inverse>(b2, w2);
    const Complex8 u = twiddle<Inverse>(b3, w2);
    const Complex8 sum13 = twiddle<Inverse>(b1 + u, w1);
    const Complex8 diff13 = twiddle<Inverse>(b1 - u, w1);
    const Complex8 sum02 = b0 + t2;
    const Complex8 diff02 = b0 - t2;
    store(p, sum02 + sum13);
    store(p + 2 * width, minusI<Inverse>(diff02, diff13));
    store(p + 4 * width, sum02 - sum13);
    store(p + 6 * width, minusI<!Inverse>(diff02, diff13));
}

template <bool Inverse>
void lastPass(float* data, std::int64_t width, const float* twiddles)
{
    const __m256 r = _mm256_set1_ps(kSqrtHalf);
    const __m256 sign = _mm256_set1_ps(-0.0f);
    const std::int64_t half = width / 2;
    const float* w = twiddles;
    for (std::int64_t p = 0; p < half; p += 8, w += 32)
    {
        const Complex8 w1 = load(w);
        const Complex8 w2 = load(w + 16);
        lastButterfly<Inverse>(data + 2 * p, width, w1, w2);
        // The positions h/2 on lie L/8 further: w^k turned by e^(-i pi/4),
        // w^2k by -i.
        const Complex8 w1Turned = {(w1.re + w1.im) * r, (w1.im - w1.re) * r};
        const Complex8 w2Turned = {w2.im, _mm256_xor_ps(w2.re, sign)};
        lastButterfly<Inverse>(data + 2 * (p + half), width, w1Turned, w2Turned);
    }
}

template <bool Inverse>
void radix4Pass(float* data, int width, int groups, const float* twiddles)
{
    if (groups == 1)
        lastPass<Inverse>(data, width, twiddles);
    else
        pass<Inverse, 4>(data, width, groups, twiddles);
}
} // namespace

void columnPassRadix8Forward_avx(float* pData, float* /*pDataOut*/, int iWidth, int iGroups, const float* pTwiddles)
{
    pass<false, 8>(pData, iWidth, iGroups, pTwiddles);
}

void columnPassRadix4Forward_avx(float* pData, float* /*pDataOut*/, int iWidth, int iGroups, const float* pTwiddles)
{
    radix4Pass<false>(pData, iWidth, iGroups, pTwiddles);
}

void columnPassRadix8Inverse_avx(float* pData, float* /*pDataOut*/, int iWidth, int iGroups, const float* pTwiddles)
{
    pass<true, 8>(pData, iWidth, iGroups, pTwiddles);
}

void columnPassRadix4Inverse_avx(float* pData, float* /*pDataOut*/, int iWidth, int iGroups, const float* pTwiddles)
{
    radix4Pass<true>(pData, iWidth, iGroups, pTwiddles);
}
