// Built with -msse3: only functions of internal linkage besides the
// declared kernels (kernels/CMakeLists.txt).
//
// The SSE3 set's complex float square root: blocks of eight values, each by
// the refined estimates unless one of its halved squared moduli is below the
// smallest normal float, and then by exact roots and division; a scalar
// exact head value. The order of the result's parts and the sign of its
// imaginary part follow the sign bits of a and b in a block, the
// comparisons a' >= 0 and b' >= 0 in the head (so -4 - 0.0i gives 0 - 2i in
// a block and 0 + 2i as the head value).

#include "kernels/sse3/KernelSet.h"

#include "kernels/sse3/Kernels.h"

#include "kernels/common/KernelHelpers.h"

#include "kernels/sse/ComplexFloatSqrtTiny.inc"

#include <pmmintrin.h>

#include <cstdint>
#include <cstring>

namespace
{
constexpr int kSmallestNormalFloat = 0x00800000;

inline __m128 floatBits(int bits)
{
    return _mm_castsi128_ps(_mm_set1_epi32(bits));
}

// Eight complex values as two groups of four real and four imaginary parts.
struct EightComplex
{
    __m128 re[2];
    __m128 im[2];
};

inline EightComplex split(__m128 v0, __m128 v1, __m128 v2, __m128 v3)
{
    EightComplex z;
    z.re[0] = _mm_shuffle_ps(v0, v1, _MM_SHUFFLE(2, 0, 2, 0));
    z.im[0] = _mm_shuffle_ps(v0, v1, _MM_SHUFFLE(3, 1, 3, 1));
    z.re[1] = _mm_shuffle_ps(v2, v3, _MM_SHUFFLE(2, 0, 2, 0));
    z.im[1] = _mm_shuffle_ps(v2, v3, _MM_SHUFFLE(3, 1, 3, 1));
    return z;
}

// The roots of eight values, in place.
void KERNEL_NAME(applySqrtComplexFloatBlock)(EightComplex& z)
{
    const __m128 half = _mm_set1_ps(0.5f);
    const __m128 three = _mm_set1_ps(3.0f);
    const __m128 minusHalf = _mm_set1_ps(-0.5f);
    const __m128 signBit = floatBits(static_cast<int>(0x80000000u));
    __m128 a[2];
    __m128 b[2];
    __m128 r2[2];
    for (int g = 0; g < 2; ++g)
    {
        a[g] = _mm_mul_ps(z.re[g], half);
        b[g] = _mm_mul_ps(z.im[g], half);
        r2[g] = _mm_add_ps(_mm_mul_ps(a[g], a[g]), _mm_mul_ps(b[g], b[g]));
    }
    const __m128 smallest = floatBits(kSmallestNormalFloat);
    const bool exact = _mm_movemask_ps(_mm_or_ps(_mm_cmplt_ps(r2[0], smallest), _mm_cmplt_ps(r2[1], smallest))) != 0;
    EightComplex root;
    for (int g = 0; g < 2; ++g)
    {
        const __m128 absA = _mm_andnot_ps(signBit, a[g]);
        const __m128 absB = _mm_andnot_ps(signBit, b[g]);
        __m128 w;
        __m128 q;
        if (exact)
        {
            w = _mm_sqrt_ps(_mm_add_ps(_mm_sqrt_ps(r2[g]), absA));
            const __m128 wZero = _mm_cmpeq_ps(w, _mm_setzero_ps());
            q = _mm_div_ps(absB, _mm_or_ps(_mm_andnot_ps(wZero, w), _mm_and_ps(wZero, half)));
        }
        else
        {
            const __m128 y = _mm_rsqrt_ps(r2[g]);
            const __m128 s = _mm_mul_ps(r2[g], y);
            const __m128 n = _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(y, s), three), _mm_mul_ps(s, minusHalf));
            const __m128 t = _mm_add_ps(n, absA);
            const __m128 yt = _mm_rsqrt_ps(t);
            const __m128 y1 =
                _mm_mul_ps(_mm_sub_ps(_mm_mul_ps(_mm_mul_ps(yt, yt), t), three), _mm_mul_ps(yt, minusHalf));
            w = _mm_mul_ps(t, y1);
            q = _mm_mul_ps(absB, y1);
        }
        const __m128 negativeA = _mm_castsi128_ps(_mm_srai_epi32(_mm_castps_si128(a[g]), 31));
        root.re[g] = _mm_or_ps(_mm_andnot_ps(negativeA, w), _mm_and_ps(negativeA, q));
        const __m128 im = _mm_or_ps(_mm_andnot_ps(negativeA, q), _mm_and_ps(negativeA, w));
        root.im[g] = _mm_xor_ps(im, _mm_and_ps(b[g], signBit));
    }
    if (exact)
    {
        alignas(16) float re[8];
        alignas(16) float im[8];
        alignas(16) float rootRe[8];
        alignas(16) float rootIm[8];
        for (int g = 0; g < 2; ++g)
        {
            _mm_store_ps(re + 4 * g, z.re[g]);
            _mm_store_ps(im + 4 * g, z.im[g]);
            _mm_store_ps(rootRe + 4 * g, root.re[g]);
            _mm_store_ps(rootIm + 4 * g, root.im[g]);
        }
        rootsOfTinyValues<ComplexRootOrder::signBits>(re, im, rootRe, rootIm, 8);
        for (int g = 0; g < 2; ++g)
        {
            root.re[g] = _mm_load_ps(rootRe + 4 * g);
            root.im[g] = _mm_load_ps(rootIm + 4 * g);
        }
    }
    z = root;
}

