// Baseline code (SSE2): the set's BASE_SOURCES (kernels/CMakeLists.txt). The
// scaled divisions both SSE sets share, and this set's own int16 division.

#include "kernels/sse3/KernelSet.h"

#include "kernels/sse3/Kernels.h"

#include "kernels/sse/ByteConstantDivision.inc"
#include "kernels/sse/ScaledDivisions.inc"

namespace
{
// The last divisor shift of the single-precision regimes: every quotient of
// a nonzero divisor is then at most a quarter.
constexpr int kLastInt16DivisorShift = 17;
// From this scale factor down the quotient is formed in double.
constexpr int kFirstDoubleScale = -6;

// a is the divisor and b the dividend. zeroDivisors is a flag set to 1, not a count, and an
// element with a nonzero divisor leaves it as it was.
std::int16_t divideInt16Element(std::int32_t a, std::int32_t b, const EstimateOperands& operands, int& zeroDivisors)
{
    if (a == 0)
    {
        zeroDivisors = 1;
        return zeroDivisorQuotient<std::int16_t>(b);
    }
    return saturate<std::int16_t>(exactScaledQuotient(a, b, operands));
}

// The double regime: (b * f) / a, clamped and converted.
std::int16_t divideInt16ElementDouble(std::int32_t a, std::int32_t b, double f, int& zeroDivisors)
{
    // Tested before the division so that a zero divisor gets its result by rule and not from an
    // infinity or NaN.
    if (a == 0)
    {
        zeroDivisors = 1;
        return zeroDivisorQuotient<std::int16_t>(b);
    }
    return static_cast<std::int16_t>(roundToInt32(clamp(static_cast<double>(b) * f / a, -32768.0, 32767.0)));
}

// Handles whole groups of eight from i and returns the first index not done, which leaves up to
// seven elements to the caller. The aligned forms fault on a misaligned address, so the flags must
// match the pointers at index i.
template <bool AlignedSources, bool AlignedDestination>
std::int64_t divideInt16Steps(const std::int16_t* pDivisor, const std::int16_t* pDividend, std::int16_t* pDst,
                              std::int64_t i, std::int64_t end, const EstimateOperands& operands, int& zeroLanes)
{
    const auto load = [](const std::int16_t* p) {
        const __m128i* v = reinterpret_cast<const __m128i*>(p);
        return AlignedSources ? _mm_load_si128(v) : _mm_loadu_si128(v);
    };
    for (; end - i >= 8; i += 8)
    {
        __m128i a[2];
        __m128i b[2];
        widenInt16(load(pDivisor + i), a[0], a[1]);
        widenInt16(load(pDividend + i), b[0], b[1]);
        // The pack saturates to the int16 range, so quotients beyond it need no clamp of their
        // own.
        const __m128i q = _mm_packs_epi32(estimatedScaledQuotients(a[0], b[0], operands, true, zeroLanes),
                                          estimatedScaledQuotients(a[1], b[1], operands, true, zeroLanes));
        __m128i* out = reinterpret_cast<__m128i*>(pDst + i);
        if constexpr (AlignedDestination)
            _mm_store_si128(out, q);
        else
            _mm_storeu_si128(out, q);
    }
    return i;
}

// Returns 1 if a divisor was zero, else 0, and works on two elements at a time, as many as a
// vector of doubles holds.
int divideInt16Double(const std::int16_t* pDivisor, const std::int16_t* pDividend, std::int16_t* pDst, std::int64_t end,
                      int s)
{
    const double f = static_cast<double>(floatPowerOfTwo(-s));
    int zeroDivisors = 0;
    std::int64_t i = 0;
    // One element is done alone when pDst is 2 bytes past a multiple of 4, so that the 4-byte
    // stores of the loop fall on 4-byte boundaries.
    if ((address(pDst) & 2) != 0)
    {
        storeElement(pDst, 0,
                     divideInt16ElementDouble(loadElement(pDivisor, 0), loadElement(pDividend, 0), f, zeroDivisors));
        i = 1;
    }
    const __m128d scale = _mm_set1_pd(f);
    for (; end - i >= 2; i += 2)
    {
        std::int32_t a2;
        std::int32_t b2;
        // Copies exactly two int16 values, so nothing behind the end of the arrays is read.
        std::memcpy(&a2, pDivisor + i, sizeof a2);
        std::memcpy(&b2, pDividend + i, sizeof b2);
        __m128i a;
        __m128i b;
        __m128i unused;
        widenInt16(_mm_cvtsi32_si128(a2), a, unused);
        widenInt16(_mm_cvtsi32_si128(b2), b, unused);
        // Only the low two lanes hold divisors. The upper two were filled with zeros and would
        // compare equal each time, hence the mask of the low 8 bytes.
        if ((_mm_movemask_epi8(_mm_cmpeq_epi32(a, _mm_setzero_si128())) & 0xFF) != 0)
        {
            // The zero divisor's lane by its rule, the other lane alone.
            for (std::int64_t k = i; k < i + 2; ++k)
                storeElement(
                    pDst, k,
                    divideInt16ElementDouble(loadElement(pDivisor, k), loadElement(pDividend, k), f, zeroDivisors));
            continue;
        }
        __m128d q = _mm_div_pd(_mm_mul_pd(_mm_cvtepi32_pd(b), scale), _mm_cvtepi32_pd(a));
        // The clamp has to come before the conversion: a double beyond the int32 range converts to
        // -2147483648, which would turn a large positive quotient into -32768 instead of 32767.
        q = _mm_max_pd(_mm_min_pd(q, _mm_set1_pd(32767.0)), _mm_set1_pd(-32768.0));
        const __m128i words = _mm_packs_epi32(_mm_cvtpd_epi32(q), _mm_setzero_si128());
        const std::int32_t pair = _mm_cvtsi128_si32(words);
        std::memcpy(pDst + i, &pair, sizeof pair);
    }
    // The loop stops with at most one element left.
    if (end > i)
        storeElement(pDst, i,
                     divideInt16ElementDouble(loadElement(pDivisor, i), loadElement(pDividend, i), f, zeroDivisors));
    return zeroDivisors;
}
} // namespace

