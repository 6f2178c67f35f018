// Built with -mavx: only functions of internal linkage besides the declared
// kernels, and no header that could bring an inline function (see
// kernels/CMakeLists.txt).

#include "kernels/avx/PhaseKernels.h"

#include "kernels/avx/Vec.h"
#include "kernels/common/KernelHelpers.h"

#include <immintrin.h>

#include <cstdint>
#include <cstring>

namespace
{
constexpr std::uint32_t kSignBit = 0x80000000u;
constexpr std::uint32_t kInfinityBits = 0x7F800000u;
constexpr std::uint32_t kMinNormalBits = 0x00800000u;
constexpr std::uint32_t kPiBits = 0x40490FDBu;
constexpr std::uint32_t kHalfPiBits = 0x3FC90FDBu;
constexpr std::uint32_t kQuarterPiBits = 0x3F490FDBu;
constexpr std::uint32_t kThreeQuarterPiBits = 0x4016CBE4u;

// 1e36: from here up the reciprocal estimate of a real part comes near the
// subnormal range, and its group divides exactly.
constexpr std::uint32_t kDivisionFloorBits = 0x7B4097CEu;

// atan(u) = u * P(u^2) / Q(u^2) on [0, 1], within 2e-9.
constexpr std::uint32_t kP1Bits = 0x3F8F63D4u; // 1.12023401
constexpr std::uint32_t kP2Bits = 0x3E8F9E4Bu; // 0.280504555
constexpr std::uint32_t kP3Bits = 0x3C0C443Bu; // 0.00856118929
constexpr std::uint32_t kQ1Bits = 0x3FBA0E7Du; // 1.45356715
constexpr std::uint32_t kQ2Bits = 0x3F10A5DFu; // 0.565030992
constexpr std::uint32_t kQ3Bits = 0x3D48C6ABu; // 0.0490175895

// MXCSR flags.
constexpr unsigned kInvalidFlag = 0x01;
constexpr unsigned kUnderflowFlag = 0x10;

std::uint32_t bitsOf(float x)
{
    std::uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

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

// r * (2 - d * r), r the reciprocal estimate of d: 1 / d to about 23 bits.
__m256 refinedReciprocal(__m256 d)
{
    const __m256 r = _mm256_rcp_ps(d);
    return _mm256_mul_ps(r, _mm256_sub_ps(_mm256_set1_ps(2.0f), _mm256_mul_ps(d, r)));
}

// All-ones in the lanes of every group of four that has a bit in lanes.
__m256 groupsOf(int lanes)
{
    const int low = (lanes & 0x0F) != 0 ? -1 : 0;
    const int high = (lanes & 0xF0) != 0 ? -1 : 0;
    return _mm256_castsi256_ps(_mm256_setr_epi32(low, low, low, low, high, high, high, high));
}

// The fixed angle of a value whose real part is zero, or whose parts are
// not both finite.
float specialPhase(float x, float y)
{
    const std::uint32_t xBits = bitsOf(x);
    const std::uint32_t yBits = bitsOf(y);
    const std::uint32_t sign = yBits & kSignBit;
    const std::uint32_t xMagnitude = xBits & ~kSignBit;
    const std::uint32_t yMagnitude = yBits & ~kSignBit;
    const bool yInfinite = yMagnitude == kInfinityBits;

    std::uint32_t angle;
    if (xMagnitude > kInfinityBits)
        angle = xMagnitude;
    else if (yMagnitude > kInfinityBits)
        angle = yMagnitude;
    else if (xMagnitude == 0)
        angle = yMagnitude == 0 ? 0u : sign | kHalfPiBits;
    else if (xBits == (kSignBit | kInfinityBits))
        angle = sign | (yInfinite ? kThreeQuarterPiBits : kPiBits);
    else if (xBits == kInfinityBits)
        angle = yInfinite ? sign | kQuarterPiBits : 0u;
    else
        angle = sign | kHalfPiBits;
    return floatFromBits(angle);
}

// The lanes of special that hold a special value, by the fixed rules.
__m256 withSpecialLanes(__m256 x, __m256 y, __m256 theta, int special)
{
    alignas(32) float xs[8];
    alignas(32) float ys[8];
    alignas(32) float angles[8];
    _mm256_store_ps(xs, x);
    _mm256_store_ps(ys, y);
    _mm256_store_ps(angles, theta);
    for (int lane = 0; lane < 8; ++lane)
    {
        if ((special >> lane & 1) != 0)
            angles[lane] = specialPhase(xs[lane], ys[lane]);
    }
    return _mm256_load_ps(angles);
}

// The angles of eight values: lanes 0-3 are one group, lanes 4-7 the next.
// Inlined into the loops, so that the constants stay in registers.
[[gnu::always_inline]] inline __m256 phaseEight(__m256 x, __m256 y)
{
    const __m256 zero = _mm256_setzero_ps();
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 signBit = bitsVector(kSignBit);
    const __m256 infinity = bitsVector(kInfinityBits);

    const __m256 negative = _mm256_cmp_ps(x, zero, _CMP_LT_OQ);
    const __m256 ySign = _mm256_and_ps(y, signBit);
    const __m256 ax = _mm256_andnot_ps(signBit, x);
    const __m256 ay = _mm256_andnot_ps(signBit, y);

    const __m256 zeroX = _mm256_cmp_ps(ax, zero, _CMP_EQ_OQ);
    const int special = _mm256_movemask_ps(_mm256_or_ps(
        zeroX, _mm256_or_ps(_mm256_cmp_ps(ax, infinity, _CMP_NLT_UQ), _mm256_cmp_ps(ay, infinity, _CMP_NLT_UQ))));
    // A zero real part computes as 1; its lane is replaced at the end.
    const __m256 d = _mm256_or_ps(ax, _mm256_and_ps(zeroX, one));

    // t = |y| / |x|. A group whose estimate would come near the subnormal
    // range (large or NaN real parts), or be infinite (subnormal ones),
    // divides.
    __m256 t = _mm256_mul_ps(refinedReciprocal(d), ay);
    const int divide = _mm256_movemask_ps(_mm256_or_ps(_mm256_cmp_ps(d, bitsVector(kDivisionFloorBits), _CMP_NLT_UQ),
                                                       _mm256_cmp_ps(d, bitsVector(kMinNormalBits), _CMP_LT_OQ)));
    if (divide != 0)
        t = vec::select(groupsOf(divide), _mm256_div_ps(ay, d), t);

    // u = t on [0, 1], else 1 / t, whose angle is pi/2 less. An infinite
    // ratio, whose refined estimate would be NaN, reduces to 0.
    const __m256 withinOne = _mm256_cmp_ps(t, one, _CMP_LE_OQ);
    const bool allWithinOne = _mm256_movemask_ps(withinOne) == 0xFF;
    __m256 u = t;
    if (!allWithinOne)
    {
        const __m256 inverse = _mm256_andnot_ps(_mm256_cmp_ps(t, infinity, _CMP_EQ_OQ), refinedReciprocal(t));
        u = vec::select(withinOne, t, inverse);
    }

    const __m256 z = _mm256_mul_ps(u, u);
    __m256 p = _mm256_add_ps(_mm256_mul_ps(bitsVector(kP3Bits), z), bitsVector(kP2Bits));
    p = _mm256_add_ps(_mm256_mul_ps(p, z), bitsVector(kP1Bits));
    p = _mm256_add_ps(_mm256_mul_ps(p, z), one);
    __m256 q = _mm256_add_ps(_mm256_mul_ps(bitsVector(kQ3Bits), z), bitsVector(kQ2Bits));
    q = _mm256_add_ps(_mm256_mul_ps(q, z), bitsVector(kQ1Bits));
    q = _mm256_add_ps(_mm256_mul_ps(q, z), one);
    __m256 a = _mm256_mul_ps(_mm256_mul_ps(u, p), refinedReciprocal(q));
    if (!allWithinOne)
        a = vec::select(withinOne, a, _mm256_sub_ps(bitsVector(kHalfPiBits), a));

    // The quadrant: pi - a left of the imaginary axis, then y's sign.
    const __m256 theta = vec::select(negative, _mm256_sub_ps(bitsVector(kPiBits), a), a);
    const __m256 signedTheta = _mm256_or_ps(theta, ySign);
    return special != 0 ? withSpecialLanes(x, y, signedTheta, special) : signedTheta;
}

// Pairs 0, 1, 4, 5 and 2, 3, 6, 7 of the eight at p, split into the real
// and imaginary parts of pairs 0 to 7 in order.
[[gnu::always_inline]] inline __m256 phaseEightPairs(const float* p)
{
    const __m256 a = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(p)), _mm_loadu_ps(p + 8), 1);
    const __m256 b = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(p + 4)), _mm_loadu_ps(p + 12), 1);
    return phaseEight(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)),
                      _mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
}