enum class Access
{
    aligned,         // both arrays 16-byte aligned
    sourceUnaligned, // SSE3 unaligned loads, aligned stores
    unaligned,       // unaligned loads and stores
};

template <Access A>
std::int64_t complexFloatSteps(const float* pSrc, float* pDst, std::int64_t i, std::int64_t end)
{
    for (; end - i >= 8; i += 8)
    {
        const float* p = pSrc + 2 * i;
        __m128 v[4];
        for (int k = 0; k < 4; ++k)
        {
            if constexpr (A == Access::aligned)
                v[k] = _mm_load_ps(p + 4 * k);
            else if constexpr (A == Access::sourceUnaligned)
                v[k] = _mm_castsi128_ps(_mm_lddqu_si128(reinterpret_cast<const __m128i*>(p + 4 * k)));
            else
                v[k] = _mm_loadu_ps(p + 4 * k);
        }
        EightComplex z = split(v[0], v[1], v[2], v[3]);
        KERNEL_NAME(applySqrtComplexFloatBlock)(z);
        const __m128 out[4] = {_mm_unpacklo_ps(z.re[0], z.im[0]), _mm_unpackhi_ps(z.re[0], z.im[0]),
                               _mm_unpacklo_ps(z.re[1], z.im[1]), _mm_unpackhi_ps(z.re[1], z.im[1])};
        for (int k = 0; k < 4; ++k)
        {
            if constexpr (A == Access::unaligned)
                _mm_storeu_ps(pDst + 2 * i + 4 * k, out[k]);
            else
                _mm_store_ps(pDst + 2 * i + 4 * k, out[k]);
        }
    }
    return i;
}

// 1 to 7 values through the block, its spare lanes repeating the first.
void complexFloatPartial(const float* pSrc, float* pDst, int count)
{
    alignas(16) float values[16];
    for (int k = 0; k < 8; ++k)
        std::memcpy(values + 2 * k, pSrc + 2 * (k < count ? k : 0), 2 * sizeof(float));
    EightComplex z =
        split(_mm_load_ps(values), _mm_load_ps(values + 4), _mm_load_ps(values + 8), _mm_load_ps(values + 12));
    KERNEL_NAME(applySqrtComplexFloatBlock)(z);
    _mm_store_ps(values, _mm_unpacklo_ps(z.re[0], z.im[0]));
    _mm_store_ps(values + 4, _mm_unpackhi_ps(z.re[0], z.im[0]));
    _mm_store_ps(values + 8, _mm_unpacklo_ps(z.re[1], z.im[1]));
    _mm_store_ps(values + 12, _mm_unpackhi_ps(z.re[1], z.im[1]));
    std::memcpy(pDst, values, 2 * sizeof(float) * static_cast<std::size_t>(count));
}

inline float absFloat(float x)
{
    return _mm_cvtss_f32(_mm_andnot_ps(_mm_set_ss(-0.0f), _mm_set_ss(x)));
}

inline float sqrtFloat(float x)
{
    return _mm_cvtss_f32(_mm_sqrt_ss(_mm_set_ss(x)));
}

// The head value, exactly: (r2, r2) for a zero or NaN squared modulus.
void complexFloatHead(const float* pSrc, float* pDst)
{
    float z[2];
    std::memcpy(z, pSrc, sizeof z);
    const float a = z[0] * 0.5f;
    const float b = z[1] * 0.5f;
    const float r2 = a * a + b * b;
    float root[2];
    if (tinyNonZero(z[0], z[1]))
    {
        rootsOfTinyValues<ComplexRootOrder::comparison>(z, z + 1, root, root + 1, 1);
    }
    else if (r2 == 0.0f || r2 != r2)
    {
        root[0] = r2;
        root[1] = r2;
    }
    else
    {
        const float absA = absFloat(a);
        const float absB = absFloat(b);
        const float w = sqrtFloat(sqrtFloat(r2) + absA);
        const float q = absB / w;
        const bool wFirst = a >= 0.0f;
        root[0] = wFirst ? w : q;
        const float second = wFirst ? q : w;
        root[1] = b >= 0.0f ? second : -second;
    }
    std::memcpy(pDst, root, sizeof root);
}
} // namespace

void KERNEL_NAME(applySqrtComplexFloat)(const float* pSrc, float* pDst, int iNumComplex)
{
    std::int64_t i = 0;
    const std::int64_t end = iNumComplex;
    if ((address(pDst) & 8) != 0)
    {
        complexFloatHead(pSrc, pDst);
        i = 1;
    }
    if ((address(pDst + 2 * i) & 15) != 0)
        i = complexFloatSteps<Access::unaligned>(pSrc, pDst, i, end);
    else if ((address(pSrc + 2 * i) & 15) != 0)
        i = complexFloatSteps<Access::sourceUnaligned>(pSrc, pDst, i, end);
    else
        i = complexFloatSteps<Access::aligned>(pSrc, pDst, i, end);
    if (end > i)
        complexFloatPartial(pSrc + 2 * i, pDst + 2 * i, static_cast<int>(end - i));
}