int divideInt16Scaled_sse3(const std::int16_t* pDivisor, const std::int16_t* pDividend, std::int16_t* pDst, int iLength,
                           int iScaleFactor)
{
    const std::int64_t end = iLength;
    if (iScaleFactor <= kFirstDoubleScale)
        return divideInt16Double(pDivisor, pDividend, pDst, end, iScaleFactor);

    const EstimateOperands operands = estimateOperands(iScaleFactor, kLastInt16DivisorShift, -kFirstDoubleScale);
    int zeroDivisors = 0;
    int zeroLanes = 0;
    std::int64_t i = 0;
    // Steps up to a 16-byte boundary of pDst: an address ending in hex 6 takes five elements. The
    // mask 14 ignores the lowest bit, so an odd address ends the loop as well.
    for (; i < end && (address(pDst + i) & 14) != 0; ++i)
        storeElement(pDst, i,
                     divideInt16Element(loadElement(pDivisor, i), loadElement(pDividend, i), operands, zeroDivisors));
    // Taken at index i, after the leading elements, because that is where the vector loop starts
    // reading.
    const bool alignedSources = ((address(pDivisor + i) | address(pDividend + i)) & 15) == 0;
    // With eight or more elements left, this is true only for an odd address, which no number of
    // 2-byte steps can align.
    if ((address(pDst + i) & 15) != 0)
        i = divideInt16Steps<false, false>(pDivisor, pDividend, pDst, i, end, operands, zeroLanes);
    else if (!alignedSources)
        i = divideInt16Steps<false, true>(pDivisor, pDividend, pDst, i, end, operands, zeroLanes);
    else
        i = divideInt16Steps<true, true>(pDivisor, pDividend, pDst, i, end, operands, zeroLanes);
    for (; i < end; ++i)
        storeElement(pDst, i,
                     divideInt16Element(loadElement(pDivisor, i), loadElement(pDividend, i), operands, zeroDivisors));
    // The single elements and the vector steps report zero divisors in separate variables, and
    // either one makes the result 1.
    return zeroDivisors != 0 || zeroLanes != 0 ? 1 : 0;
}