// The register is read and written through volatile asm with a memory
// clobber, after every store of a result.
unsigned readMxcsr()
{
    unsigned value;
    asm volatile("vstmxcsr %0" : "=m"(value) : : "memory");
    return value;
}

void writeMxcsr(unsigned value)
{
    asm volatile("vldmxcsr %0" : : "m"(value) : "memory");
}

// Special values and the padding raise these flags as a matter of course;
// they say nothing to the caller.
void clearInvalidAndUnderflow()
{
    if (const unsigned mxcsr = readMxcsr(); (mxcsr & (kInvalidFlag | kUnderflowFlag)) != 0)
        writeMxcsr(mxcsr & ~(kInvalidFlag | kUnderflowFlag));
}
} // namespace

KernelStatus computePhase_avx(const float* pSrcComplex, float* pDst, int iNumComplex)
{
    if (pSrcComplex == nullptr || pDst == nullptr)
        return kernelNullPointer;
    if (iNumComplex < 1)
        return kernelBadLength;
    phaseComplexFloat_avx(pSrcComplex, pDst, iNumComplex);
    return kernelOk;
}

void phaseComplexFloat_avx(const float* pSrc, float* pDst, int iCount)
{
    std::int64_t i = 0;
    const std::int64_t end = iCount;
    // Each step reads its pairs before it writes, and writes at half the
    // rate it reads: a destination at the source's first float is safe.
    for (; end - i >= 8; i += 8)
        _mm256_storeu_ps(pDst + i, phaseEightPairs(pSrc + 2 * i));
    if (end > i)
    {
        // The last 1 to 7 values: a whole group and the rest padded, or
        // the rest padded alone; a pair (1, 1) changes no group's path.
        const std::size_t count = static_cast<std::size_t>(end - i);
        alignas(32) float pairs[16] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f,
                                       1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
        std::memcpy(pairs, pSrc + 2 * i, 2 * sizeof(float) * count);
        alignas(32) float angles[8];
        _mm256_store_ps(angles, phaseEightPairs(pairs));
        std::memcpy(pDst + i, angles, sizeof(float) * count);
    }
    clearInvalidAndUnderflow();
}

void phaseSplitFloat_avx(const float* pRe, const float* pIm, float* pDst, int iCount)
{
    std::int64_t i = 0;
    const std::int64_t end = iCount;
    for (; end - i >= 8; i += 8)
        _mm256_storeu_ps(pDst + i, phaseEight(_mm256_loadu_ps(pRe + i), _mm256_loadu_ps(pIm + i)));
    if (end > i)
    {
        const std::size_t count = static_cast<std::size_t>(end - i);
        alignas(32) float re[8] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
        alignas(32) float im[8] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
        std::memcpy(re, pRe + i, sizeof(float) * count);
        std::memcpy(im, pIm + i, sizeof(float) * count);
        alignas(32) float angles[8];
        _mm256_store_ps(angles, phaseEight(_mm256_load_ps(re), _mm256_load_ps(im)));
        std::memcpy(pDst + i, angles, sizeof(float) * count);
    }
    clearInvalidAndUnderflow();
}
