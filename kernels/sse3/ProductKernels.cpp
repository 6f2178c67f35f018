// Built with -msse3: the SSE3 set's own dot product, and the spectrum
// product's source shared with the SSE4 set under this set's names. Only
// functions of internal linkage besides the declared kernels
// (kernels/CMakeLists.txt).

#include "kernels/sse3/KernelSet.h"

#include "kernels/sse3/Kernels.h"

#include "kernels/common/KernelHelpers.h"

#include <pmmintrin.h>

#include <cstdint>

#include "kernels/sse/SpectrumProduct.inc"

namespace
{
constexpr std::int64_t kShortDot = 15;

float product(const float* a, const float* b, std::int64_t i)
{
    return loadElement(a, i) * loadElement(b, i);
}

// Two floats from any address into lanes 0 and 1, zeros above.
__m128 loadPair(const float* p)
{
    return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
}

__m128 loadSse3Unaligned(const float* p)
{
    return _mm_castsi128_ps(_mm_lddqu_si128(reinterpret_cast<const __m128i*>(p)));
}

// Up to 15 elements: the even positions in lane 0, the odd ones in lane 1,
// a last odd product into lane 1; the result lane 1 + lane 0.
[[gnu::always_inline]] inline float shortDot(const float* a, const float* b, std::int64_t n)
{
    __m128 partials = _mm_setzero_ps();
    std::int64_t i = 0;
    for (; n - i >= 2; i += 2)
        partials = _mm_add_ps(partials, _mm_mul_ps(loadPair(a + i), loadPair(b + i)));
    const float even = _mm_cvtss_f32(partials);
    float odd = _mm_cvtss_f32(_mm_movehdup_ps(partials));
    if (n > i)
        odd += product(a, b, i);
    return odd + even;
}

// From i, with b on a 16-byte boundary: 16 a step into the four
// accumulators, a loaded aligned or not; then pairs into lanes 0 and 1 of
// the first and a single into its lane 0. The accumulators live in locals:
// stores through a reference could alias the loads.
template <bool AlignedA>
void bodyAndRest(const float* a, const float* b, std::int64_t i, std::int64_t n, __m128 (&acc)[4])
{
    const auto load = [](const float* p) { return AlignedA ? _mm_load_ps(p) : loadSse3Unaligned(p); };
    __m128 acc0 = acc[0];
    __m128 acc1 = acc[1];
    __m128 acc2 = acc[2];
    __m128 acc3 = acc[3];
    for (; n - i >= 16; i += 16)
    {
        acc0 = _mm_add_ps(acc0, _mm_mul_ps(load(a + i), _mm_load_ps(b + i)));
        acc1 = _mm_add_ps(acc1, _mm_mul_ps(load(a + i + 4), _mm_load_ps(b + i + 4)));
        acc2 = _mm_add_ps(acc2, _mm_mul_ps(load(a + i + 8), _mm_load_ps(b + i + 8)));
        acc3 = _mm_add_ps(acc3, _mm_mul_ps(load(a + i + 12), _mm_load_ps(b + i + 12)));
    }
    // Lanes that start from +0 never hold -0, so adding +0 to lanes 2 and 3
    // changes nothing.
    for (; n - i >= 2; i += 2)
        acc0 = _mm_add_ps(acc0, _mm_mul_ps(loadPair(a + i), loadPair(b + i)));
    if (n > i)
        acc0 = _mm_add_ss(acc0, _mm_set_ss(product(a, b, i)));
    acc[0] = acc0;
    acc[1] = acc1;
    acc[2] = acc2;
    acc[3] = acc3;
}

// From 16 elements: the four accumulators, folded as
// (acc0 + acc1) + (acc2 + acc3), then (lane 1 + lane 3) + (lane 0 + lane 2).
float longDot(const float* a, const float* b, std::int64_t n)
{
    __m128 acc[4] = {_mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps()};
    if (((address(a) | address(b)) & 15) == 0)
    {
        bodyAndRest<true>(a, b, 0, n, acc);
    }
    else
    {
        if ((address(b) & 3) != 0 && (address(a) & 3) == 0)
        {
            const float* swap = a;
            a = b;
            b = swap;
        }
        std::int64_t i = 0;
        // Off the 4-byte grid b never reaches its boundary: every product
        // then goes into lane 0 here.
        for (; i < n && (address(b + i) & 15) != 0; ++i)
            acc[0] = _mm_add_ss(acc[0], _mm_set_ss(product(a, b, i)));
        if ((address(a + i) & 15) == 0)
            bodyAndRest<true>(a, b, i, n, acc);
        else
            bodyAndRest<false>(a, b, i, n, acc);
    }
    const __m128 lanes = _mm_add_ps(_mm_add_ps(acc[0], acc[1]), _mm_add_ps(acc[2], acc[3]));
    const __m128 halves = _mm_add_ps(lanes, _mm_movehl_ps(lanes, lanes)); // lane 0 + 2, lane 1 + 3
    return _mm_cvtss_f32(_mm_add_ss(_mm_movehdup_ps(halves), halves));
}

[[gnu::always_inline]] inline float dot(const float* a, const float* b, std::int64_t n)
{
    return n <= kShortDot ? shortDot(a, b, n) : longDot(a, b, n);
}
} // namespace

KernelStatus dotProduct_sse3(const float* pSrc1, const float* pSrc2, int iLength, float* pResult)
{
    if (pSrc1 == nullptr || pSrc2 == nullptr || pResult == nullptr)
        return kernelNullPointer;
    if (iLength <= 0)
        return kernelBadLength;
    // The kernel's work inline: the short counts are common and cheap.
    storeElement(pResult, 0, dot(pSrc1, pSrc2, iLength));
    return kernelOk;
}

void dotProductKernel_sse3(const float* pSrc1, const float* pSrc2, int iCount, float* pResult)
{
    storeElement(pResult, 0, dot(pSrc1, pSrc2, iCount));
}
