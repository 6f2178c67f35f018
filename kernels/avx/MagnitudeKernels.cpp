// Built with -mavx: only functions of internal linkage besides the declared
// kernels, and no header that could bring an inline function (see
// kernels/CMakeLists.txt).

#include "kernels/avx/MagnitudeKernels.h"

#include "kernels/common/KernelHelpers.h"

#include <immintrin.h>

#include <cstdint>
#include <cstring>

namespace
{
// The smallest normal float, 2^-126: the estimate of a smaller square sum
// is infinite, and the result NaN or infinite.
constexpr std::uint32_t kMinNormalBits = 0x00800000u;
constexpr std::uint32_t kInfinityBits = 0x7F800000u;

float floatFromBits(std::uint32_t bits)
{
    float x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

__m256 bitsVector(std::uint32_t bits)
{
    return _mm256_castsi256_ps(_mm256_set1_epi32(static_cast<int>(bits)));
}

// One pair of the head. The estimate of +inf is 0, which would make the
// result NaN: an infinite sum takes the exact root, +inf, like a sum that
// is NaN or below 2^-126.
void magnitudeOne(const float* pSrc, float* pDst)
{
    float pair[2];
    std::memcpy(pair, pSrc, sizeof pair);
    const float m = pair[0] * pair[0] + pair[1] * pair[1];
    const __m128 sum = _mm_set_ss(m);
    float magnitude;
    if (m >= floatFromBits(kMinNormalBits) && m < floatFromBits(kInfinityBits))
    {
        const float r = _mm_cvtss_f32(_mm_rsqrt_ss(sum));
        const float t = m * r;
        magnitude = (t * -0.5f) * (t * r - 3.0f);
    }
    else
    {
        magnitude = _mm_cvtss_f32(_mm_sqrt_ss(sum));
    }
    std::memcpy(pDst, &magnitude, sizeof magnitude);
}

// The magnitudes of the eight pairs at pSrc, in order. Inlined into the
// loop, so that its constants stay in registers.
[[gnu::always_inline]] inline __m256 magnitudeGroup(const float* pSrc)
{
    const __m256 three = _mm256_set1_ps(3.0f);
    const __m256 minusHalf = _mm256_set1_ps(-0.5f);
    const __m256 minNormal = bitsVector(kMinNormalBits);
    const __m256 infinity = bitsVector(kInfinityBits);

    // Pairs 0, 1, 4, 5 and 2, 3, 6, 7: the horizontal sums of their squares
    // come out as the sums of pairs 0 to 7 in order.
    const __m256 a = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(pSrc)), _mm_loadu_ps(pSrc + 8), 1);
    const __m256 b = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(pSrc + 4)), _mm_loadu_ps(pSrc + 12), 1);
    const __m256 m = _mm256_hadd_ps(_mm256_mul_ps(a, a), _mm256_mul_ps(b, b));

    const __m256 ordinary =
        _mm256_and_ps(_mm256_cmp_ps(m, minNormal, _CMP_GT_OQ), _mm256_cmp_ps(m, infinity, _CMP_LT_OQ));
    if (_mm256_movemask_ps(ordinary) != 0xFF)
        return _mm256_sqrt_ps(m);
    const __m256 r = _mm256_rsqrt_ps(m);
    const __m256 t = _mm256_mul_ps(m, r);
    return _mm256_mul_ps(_mm256_mul_ps(t, minusHalf), _mm256_sub_ps(_mm256_mul_ps(t, r), three));
}

// The last count (1..7) pairs as one group, through a local copy whose other
// pairs are (1, 1): their sum, 2, is ordinary and leaves the group's path to
// the real pairs.
void magnitudePartial(const float* pSrc, float* pDst, int count)
{
    alignas(32) float pairs[16] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f,
                                   1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    std::memcpy(pairs, pSrc, 2 * sizeof(float) * static_cast<std::size_t>(count));
    alignas(32) float magnitudes[8];
    _mm256_store_ps(magnitudes, magnitudeGroup(pairs));
    std::memcpy(pDst, magnitudes, sizeof(float) * static_cast<std::size_t>(count));
}
} // namespace

KernelStatus computeMagnitude_avx(const float* pSrcComplex, float* pDst, int iNumComplex)
{
    if (pSrcComplex == nullptr || pDst == nullptr)
        return kernelNullPointer;
    if (iNumComplex < 1)
        return kernelBadLength;
    magnitudeComplexFloat_avx(pSrcComplex, pDst, iNumComplex);
    return kernelOk;
}

void magnitudeComplexFloat_avx(const float* pSrc, float* pDst, int iCount)
{
    std::int64_t i = 0;
    const std::int64_t end = iCount;

    // Each step reads its pairs before it writes, and writes at half the
    // rate it reads: a destination at the source's first float is safe.
    for (; i < end && (address(pDst + i) & 12) != 0; ++i)
        magnitudeOne(pSrc + 2 * i, pDst + i);
    if ((address(pDst + i) & 31) == 0)
    {
        for (; end - i >= 8; i += 8)
            _mm256_store_ps(pDst + i, magnitudeGroup(pSrc + 2 * i));
    }
    else
    {
        for (; end - i >= 8; i += 8)
            _mm256_storeu_ps(pDst + i, magnitudeGroup(pSrc + 2 * i));
    }
    if (end > i)
        magnitudePartial(pSrc + 2 * i, pDst + i, static_cast<int>(end - i));
}
