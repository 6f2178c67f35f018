// Built with -mavx: the AVX set's array sine and cosine (see its header) and
// its copy of the element routine and tables. Only functions of internal
// linkage besides the declared kernels, and no header that could bring an
// inline function (see kernels/CMakeLists.txt).

#include "kernels/avx/KernelSet.h"

#include "kernels/avx/SinCosKernels.h"

#include "kernels/common/SinCosElement.inc"

#include <immintrin.h>

namespace
{
constexpr int kBlock = 8;
constexpr float kFastPathLimit = 10000.0f;

inline __m256d signBitsOfDoubles()
{
    return _mm256_set1_pd(-0.0);
}

// r + r^3 (S1 + r^2 (S2 + r^2 (S3 + r^2 S4))) for |r| <= pi/2, with r's sign
// (so that sin(-0) stays -0).
inline __m256d sinPolynomial(__m256d r)
{
    const __m256d r2 = _mm256_mul_pd(r, r);
    __m256d p = _mm256_mul_pd(r2, _mm256_set1_pd(2.605780638722852e-6));
    p = _mm256_mul_pd(r2, _mm256_add_pd(_mm256_set1_pd(-0.00019809602902257352), p));
    p = _mm256_mul_pd(r2, _mm256_add_pd(_mm256_set1_pd(0.00833306624608569), p));
    p = _mm256_add_pd(_mm256_set1_pd(-0.1666665955042783), p);
    const __m256d sine = _mm256_add_pd(r, _mm256_mul_pd(_mm256_mul_pd(r, r2), p));
    const __m256d sign = signBitsOfDoubles();
    return _mm256_or_pd(_mm256_andnot_pd(sign, sine), _mm256_and_pd(sign, r));
}

// The fast path for 4 lanes: x and k = round(x / pi) as floats; sine and
// cosine of r = x - k pi rounded to float, before k's parity is applied.
inline void sinCosOfRemainder(__m128 x, __m128 k, __m128* pSin, __m128* pCos)
{
    const __m256d kd = _mm256_cvtps_pd(k);
    __m256d r = _mm256_sub_pd(_mm256_cvtps_pd(x), _mm256_mul_pd(kd, _mm256_set1_pd(3.1415926535846666)));
    r = _mm256_sub_pd(r, _mm256_mul_pd(kd, _mm256_set1_pd(5.126688303189038e-12)));

    // cos r = -sin(r - pi/2) for r >= 0 and sin(r + pi/2) for r < 0, by r's
    // sign bit.
    const __m256d sign = signBitsOfDoubles();
    const __m256d rSign = _mm256_and_pd(sign, r);
    const __m256d shifted = _mm256_sub_pd(r, _mm256_or_pd(_mm256_set1_pd(1.5707963267948966), rSign));
    const __m256d cosine = _mm256_xor_pd(sinPolynomial(shifted), _mm256_xor_pd(rSign, sign));

    *pSin = _mm256_cvtpd_ps(sinPolynomial(r));
    *pCos = _mm256_cvtpd_ps(cosine);
}

void sinCosFast(const float* pSrc, float* pSinDst, float* pCosDst)
{
    const __m256 x = _mm256_loadu_ps(pSrc);
    const __m256 shifter = _mm256_set1_ps(12582912.0f); // 1.5 * 2^23: adding it rounds to an integer
    const __m256 shifted = _mm256_add_ps(_mm256_mul_ps(x, _mm256_set1_ps(0.31830987f)), shifter);
    const __m256 k = _mm256_sub_ps(shifted, shifter);

    __m128 sinLow;
    __m128 cosLow;
    __m128 sinHigh;
    __m128 cosHigh;
    sinCosOfRemainder(_mm256_castps256_ps128(x), _mm256_castps256_ps128(k), &sinLow, &cosLow);
    sinCosOfRemainder(_mm256_extractf128_ps(x, 1), _mm256_extractf128_ps(k, 1), &sinHigh, &cosHigh);

    // shifted's lowest bit is k's: odd k negates both.
    const __m128i oddLow = _mm_slli_epi32(_mm_castps_si128(_mm256_castps256_ps128(shifted)), 31);
    const __m128i oddHigh = _mm_slli_epi32(_mm_castps_si128(_mm256_extractf128_ps(shifted, 1)), 31);
    const __m256 odd = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_castsi128_ps(oddLow)),
                                            _mm_castsi128_ps(oddHigh), 1);
    const __m256 sine = _mm256_insertf128_ps(_mm256_castps128_ps256(sinLow), sinHigh, 1);
    const __m256 cosine = _mm256_insertf128_ps(_mm256_castps128_ps256(cosLow), cosHigh, 1);
    _mm256_storeu_ps(pSinDst, _mm256_xor_ps(sine, odd));
    _mm256_storeu_ps(pCosDst, _mm256_xor_ps(cosine, odd));
}

