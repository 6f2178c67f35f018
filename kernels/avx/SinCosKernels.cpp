// Built with -mavx: the AVX set's array sine and cosine (see its header) and
// its copy of the element routine and tables. Only functions of internal
// linkage besides the declared kernels, and no header that could bring an
// inline function (see kernels/CMakeLists.txt).

#include "kernels/avx/KernelSet.h"

#include "kernels/avx/Kernels.h"

#include "kernels/shared/SinCosElement.inc"

#include <immintrin.h>

namespace
{
constexpr int kBlock = 8;
constexpr float kFastPathLimit = 10000.0f;

// sin r = r + r^3 (S1 + r^2 (S2 + r^2 (S3 + r^2 S4))) for |r| <= pi/2,
// evaluated as r (1 + r^2 (...)) so that the product keeps r's sign: the
// sine of -0 stays -0.
inline __m256d sinPolynomial(__m256d r)
{
    const __m256d r2 = _mm256_mul_pd(r, r);
    __m256d p = _mm256_mul_pd(r2, _mm256_set1_pd(2.605780638722852e-6));
    p = _mm256_mul_pd(r2, _mm256_add_pd(_mm256_set1_pd(-0.00019809602902257352), p));
    p = _mm256_mul_pd(r2, _mm256_add_pd(_mm256_set1_pd(0.00833306624608569), p));
    p = _mm256_mul_pd(r2, _mm256_add_pd(_mm256_set1_pd(-0.1666665955042783), p));
    return _mm256_mul_pd(r, _mm256_add_pd(_mm256_set1_pd(1.0), p));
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
    const __m256d sign = _mm256_set1_pd(-0.0);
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
    const __m256 odd =
        _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_castsi128_ps(oddLow)), _mm_castsi128_ps(oddHigh), 1);
    const __m256 sine = _mm256_insertf128_ps(_mm256_castps128_ps256(sinLow), sinHigh, 1);
    const __m256 cosine = _mm256_insertf128_ps(_mm256_castps128_ps256(cosLow), cosHigh, 1);
    _mm256_storeu_ps(pSinDst, _mm256_xor_ps(sine, odd));
    _mm256_storeu_ps(pCosDst, _mm256_xor_ps(cosine, odd));
}

// Four lanes of the large path: |x| / (2 pi) in turns as j / 256 + u, and
// r = 2 pi u; lanes with |x| <= 2^-20 (whose Table C entries hold too few
// bits) take j = 0 and r = |x|.
struct TurnLanes
{
    __m256d r;
    alignas(16) std::int32_t j[4];
};

// Words w of four lanes as two vectors of doubles: the high and the low
// 16 bits.
inline void limbsOf(__m128i words, __m256d* pHigh, __m256d* pLow)
{
    *pHigh = _mm256_cvtepi32_pd(_mm_srli_epi32(words, 16));
    *pLow = _mm256_cvtepi32_pd(_mm_and_si128(words, _mm_set1_epi32(0xFFFF)));
}

// Table C's entry for an exponent as the first three lanes of a vector.
inline __m128 windowOf(int exponent)
{
    const std::uint32_t(&window)[3] = kSinCosTableC[exponent];
    return _mm_castsi128_ps(_mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(window)),
                                               _mm_cvtsi32_si128(static_cast<int>(window[2]))));
}

// The fraction of a non-negative value, exactly.
inline __m256d fractionOf(__m256d x)
{
    return _mm256_sub_pd(x, _mm256_floor_pd(x));
}

