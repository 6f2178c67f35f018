// Built with -mavx: only functions of internal linkage besides the declared
// kernels, and no header that could bring an inline function (see
// kernels/CMakeLists.txt).

#include "kernels/avx/ComplexFftRadix.h"

#include "kernels/avx/RealFftSetup.h"

#include <immintrin.h>

#include <cstdint>

namespace
{
// sqrt(1/2) one unit above the float nearest to it (bits 0x3F3504F4): the
// factor the radix-8 combination is defined with.
constexpr float kSqrtHalf = 0x1.6a09e8p-1f;

// The passes up to this result length run chunk by chunk: 16 KB of complex
// values stay in the first-level cache.
constexpr std::int64_t kChunkPoints = 2048;

// Transposing the first pass's lanes: lane l holds the butterfly whose
// output block lies rev3(l')·M/32 blocks on, l' the lane's input position.
constexpr std::int64_t kFirstPassLaneBlock[8] = {0, 4, 1, 5, 2, 6, 3, 7};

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
// the even and odd values, the odd ones turned by the eighth roots.
template <bool Inverse>
[[gnu::always_inline]] inline void radix8(Complex8 (&x)[8])
{
    radix4<Inverse>(x[0], x[2], x[4], x[6]);
    radix4<Inverse>(x[1], x[3], x[5], x[7]);
    const __m256 r = _mm256_set1_ps(kSqrtHalf);
    const __m256 negativeR = _mm256_set1_ps(-kSqrtHalf);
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

// Radix 4 without twiddles, the bit reversal folded in: group g takes
// pSrc[h + r M/4] (h = rev(g) over m - 2 bits, r = 0..3) and leaves its
// 4-point DFT in 4-block g of the work area. Each step reads 8 consecutive
// values of every quarter at the index's block start b and at b + M/8, and
// writes the 16 groups they feed.
template <bool Inverse>
void firstPass(const float* src, float* work, std::int64_t points, const std::int32_t* bitReversal)
{
    const std::int64_t quarter = points / 4;
    const std::int64_t eighth = points / 8;
    const std::int64_t laneBlockStride = points / 32;
    const std::int64_t steps = points / 64;
    for (std::int64_t t = 0; t < steps; ++t)
    {
        const std::int64_t blockStart = std::int64_t{bitReversal[16 * t]} * 4; // 8 rev(t) values
        for (std::int64_t half = 0; half < 2; ++half)
        {
            const float* p = src + 2 * (blockStart + half * eighth);
            Complex8 a0 = loadInterleaved(p);
            Complex8 a1 = loadInterleaved(p + 2 * quarter);
            Complex8 a2 = loadInterleaved(p + 4 * quarter);
            Complex8 a3 = loadInterleaved(p + 6 * quarter);
            radix4<Inverse>(a0, a1, a2, a3);
            __m256 rows[8] = {a0.re, a1.re, a2.re, a3.re, a0.im, a1.im, a2.im, a3.im};
            transpose8(rows);
            float* out = work + 8 * (2 * t + half);
            #pragma GCC unroll 8
            for (int lane = 0; lane < 8; ++lane)
                _mm256_store_ps(out + 8 * kFirstPassLaneBlock[lane] * laneBlockStride, rows[lane]);
        }
    }
}

// Radix 4 from 4-blocks of length-4 transforms to 8-blocks of length-16
// ones, over the positions [begin, end) of the work area.
template <bool Inverse>
void secondPass(float* work, std::int64_t begin, std::int64_t end, const float* twiddles)
{
    const Complex4 w1 = {_mm_load_ps(twiddles), _mm_load_ps(twiddles + 4)};
    const Complex4 w2 = {_mm_load_ps(twiddles + 8), _mm_load_ps(twiddles + 12)};
    const Complex4 w3 = {_mm_load_ps(twiddles + 16), _mm_load_ps(twiddles + 20)};
    for (std::int64_t position = begin; position < end; position += 16)
    {
        float* p = work + 2 * position;
        // The sub-transforms stand in the bit-reversed order of their
        // residues: 0, 2, 1, 3.
        Complex4 x0 = {_mm_load_ps(p), _mm_load_ps(p + 4)};
        Complex4 x2 = {_mm_load_ps(p + 8), _mm_load_ps(p + 12)};
        Complex4 x1 = {_mm_load_ps(p + 16), _mm_load_ps(p + 20)};
        Complex4 x3 = {_mm_load_ps(p + 24), _mm_load_ps(p + 28)};
        x1 = twiddle<Inverse>(x1, w1);
        x2 = twiddle<Inverse>(x2, w2);
        x3 = twiddle<Inverse>(x3, w3);
        radix4<Inverse>(x0, x1, x2, x3);
        _mm_store_ps(p, x0.re);
        _mm_store_ps(p + 4, x1.re);
        _mm_store_ps(p + 8, x0.im);
        _mm_store_ps(p + 12, x1.im);
        _mm_store_ps(p + 16, x2.re);
        _mm_store_ps(p + 20, x3.re);
        _mm_store_ps(p + 24, x2.im);
        _mm_store_ps(p + 28, x3.im);
    }
}

// The residue whose sub-transform stands at each leg of a group.
constexpr int kLegResidue4[4] = {0, 2, 1, 3};
constexpr int kLegResidue8[8] = {0, 4, 2, 6, 1, 5, 3, 7};

template <int Radix>
constexpr int legResidue(int leg)
{
    return Radix == 8 ? kLegResidue8[leg] : kLegResidue4[leg];
}

// A pass of radix 4 or 8 on 8-blocks over the positions [begin, end):
// groups of Radix sub-transforms of subLength values, standing in the
// bit-reversed order of their residues, become transforms of Radix
// subLength values in natural order. The last pass writes them interleaved
// to dst (the work area itself, or the destination).
template <bool Inverse, int Radix, bool Last>
void radixPass(float* work, std::int64_t begin, std::int64_t end, std::int64_t subLength, const float* twiddles,
               float* dst)
{
    for (std::int64_t group = begin; group < end; group += Radix * subLength)
    {
        const float* w = twiddles;
        for (std::int64_t k = 0; k < subLength; k += 8, w += 16 * (Radix - 1))
        {
            Complex8 x[Radix];
            #pragma GCC unroll 8
            for (int leg = 0; leg < Radix; ++leg)
            {
                const float* p = work + 2 * (group + leg * subLength + k);
                x[legResidue<Radix>(leg)] = {_mm256_load_ps(p), _mm256_load_ps(p + 8)};
            }
            #pragma GCC unroll 8
            for (int j = 1; j < Radix; ++j)
            {
                const Complex8 wj = {_mm256_load_ps(w + 16 * (j - 1)), _mm256_load_ps(w + 16 * (j - 1) + 8)};
                x[j] = twiddle<Inverse>(x[j], wj);
            }
            if constexpr (Radix == 8)
                radix8<Inverse>(x);
            else
                radix4<Inverse>(x[0], x[1], x[2], x[3]);
            #pragma GCC unroll 8
            for (int q = 0; q < Radix; ++q)
            {
                const std::int64_t position = group + q * subLength + k;
                if constexpr (Last)
                {
                    storeBlockInterleaved(dst + 2 * position, x[q]);
                }
                else
                {
                    _mm256_store_ps(work + 2 * position, x[q].re);
                    _mm256_store_ps(work + 2 * position + 8, x[q].im);
                }
            }
        }
    }
}

struct Pass
{
    int bits; // s: index bits combined before the pass
    int radix;

    std::int64_t subLength() const { return std::int64_t{1} << bits; }
    std::int64_t resultLength() const { return subLength() * radix; }
    // The pass's section of the twiddle table: the sections before it hold
    // 2^s - 4 complex values.
    const float* twiddles(const float* table) const { return table + 2 * (subLength() - 4); }
};

template <bool Inverse>
void runPass(const Pass& pass, float* work, std::int64_t begin, std::int64_t end, const float* table, float* dst)
{
    if (pass.bits == 2)
        secondPass<Inverse>(work, begin, end, pass.twiddles(table));
    else if (pass.radix == 8)
        radixPass<Inverse, 8, false>(work, begin, end, pass.subLength(), pass.twiddles(table), dst);
    else
        radixPass<Inverse, 4, false>(work, begin, end, pass.subLength(), pass.twiddles(table), dst);
}

template <bool Inverse>
void transform(const float* pSrc, float* pDst, std::int64_t points, const float* table,
               const std::int32_t* bitReversal, float* pWork)
{
    const bool dstIsWork = pDst != pSrc && (reinterpret_cast<std::uintptr_t>(pDst) & 31) == 0;
    float* work = dstIsWork ? pDst : pWork;

    int m = 0;
    while ((std::int64_t{1} << m) < points)
        ++m;
    Pass passes[16];
    int count = 0;
    for (int s = 2; s < m; s += passes[count - 1].radix == 8 ? 3 : 2)
        passes[count++] = {s, radixPassRadix_avx(m, s)};

    firstPass<Inverse>(pSrc, work, points, bitReversal);

    // Every pass but the last up to the chunk length, chunk by chunk (one
    // chunk of all the points up to 2048), then the longer ones over the
    // whole array.
    const std::int64_t chunk = points < kChunkPoints ? points : kChunkPoints;
    int chunked = 0;
    while (chunked < count - 1 && passes[chunked].resultLength() <= chunk)
        ++chunked;
    for (std::int64_t begin = 0; begin < points; begin += chunk)
    {
        for (int i = 0; i < chunked; ++i)
            runPass<Inverse>(passes[i], work, begin, begin + chunk, table, work);
    }
    for (int i = chunked; i < count - 1; ++i)
        runPass<Inverse>(passes[i], work, 0, points, table, work);

    const Pass& last = passes[count - 1];
    if (last.radix == 8)
        radixPass<Inverse, 8, true>(work, 0, points, last.subLength(), last.twiddles(table), pDst);
    else
        radixPass<Inverse, 4, true>(work, 0, points, last.subLength(), last.twiddles(table), pDst);
}
} // namespace

void complexFftRadixForward_avx(const float* pSrc, float* pDst, std::int64_t iNumComplex, const float* pTwiddles,
                                const std::int32_t* pBitReversal, float* pWork)
{
    transform<false>(pSrc, pDst, iNumComplex, pTwiddles, pBitReversal, pWork);
}

void complexFftRadixInverse_avx(const float* pSrc, float* pDst, std::int64_t iNumComplex, const float* pTwiddles,
                                const std::int32_t* pBitReversal, float* pWork)
{
    transform<true>(pSrc, pDst, iNumComplex, pTwiddles, pBitReversal, pWork);
}
