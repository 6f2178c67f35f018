/*
 * Computes the logarithm one element at a time in two ways that differ in their division and hence
 * in rounding. Both reduce x to e and m, turn m into s, evaluate the polynomial and let
 * logFloatLane replace results for special inputs.
 */
#include "tests/kernels/support/LogFloatModel.h"

#include "tests/kernels/support/FloatBits.h"

#include <limits>

LogFloatReduced logFloatReduce(float x)
{
    const std::uint32_t b = floatBits(x);
    // For 1.5 the subtraction leaves e = 1 and f = 0x400000, above the threshold, so m = 0.75. For
    // 1.0, f is 0, so the result is e = 0 and m = 1.
    int e = static_cast<std::int32_t>((b & 0xFF800000u) - 0x3F000000u) >> 23;
    const std::uint32_t f = b & 0x007FFFFFu;
    if (f < 0x3504F2u)
        return {e - 1, floatFromBits(f | 0x3F800000u)};
    return {e, floatFromBits(f | 0x3F000000u)};
}

float logFloatPolynomial(float s, int e)
{
    const float z = s * s;
    float p = floatFromBits(0x3E7353DAu) * z + floatFromBits(0x3E920CCAu);
    p = p * z + floatFromBits(0x3ECCCD95u);
    p = p * z + floatFromBits(0x3F2AAAAAu);
    p = p * z + 2.0f;
    return s * p + static_cast<float>(e) * floatFromBits(0x3F317218u);
}

float logFloatGroupReduced(float m)
{
    return (m - 1.0f) / (m + 1.0f);
}

float logFloatLane(float x, const LogFloatReduced& reduced, float computed, int& code)
{
    // Zeros, subnormals, infinities, NaNs and negatives all reduce to an e outside this range
    // (-1.0 gives -256), so one test covers them. Positive normal values outside it fall through
    // to the last return.
    if (reduced.e >= -62 && reduced.e <= 63)
        return computed;
    const std::uint32_t b = floatBits(x);
    if (b == 0)
    {
        code = code == 0 ? 2 : code;
        return -std::numeric_limits<float>::infinity();
    }
    if ((b & 0x80000000u) != 0)
    {
        code = code == 0 ? 4 : code;
        return floatFromBits(0xFFC00000u);
    }
    if (b >= 0x7F800000u)
        return floatFromBits(b == 0x7F800000u ? b : b | 0x00400000u);
    if (b <= 0x007FFFFFu)
    {
        // Multiplying by 2^23 makes the subnormal normal, so its exponent field is usable;
        // subtracting 23 from e undoes the scaling.
        const LogFloatReduced scaled = logFloatReduce(x * 8388608.0f);
        return logFloatPolynomial(logFloatGroupReduced(scaled.m), scaled.e - 23);
    }
    return computed;
}

void logFloatGroupModel(std::vector<float>& x, std::size_t first, std::size_t count, int& code)
{
    for (std::size_t i = first; i < first + count; ++i)
    {
        const LogFloatReduced r = logFloatReduce(x[i]);
        x[i] = logFloatLane(x[i], r, logFloatPolynomial(logFloatGroupReduced(r.m), r.e), code);
    }
}

void logFloatBlockModel(std::vector<float>& x, std::size_t first, int& code)
{
    LogFloatReduced r[8];
    for (std::size_t i = 0; i < 8; ++i)
        r[i] = logFloatReduce(x[first + i]);
    for (std::size_t i = 0; i < 4; ++i)
    {
        const float a1 = r[i].m + 1.0f;
        const float a2 = r[i + 4].m + 1.0f;
        // One division serves two elements: multiplying v by a2 leaves 1 / a1, and by a1 leaves 1
        // / a2.
        const float v = 1.0f / (a1 * a2);
        const float s1 = ((r[i].m - 1.0f) * a2) * v;
        const float s2 = ((r[i + 4].m - 1.0f) * a1) * v;
        // Written back after both lanes are computed; the special lanes in
        // element order below.
        r[i].m = s1;
        r[i + 4].m = s2;
    }
    // Here r[i].m holds s, no longer the mantissa; logFloatLane reads only e from it.
    for (std::size_t i = 0; i < 8; ++i)
        x[first + i] = logFloatLane(x[first + i], r[i], logFloatPolynomial(r[i].m, r[i].e), code);
}
