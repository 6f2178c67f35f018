// Built with -mavx: only functions of internal linkage besides the declared
// kernels, and no header that could bring an inline function (see
// kernels/CMakeLists.txt).

#include "kernels/avx/ProductKernels.h"

#include "kernels/common/KernelHelpers.h"

#include <immintrin.h>

#include <cstdint>
#include <cstring>

namespace
{
constexpr int kShortDot = 15;

float product(const float* a, const float* b, std::int64_t i)
{
    return loadElement(a, i) * loadElement(b, i);
}

// ---- Dot product ----

// Two floats from any address into lanes 0 and 1, zeros above.
__m128 loadPair(const float* p)
{
    return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
}

// The four accumulators of four lanes.
struct Accumulators
{
    __m128 acc[4] = {_mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps(), _mm_setzero_ps()};

    void addToLane0(float x) { acc[0] = _mm_add_ss(acc[0], _mm_set_ss(x)); }

    // The rest from i: pairs into lanes 0 and 1 of acc0, a last single into
    // lane 0. Lanes that start from +0 never hold -0, so adding +0 to the
    // other lanes changes nothing.
    void pairs(const float* a, const float* b, std::int64_t i, std::int64_t n)
    {
        for (; n - i >= 2; i += 2)
            acc[0] = _mm_add_ps(acc[0], _mm_set_ps(0.0f, 0.0f, product(a, b, i + 1), product(a, b, i)));
        if (n > i)
            addToLane0(product(a, b, i));
    }