// The 24-bit mantissa m times Table C's 96-bit window for the lane's
// exponent, in six 16-bit limbs L0..L5: each m Lk is exact in a double and
// scaled by 2^(-16 (k + 1)); the two leading terms lose their integer parts
// exactly, and with the third they add up exactly (50 bits), so the turns
// are exact to far below the float result's precision.
inline void turnsOf(__m128 x, TurnLanes* pTurns)
{
    constexpr std::int32_t kSmallBits = 0x35800000; // 2^-20
    constexpr double kTwoPi = 6.283185307179586;

    const __m128i magnitude = _mm_and_si128(_mm_castps_si128(x), _mm_set1_epi32(0x7FFFFFFF));
    const __m128i exponent = _mm_srli_epi32(magnitude, 23);
    __m128 row0 = windowOf(_mm_cvtsi128_si32(exponent));
    __m128 row1 = windowOf(_mm_cvtsi128_si32(_mm_srli_si128(exponent, 4)));
    __m128 row2 = windowOf(_mm_cvtsi128_si32(_mm_srli_si128(exponent, 8)));
    __m128 row3 = windowOf(_mm_cvtsi128_si32(_mm_srli_si128(exponent, 12)));
    _MM_TRANSPOSE4_PS(row0, row1, row2, row3);
    __m256d limb[6];
    limbsOf(_mm_castps_si128(row0), &limb[0], &limb[1]);
    limbsOf(_mm_castps_si128(row1), &limb[2], &limb[3]);
    limbsOf(_mm_castps_si128(row2), &limb[4], &limb[5]);

    const __m256d m =
        _mm256_cvtepi32_pd(_mm_or_si128(_mm_and_si128(magnitude, _mm_set1_epi32(0x7FFFFF)), _mm_set1_epi32(0x800000)));
    const __m256d f0 = fractionOf(_mm256_mul_pd(_mm256_mul_pd(m, limb[0]), _mm256_set1_pd(0x1p-16)));
    const __m256d f1 = fractionOf(_mm256_mul_pd(_mm256_mul_pd(m, limb[1]), _mm256_set1_pd(0x1p-32)));
    const __m256d t2 = _mm256_mul_pd(_mm256_mul_pd(m, limb[2]), _mm256_set1_pd(0x1p-48));
    const __m256d t3 = _mm256_mul_pd(_mm256_mul_pd(m, limb[3]), _mm256_set1_pd(0x1p-64));
    const __m256d t4 = _mm256_mul_pd(_mm256_mul_pd(m, limb[4]), _mm256_set1_pd(0x1p-80));
    const __m256d t5 = _mm256_mul_pd(_mm256_mul_pd(m, limb[5]), _mm256_set1_pd(0x1p-96));
    const __m256d head = fractionOf(_mm256_add_pd(_mm256_add_pd(f0, f1), t2));

    // j: the top 8 bits rounded to nearest (whatever the caller's mode); the
    // rest u = head - j/256 is exact, |u| <= 1/512, and the tail follows.
    const __m256d j =
        _mm256_round_pd(_mm256_mul_pd(head, _mm256_set1_pd(256.0)), _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    const __m256d uHead = _mm256_sub_pd(head, _mm256_mul_pd(j, _mm256_set1_pd(1.0 / 256.0)));
    const __m256d u = _mm256_add_pd(uHead, _mm256_add_pd(t3, _mm256_add_pd(t4, t5)));
    const __m256d r = _mm256_mul_pd(u, _mm256_set1_pd(kTwoPi));

    const __m128i small = _mm_cmplt_epi32(magnitude, _mm_set1_epi32(kSmallBits + 1));
    const __m256d absolute = _mm256_cvtps_pd(_mm_castsi128_ps(magnitude));
    const __m256d smallLanes = _mm256_cmp_pd(absolute, _mm256_set1_pd(0x1p-20), _CMP_LE_OQ);
    pTurns->r = _mm256_blendv_pd(r, absolute, smallLanes);
    const __m128i jInt = _mm_and_si128(_mm256_cvtpd_epi32(j), _mm_set1_epi32(255));
    _mm_store_si128(reinterpret_cast<__m128i*>(pTurns->j), _mm_andnot_si128(small, jInt));
}

// Table B's entries for four lanes, as four vectors of doubles: (cos a - C,
// sin a, sin a's rounding error, C).
struct EntryLanes
{
    __m256d cosMinusC;
    __m256d sine;
    __m256d sineError;
    __m256d c;
};

inline EntryLanes entriesOf(int j0, int j1, int j2, int j3)
{
    __m128 e0 = _mm_load_ps(kSinCosTableB[j0]);
    __m128 e1 = _mm_load_ps(kSinCosTableB[j1]);
    __m128 e2 = _mm_load_ps(kSinCosTableB[j2]);
    __m128 e3 = _mm_load_ps(kSinCosTableB[j3]);
    _MM_TRANSPOSE4_PS(e0, e1, e2, e3);
    return {_mm256_cvtps_pd(e0), _mm256_cvtps_pd(e1), _mm256_cvtps_pd(e2), _mm256_cvtps_pd(e3)};
}

// sin(a + r) from Table B's entries, sin r - r and cos r - 1, the small terms
// first (as sinOfSum with Table A); C r is exact.
inline __m256d sinOfSumLanes(const EntryLanes& entry, __m256d r, __m256d sinRMinusR, __m256d cosRMinus1)
{
    __m256d small = _mm256_add_pd(entry.sineError, _mm256_mul_pd(entry.sine, cosRMinus1));
    small = _mm256_add_pd(small, _mm256_mul_pd(entry.cosMinusC, _mm256_add_pd(r, sinRMinusR)));
    small = _mm256_add_pd(small, _mm256_mul_pd(entry.c, sinRMinusR));
    return _mm256_add_pd(_mm256_add_pd(small, _mm256_mul_pd(entry.c, r)), entry.sine);
}

// Four lanes of the large path, unsigned: sine and cosine of |x|.
inline void sinCosOfTurns(const TurnLanes& turns, __m128* pSin, __m128* pCos)
{
    const int* j = turns.j;
    const __m256d r = turns.r;
    const __m256d r2 = _mm256_mul_pd(r, r);
    // |r| <= pi/256: three terms of each series are far below double rounding.
    __m256d p = _mm256_mul_pd(r2, _mm256_set1_pd(-1.0 / 5040.0));
    p = _mm256_mul_pd(r2, _mm256_add_pd(_mm256_set1_pd(1.0 / 120.0), p));
    const __m256d sinRMinusR = _mm256_mul_pd(_mm256_mul_pd(r, r2), _mm256_add_pd(_mm256_set1_pd(-1.0 / 6.0), p));
    __m256d q = _mm256_mul_pd(r2, _mm256_set1_pd(-1.0 / 720.0));
    q = _mm256_mul_pd(r2, _mm256_add_pd(_mm256_set1_pd(1.0 / 24.0), q));
    const __m256d cosRMinus1 = _mm256_mul_pd(r2, _mm256_add_pd(_mm256_set1_pd(-0.5), q));
    // cos(a + r) = sin(a + pi/2 + r): the entry 64 places on.
    *pSin = _mm256_cvtpd_ps(sinOfSumLanes(entriesOf(j[0], j[1], j[2], j[3]), r, sinRMinusR, cosRMinus1));
    *pCos = _mm256_cvtpd_ps(
        sinOfSumLanes(entriesOf((j[0] + 64) & 255, (j[1] + 64) & 255, (j[2] + 64) & 255, (j[3] + 64) & 255), r,
                      sinRMinusR, cosRMinus1));
}

// A block with an element above 10000: every lane by the large path, then
// the infinities and NaNs again by the element routine.
KernelStatus sinCosLarge(const float* pSrc, float* pSinDst, float* pCosDst)
{
    const __m256 x = _mm256_loadu_ps(pSrc);
    TurnLanes turnsLow;
    TurnLanes turnsHigh;
    turnsOf(_mm256_castps256_ps128(x), &turnsLow);
    turnsOf(_mm256_extractf128_ps(x, 1), &turnsHigh);

    __m128 sinLow;
    __m128 cosLow;
    __m128 sinHigh;
    __m128 cosHigh;
    sinCosOfTurns(turnsLow, &sinLow, &cosLow);
    sinCosOfTurns(turnsHigh, &sinHigh, &cosHigh);
    // sin(-x) = -sin x.
    const __m256 xSign = _mm256_and_ps(x, _mm256_set1_ps(-0.0f));
    const __m256 sine = _mm256_insertf128_ps(_mm256_castps128_ps256(sinLow), sinHigh, 1);
    const __m256 cosine = _mm256_insertf128_ps(_mm256_castps128_ps256(cosLow), cosHigh, 1);
    _mm256_storeu_ps(pSinDst, _mm256_xor_ps(sine, xSign));
    _mm256_storeu_ps(pCosDst, cosine);

    const __m256 exponentBits = _mm256_set1_ps(floatFromBits(0x7F800000u));
    const __m256 notFinite = _mm256_cmp_ps(_mm256_and_ps(x, exponentBits), exponentBits, _CMP_EQ_OQ);
    if (_mm256_movemask_ps(notFinite) == 0)
        return kernelOk;
    KernelStatus status = kernelOk;
    for (int lane = 0; lane < kBlock; ++lane)
    {
        const float xLane = loadElement(pSrc, lane);
        if ((floatBits(xLane) & 0x7F800000u) != 0x7F800000u)
            continue;
        float sine1;
        float cosine1;
        const KernelStatus laneStatus = sinCosElement_avx(xLane, &sine1, &cosine1);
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