// The large path's lane data: x / (2 pi) in turns as j / 256 + u, and the
// remainder r = 2 pi u; small lanes (|x| <= 2^-20) take j = 0 and r = |x|.
struct Turns
{
    int j;
    double r;
};

Turns turnsOf(float x)
{
    constexpr std::uint32_t kSmallBits = 0x35800000u; // 2^-20
    constexpr double kTwoPi = 6.283185307179586;
    constexpr double kTwoToMinus64 = 5.421010862427522e-20;
    constexpr double kTwoToMinus96 = 1.262177448353619e-29;

    const std::uint32_t magnitude = floatBits(x) & 0x7FFFFFFFu;
    if (magnitude <= kSmallBits)
        return {0, static_cast<double>(floatFromBits(magnitude))};

    // The 24-bit mantissa times the 96-bit window: the fraction's 96 bits as
    // the words top (bits 1-64 after the point) and low (65-96).
    const std::uint32_t(&window)[3] = kSinCosTableC[magnitude >> 23];
    const std::uint64_t mantissa = (magnitude & 0x7FFFFFu) | 0x800000u;
    const std::uint64_t low = mantissa * window[2];
    const std::uint64_t middle = mantissa * window[1] + (low >> 32);
    const std::uint64_t top = ((mantissa * window[0] + (middle >> 32)) << 32) | (middle & 0xFFFFFFFFu);

    // j: the top 8 bits rounded to nearest; u the signed rest, |u| <= 1/512.
    const std::uint64_t rounded = (top >> 56) + ((top >> 55) & 1);
    const std::int64_t rest = static_cast<std::int64_t>(top - (rounded << 56));
    const double u = static_cast<double>(rest) * kTwoToMinus64 +
                     static_cast<double>(low & 0xFFFFFFFFu) * kTwoToMinus96;
    return {static_cast<int>(rounded & 255), u * kTwoPi};
}

// sin(a + r) from Table B's entry for a, sin r - r and cos r - 1 (as
// sinOfSum with Table A); four lanes.
inline __m256d sinOfSumLanes(const double (&entries)[4][4], __m256d r, __m256d sinRMinusR, __m256d cosRMinus1)
{
    const __m256d cosMinusC = _mm256_set_pd(entries[3][0], entries[2][0], entries[1][0], entries[0][0]);
    const __m256d sine = _mm256_set_pd(entries[3][1], entries[2][1], entries[1][1], entries[0][1]);
    const __m256d sineError = _mm256_set_pd(entries[3][2], entries[2][2], entries[1][2], entries[0][2]);
    const __m256d c = _mm256_set_pd(entries[3][3], entries[2][3], entries[1][3], entries[0][3]);
    __m256d small = _mm256_add_pd(sineError, _mm256_mul_pd(sine, cosRMinus1));
    small = _mm256_add_pd(small, _mm256_mul_pd(cosMinusC, _mm256_add_pd(r, sinRMinusR)));
    small = _mm256_add_pd(small, _mm256_mul_pd(c, sinRMinusR));
    return _mm256_add_pd(_mm256_add_pd(small, _mm256_mul_pd(c, r)), sine);
}

// Four lanes of the large path, unsigned: sine and cosine of |x|.
void sinCosOfTurns(const Turns* pTurns, __m128* pSin, __m128* pCos)
{
    double sinEntries[4][4];
    double cosEntries[4][4];
    for (int lane = 0; lane < 4; ++lane)
        for (int n = 0; n < 4; ++n)
        {
            sinEntries[lane][n] = kSinCosTableB[pTurns[lane].j][n];
            cosEntries[lane][n] = kSinCosTableB[(pTurns[lane].j + 64) & 255][n];
        }
    const __m256d r = _mm256_set_pd(pTurns[3].r, pTurns[2].r, pTurns[1].r, pTurns[0].r);
    const __m256d r2 = _mm256_mul_pd(r, r);
    // |r| <= pi/256: three terms of each series are far below double rounding.
    __m256d p = _mm256_mul_pd(r2, _mm256_set1_pd(-1.0 / 5040.0));
    p = _mm256_mul_pd(r2, _mm256_add_pd(_mm256_set1_pd(1.0 / 120.0), p));
    const __m256d sinRMinusR = _mm256_mul_pd(_mm256_mul_pd(r, r2), _mm256_add_pd(_mm256_set1_pd(-1.0 / 6.0), p));
    __m256d q = _mm256_mul_pd(r2, _mm256_set1_pd(-1.0 / 720.0));
    q = _mm256_mul_pd(r2, _mm256_add_pd(_mm256_set1_pd(1.0 / 24.0), q));
    const __m256d cosRMinus1 = _mm256_mul_pd(r2, _mm256_add_pd(_mm256_set1_pd(-0.5), q));
    *pSin = _mm256_cvtpd_ps(sinOfSumLanes(sinEntries, r, sinRMinusR, cosRMinus1));
    *pCos = _mm256_cvtpd_ps(sinOfSumLanes(cosEntries, r, sinRMinusR, cosRMinus1));
}