    float result() const
    {
        const __m128 lanes = _mm_add_ps(_mm_add_ps(acc[0], acc[1]), _mm_add_ps(acc[2], acc[3]));
        const __m128 odd = _mm_movehdup_ps(lanes); // lanes 1, 1, 3, 3
        const __m128 halves = _mm_add_ps(lanes, _mm_movehl_ps(lanes, lanes)); // lane 0 + 2, lane 1 + 3
        const __m128 oddSum = _mm_add_ss(odd, _mm_movehl_ps(odd, odd)); // lane 1 + lane 3
        return _mm_cvtss_f32(_mm_add_ss(oddSum, halves));
    }
};

// Both arrays on a 16-byte boundary at i: 16 a step, then the pairs. The
// accumulators live in locals: stores through the reference could alias the
// loads (__m128 may alias float) and would keep them in memory.
void alignedDot(const float* a, const float* b, std::int64_t i, std::int64_t n, Accumulators& sums)
{
    __m128 acc0 = sums.acc[0];
    __m128 acc1 = sums.acc[1];
    __m128 acc2 = sums.acc[2];
    __m128 acc3 = sums.acc[3];
    for (; n - i >= 16; i += 16)
    {
        acc0 = _mm_add_ps(acc0, _mm_mul_ps(_mm_load_ps(a + i), _mm_load_ps(b + i)));
        acc1 = _mm_add_ps(acc1, _mm_mul_ps(_mm_load_ps(a + i + 4), _mm_load_ps(b + i + 4)));
        acc2 = _mm_add_ps(acc2, _mm_mul_ps(_mm_load_ps(a + i + 8), _mm_load_ps(b + i + 8)));
        acc3 = _mm_add_ps(acc3, _mm_mul_ps(_mm_load_ps(a + i + 12), _mm_load_ps(b + i + 12)));
    }
    sums.acc[0] = acc0;
    sums.acc[1] = acc1;
    sums.acc[2] = acc2;
    sums.acc[3] = acc3;
    sums.pairs(a, b, i, n);
}

// b on a 16-byte boundary at i, a `Shift` bytes past one: a read by aligned
// loads from its boundary below, each vector realigned from two neighbours.
template <int Shift>
std::int64_t realignedDot(const float* a, const float* b, std::int64_t i, std::int64_t n, Accumulators& sums)
{
    const float* base = a + i - Shift / 4; // on a 16-byte boundary
    const std::int64_t needed = 16 - Shift / 4; // elements from i that one step reads
    const auto realigned = [](__m128i next, __m128i previous) {
        return _mm_castsi128_ps(_mm_alignr_epi8(next, previous, Shift));
    };
    __m128 acc0 = sums.acc[0];
    __m128 acc1 = sums.acc[1];
    __m128 acc2 = sums.acc[2];
    __m128i previous = _mm_castps_si128(_mm_load_ps(base));
    for (; n - i >= needed; i += 12, base += 12)
    {
        const __m128i x0 = _mm_castps_si128(_mm_load_ps(base + 4));
        const __m128i x1 = _mm_castps_si128(_mm_load_ps(base + 8));
        const __m128i x2 = _mm_castps_si128(_mm_load_ps(base + 12));
        acc0 = _mm_add_ps(acc0, _mm_mul_ps(realigned(x0, previous), _mm_load_ps(b + i)));
        acc1 = _mm_add_ps(acc1, _mm_mul_ps(realigned(x1, x0), _mm_load_ps(b + i + 4)));
        acc2 = _mm_add_ps(acc2, _mm_mul_ps(realigned(x2, x1), _mm_load_ps(b + i + 8)));
        previous = x2;
    }
    sums.acc[0] = acc0;
    sums.acc[1] = acc1;
    sums.acc[2] = acc2;
    return i;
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

// From 16 elements: the four accumulators, grouped by the alignment.
float longDot(const float* a, const float* b, std::int64_t n)
{
    Accumulators sums;
    const std::uintptr_t offsetA = address(a) & 15;
    const std::uintptr_t offsetB = address(b) & 15;
    if (((offsetA | offsetB) & 3) != 0)
    {
        sums.pairs(a, b, 0, n);
        return sums.result();
    }
    std::int64_t i = 0;
    if (offsetA == offsetB)
    {
        for (; (address(a + i) & 15) != 0; ++i)
            sums.addToLane0(a[i] * b[i]);
        alignedDot(a, b, i, n, sums);
        return sums.result();
    }

    // Different offsets: b is to be the aligned one.
    if (offsetA == 0)
    {
        const float* swap = a;
        a = b;
        b = swap;
    }
    for (; (address(b + i) & 15) != 0; ++i)
        sums.addToLane0(a[i] * b[i]);
    sums.acc[0] = _mm_add_ps(sums.acc[0], _mm_mul_ps(_mm_loadu_ps(a + i), _mm_load_ps(b + i)));
    i += 4;
    switch (address(a + i) & 15)
    {
    case 4:
        i = realignedDot<4>(a, b, i, n, sums);
        break;
    case 8:
        i = realignedDot<8>(a, b, i, n, sums);
        break;
    default:
        i = realignedDot<12>(a, b, i, n, sums);
        break;
    }
    sums.pairs(a, b, i, n);
    return sums.result();
}

[[gnu::always_inline]] inline float dot(const float* a, const float* b, std::int64_t n)
{
    return n <= kShortDot ? shortDot(a, b, n) : longDot(a, b, n);
}

// ---- Complex products ----

// a * b for the four pairs of each: the real parts of b duplicated times a,
// and the imaginary parts duplicated times a with its parts swapped,
// subtracted in the real lanes and added in the imaginary ones.
__m256 complexProduct(__m256 a, __m256 b)
{
    const __m256 realParts = _mm256_mul_ps(a, _mm256_moveldup_ps(b)); // ar * br, ai * br
    const __m256 crossParts = _mm256_mul_ps(_mm256_permute_ps(a, 0xB1), _mm256_movehdup_ps(b)); // ai * bi, ar * bi
    return _mm256_addsub_ps(realParts, crossParts);
}

void complexProductPair(const float* a, const float* b, float* dst, std::int64_t k)
{
    const float ar = loadElement(a, 2 * k);
    const float ai = loadElement(a, 2 * k + 1);
    const float br = loadElement(b, 2 * k);
    const float bi = loadElement(b, 2 * k + 1);
    storeElement(dst, 2 * k, ar * br - ai * bi);
    storeElement(dst, 2 * k + 1, ai * br + ar * bi);
}

// Loads and stores chosen once by the pointers' alignment; there is no
// head, so each keeps it for the whole call.
template <bool Aligned>
void complexProducts(const float* a, const float* b, float* dst, std::int64_t pairs)
{
    std::int64_t k = 0;
    for (; pairs - k >= 4; k += 4)
    {
        const __m256 x = Aligned ? _mm256_load_ps(a + 2 * k) : _mm256_loadu_ps(a + 2 * k);
        const __m256 y = Aligned ? _mm256_load_ps(b + 2 * k) : _mm256_loadu_ps(b + 2 * k);
        if (Aligned)
            _mm256_store_ps(dst + 2 * k, complexProduct(x, y));
        else
            _mm256_storeu_ps(dst + 2 * k, complexProduct(x, y));
    }
    for (; k < pairs; ++k)
        complexProductPair(a, b, dst, k);
}

void multiplyComplex(const float* a, const float* b, float* dst, std::int64_t pairs)
{
    if (((address(a) | address(b) | address(dst)) & 31) == 0)
        complexProducts<true>(a, b, dst, pairs);
    else
        complexProducts<false>(a, b, dst, pairs);
}
} // namespace

KernelStatus dotProduct_avx(const float* pSrc1, const float* pSrc2, int iLength, float* pResult)
{
    if (pSrc1 == nullptr || pSrc2 == nullptr || pResult == nullptr)
        return kernelNullPointer;
    if (iLength <= 0)
        return kernelBadLength;
    // The kernel's work inline: the short counts are common and cheap.
    storeElement(pResult, 0, dot(pSrc1, pSrc2, iLength));
    return kernelOk;
}

KernelStatus multiplySpectrum_avx(const float* pSrc, float* pSrcDst, int iLength)
{
    if (pSrc == nullptr || pSrcDst == nullptr)
        return kernelNullPointer;
    if (iLength <= 0)
        return kernelBadLength;
    storeElement(pSrcDst, 0, loadElement(pSrcDst, 0) * loadElement(pSrc, 0));
    int first = 1;
    if (iLength % 2 == 0)
    {
        storeElement(pSrcDst, 1, loadElement(pSrcDst, 1) * loadElement(pSrc, 1));
        first = 2;
    }
    const unsigned pairs = static_cast<unsigned>((iLength - first) / 2);
    if (pairs != 0)
        multiplyInPlaceComplexFloat_avx(pSrc + first, pSrcDst + first, pairs);
    return kernelOk;
}

void dotProductFloat_avx(const float* pSrc1, const float* pSrc2, int iCount, float* pResult)
{
    storeElement(pResult, 0, dot(pSrc1, pSrc2, iCount));
}

void multiplyInPlaceComplexFloat_avx(const float* pSrc, float* pSrcDst, unsigned iCount)
{
    multiplyComplex(pSrc, pSrcDst, pSrcDst, iCount);
}

void multiplyComplexFloat_avx(const float* pSrc1, const float* pSrc2, float* pDst, unsigned iCount)
{
    multiplyComplex(pSrc1, pSrc2, pDst, iCount);
}
