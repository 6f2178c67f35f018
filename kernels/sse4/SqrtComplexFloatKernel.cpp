// Built with -msse4.2: only functions of internal linkage besides the
// declared kernels (kernels/CMakeLists.txt).
//
// The SSE4 set's complex float square root: blocks of four values, every
// lane by the refined estimates (no exact path; a zero squared modulus is
// estimated as 3.0 and its refinement factor then set to 0), the head and
// the last value as blocks whose spare lanes hold 3.0, the last pair as a
// block of the pair twice. Order and sign follow 0 <= a' and 0 <= b', so
// -4 - 0.0i gives 0 + 2i on every path.

#include "kernels/sse4/KernelSet.h"

#include "kernels/sse4/Kernels.h"

#include "kernels/common/KernelHelpers.h"

#include "kernels/sse/ComplexFloatSqrtTiny.inc"

#include <pmmintrin.h>

#include <cstdint>
#include <cstring>

namespace
{
constexpr int kSmallestNormalFloat = 0x00800000;

struct FourComplex
{
    __m128 re;
    __m128 im;
};

inline __m128 selectLanes(__m128 mask, __m128 whenSet, __m128 whenClear)
{
    return _mm_or_ps(_mm_and_ps(mask, whenSet), _mm_andnot_ps(mask, whenClear));
}

// The roots of four values.
FourComplex KERNEL_NAME(applySqrtComplexFloatBlock)(__m128 re, __m128 im)
{
    const __m128 half = _mm_set1_ps(0.5f);
    const __m128 three = _mm_set1_ps(3.0f);
    const __m128 zero = _mm_setzero_ps();
    const __m128 signBit = _mm_castsi128_ps(_mm_set1_epi32(static_cast<int>(0x80000000u)));
    const __m128 a = _mm_mul_ps(re, half);
    const __m128 b = _mm_mul_ps(im, half);
    const __m128 r2 = _mm_add_ps(_mm_mul_ps(a, a), _mm_mul_ps(b, b));
    const __m128 zeroModulus = _mm_cmpeq_ps(r2, zero);
    const __m128 estimated = selectLanes(zeroModulus, three, r2);
    const __m128 y = _mm_rsqrt_ps(estimated);
    const __m128 s = _mm_mul_ps(estimated, y);
    const __m128 n = _mm_mul_ps(_mm_mul_ps(s, half), _mm_sub_ps(three, _mm_mul_ps(y, s)));
    const __m128 t = _mm_add_ps(_mm_andnot_ps(signBit, a), n);
    const __m128 yt = _mm_rsqrt_ps(t);
    const __m128 y1 = _mm_andnot_ps(
        zeroModulus, _mm_mul_ps(_mm_mul_ps(yt, half), _mm_sub_ps(three, _mm_mul_ps(_mm_mul_ps(t, yt), yt))));
    const __m128 w = _mm_mul_ps(t, y1);
    const __m128 q = _mm_mul_ps(_mm_andnot_ps(signBit, b), y1);
    const __m128 wFirst = _mm_cmple_ps(zero, a);
    const __m128 sign = selectLanes(_mm_cmple_ps(zero, b), _mm_set1_ps(1.0f), _mm_set1_ps(-1.0f));
    FourComplex root{selectLanes(wFirst, w, q), _mm_mul_ps(selectLanes(wFirst, q, w), sign)};

    const __m128 bothZero = _mm_and_ps(_mm_cmpeq_ps(re, zero), _mm_cmpeq_ps(im, zero));
    const __m128 tiny =
        _mm_andnot_ps(bothZero, _mm_cmplt_ps(r2, _mm_castsi128_ps(_mm_set1_epi32(kSmallestNormalFloat))));
    if (_mm_movemask_ps(tiny) != 0)
    {
        alignas(16) float values[4][4];
        _mm_store_ps(values[0], re);
        _mm_store_ps(values[1], im);
        _mm_store_ps(values[2], root.re);
        _mm_store_ps(values[3], root.im);
        rootsOfTinyValues<ComplexRootOrder::comparison>(values[0], values[1], values[2], values[3], 4);
        root.re = _mm_load_ps(values[2]);
        root.im = _mm_load_ps(values[3]);
    }
    return root;
}

// Two loaded vectors of interleaved values through the block, interleaved
// again.
inline void rootsOfInterleaved(__m128 v0, __m128 v1, __m128& out0, __m128& out1)
{
    const FourComplex root = KERNEL_NAME(applySqrtComplexFloatBlock)(_mm_shuffle_ps(v0, v1, _MM_SHUFFLE(2, 0, 2, 0)),
                                                                     _mm_shuffle_ps(v0, v1, _MM_SHUFFLE(3, 1, 3, 1)));
    out0 = _mm_unpacklo_ps(root.re, root.im);
    out1 = _mm_unpackhi_ps(root.re, root.im);
}

// One value in the first lane, the spare lanes 3.0.
void complexFloatSingle(const float* pSrc, float* pDst)
{
    alignas(16) float values[4] = {3.0f, 3.0f, 3.0f, 3.0f};
    std::memcpy(values, pSrc, 2 * sizeof(float));
    __m128 out0;
    __m128 out1;
    rootsOfInterleaved(_mm_load_ps(values), _mm_set1_ps(3.0f), out0, out1);
    _mm_storel_pi(reinterpret_cast<__m64*>(pDst), out0);
}

enum class Access
{
    aligned,         // both arrays 16-byte aligned
    sourceUnaligned, // unaligned loads, aligned stores
    unaligned,       // unaligned loads and stores
};

template <Access A>
std::int64_t complexFloatSteps(const float* pSrc, float* pDst, std::int64_t i, std::int64_t end)
{
    for (; end - i >= 4; i += 4)
    {
        const float* p = pSrc + 2 * i;
        const __m128 v0 = A == Access::aligned ? _mm_load_ps(p) : _mm_loadu_ps(p);
        const __m128 v1 = A == Access::aligned ? _mm_load_ps(p + 4) : _mm_loadu_ps(p + 4);
        __m128 out0;
        __m128 out1;
        rootsOfInterleaved(v0, v1, out0, out1);
        if constexpr (A == Access::unaligned)
        {
            _mm_storeu_ps(pDst + 2 * i, out0);
            _mm_storeu_ps(pDst + 2 * i + 4, out1);
        }
        else
        {
            _mm_store_ps(pDst + 2 * i, out0);
            _mm_store_ps(pDst + 2 * i + 4, out1);
        }
    }
    return i;
}
} // namespace

void KERNEL_NAME(applySqrtComplexFloat)(const float* pSrc, float* pDst, int iNumComplex)
{
    std::int64_t i = 0;
    const std::int64_t end = iNumComplex;
    if ((address(pDst) & 8) != 0)
    {
        complexFloatSingle(pSrc, pDst);
        i = 1;
    }
    if ((address(pDst + 2 * i) & 15) != 0)
        i = complexFloatSteps<Access::unaligned>(pSrc, pDst, i, end);
    else if ((address(pSrc + 2 * i) & 15) != 0)
        i = complexFloatSteps<Access::sourceUnaligned>(pSrc, pDst, i, end);
    else
        i = complexFloatSteps<Access::aligned>(pSrc, pDst, i, end);
    if (end - i >= 2)
    {
        const __m128 pair = _mm_loadu_ps(pSrc + 2 * i);
        __m128 out0;
        __m128 out1;
        rootsOfInterleaved(pair, pair, out0, out1);
        _mm_storeu_ps(pDst + 2 * i, out0);
        i += 2;
    }
    if (end > i)
        complexFloatSingle(pSrc + 2 * i, pDst + 2 * i);
}