// A block with an element above 10000: every lane by the large path, then
// the infinities and NaNs again by the element routine.
KernelStatus sinCosLarge(const float* pSrc, float* pSinDst, float* pCosDst)
{
    float x[kBlock];
    std::memcpy(x, pSrc, sizeof x);
    Turns turns[kBlock];
    for (int lane = 0; lane < kBlock; ++lane)
        turns[lane] = turnsOf(x[lane]);

    __m128 sinLow;
    __m128 cosLow;
    __m128 sinHigh;
    __m128 cosHigh;
    sinCosOfTurns(turns, &sinLow, &cosLow);
    sinCosOfTurns(turns + 4, &sinHigh, &cosHigh);
    // sin(-x) = -sin x.
    const __m256 xSign = _mm256_and_ps(_mm256_loadu_ps(x), _mm256_set1_ps(-0.0f));
    const __m256 sine = _mm256_insertf128_ps(_mm256_castps128_ps256(sinLow), sinHigh, 1);
    const __m256 cosine = _mm256_insertf128_ps(_mm256_castps128_ps256(cosLow), cosHigh, 1);
    _mm256_storeu_ps(pSinDst, _mm256_xor_ps(sine, xSign));
    _mm256_storeu_ps(pCosDst, cosine);

    KernelStatus status = kernelOk;
    for (int lane = 0; lane < kBlock; ++lane)
    {
        if ((floatBits(x[lane]) & 0x7F800000u) != 0x7F800000u)
            continue;
        float sine1;
        float cosine1;
        const KernelStatus laneStatus = sinCosElement_avx(x[lane], &sine1, &cosine1);
        storeElement(pSinDst, lane, sine1);
        storeElement(pCosDst, lane, cosine1);
        if (laneStatus != kernelOk)
            status = laneStatus;
    }
    return status;
}

// Any element above 10000 in magnitude (ordered: NaN is not).
inline bool anyBeyondFastPath(const float* pSrc)
{
    const __m256 magnitude = _mm256_andnot_ps(_mm256_set1_ps(-0.0f), _mm256_loadu_ps(pSrc));
    return _mm256_movemask_ps(_mm256_cmp_ps(magnitude, _mm256_set1_ps(kFastPathLimit), _CMP_GT_OQ)) != 0;
}

KernelStatus sinCosBlock(const float* pSrc, float* pSinDst, float* pCosDst)
{
    if (anyBeyondFastPath(pSrc))
        return sinCosLarge(pSrc, pSinDst, pCosDst);
    sinCosFast(pSrc, pSinDst, pCosDst);
    return kernelOk;
}
} // namespace

KernelStatus computeSinCos_avx(const float* pSrc, float* pSinDst, float* pCosDst, int iLength)
{
    if (iLength < 1)
        return kernelBadLength;
    if (pSrc == nullptr || pSinDst == nullptr || pCosDst == nullptr)
        return kernelNullPointer;

    KernelStatus status = kernelOk;
    const int blocksEnd = iLength - iLength % kBlock;
    for (int i = 0; i < blocksEnd; i += kBlock)
    {
        const KernelStatus blockStatus = sinCosBlock(pSrc + i, pSinDst + i, pCosDst + i);
        if (blockStatus != kernelOk)
            status = blockStatus;
    }
    // The last elements one at a time, each alone in a block, so that each
    // takes its own path.
    for (int i = blocksEnd; i < iLength; ++i)
    {
        float x[kBlock] = {};
        float sine[kBlock];
        float cosine[kBlock];
        x[0] = loadElement(pSrc, i);
        const KernelStatus elementStatus = sinCosBlock(x, sine, cosine);
        storeElement(pSinDst, i, sine[0]);
        storeElement(pCosDst, i, cosine[0]);
        if (elementStatus != kernelOk)
            status = elementStatus;
    }
    return status;
}
