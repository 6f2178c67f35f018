// The SSE sets' scaled integer divisions: scalar models that replay each
// member's steps (this processor's reciprocal estimates where the body takes
// them), bit for bit at every length to 70 and every offset; the models'
// exact steps and the exactly dividing members against exact rational
// arithmetic (rounded to nearest, ties to even, saturated); the known cases;
// and the SSE4 set's own int16 division against the exactly rounded
// quotient.

#include "tests/kernels/support/FloatBits.h"
#include "tests/kernels/support/GuardedBuffer.h"
#include "tests/kernels/support/KernelSets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <random>
#include <type_traits>
#include <vector>

namespace scaled_division_test
{
// At 70 elements, a head of up to 15 scalar elements still leaves several whole groups of eight
// and a tail, so the sweeps reach each part of a placement-dependent model.
constexpr int kLongest = 70;
// This is 2^31 - 128, the largest float below 2^31, since floats in that range are 128 apart.
// Clamping to it keeps a float inside int32 before conversion; 2147483647.0f would round up to
// 2^31 and be out of range.
constexpr float kLargestConvertible = 2147483520.0f;

// The limits are held as int64 so that comparing them with a wide quotient involves no narrowing
// and no signed/unsigned conversion, even for the unsigned element types.
template <typename T>
constexpr std::int64_t kLow = std::numeric_limits<T>::min();
template <typename T>
constexpr std::int64_t kHigh = std::numeric_limits<T>::max();

template <typename T>
T saturated(std::int64_t x)
{
    return static_cast<T>(x < kLow<T> ? kLow<T> : (x > kHigh<T> ? kHigh<T> : x));
}

// The two-array members' rule for a zero divisor: 0 / 0 gives 0, and any other dividend gives the
// limit of its own sign. With an unsigned T, b is never negative, so only 0 and the maximum occur.
template <typename T>
T zeroDivisorResult(std::int64_t b)
{
    return static_cast<T>(b == 0 ? 0 : (b > 0 ? kHigh<T> : kLow<T>));
}

// ---- Exact rational arithmetic ----

// b / a * 2^-s rounded to nearest, ties to even (a != 0); |s| beyond 70
// acts as 70, which changes no rounded or saturated int32 result.
std::int64_t exactQuotient(std::int64_t b, std::int64_t a, int s)
{
    // The cap keeps the shifts below inside 128 bits: an int32 dividend shifted by 70 needs about
    // 101. At 70 the result is already settled, because 2^31 / 2^70 rounds to 0 and 2^70 / 2^31 =
    // 2^39 is past every int32 limit.
    s = s > 70 ? 70 : (s < -70 ? -70 : s);
    __int128 num = static_cast<__int128>(b) << (s < 0 ? -s : 0);
    __int128 den = static_cast<__int128>(a) << (s > 0 ? s : 0);
    // The sign moves to the numerator so that the remainder tests below can compare against a
    // positive den.
    if (den < 0)
    {
        num = -num;
        den = -den;
    }
    __int128 q = num / den;
    __int128 r = num % den;
    // C++ division truncates toward zero, so a negative remainder is turned into a floor quotient
    // with 0 <= r < den. For -5 / 2, q = -2 and r = -1 become q = -3 and r = 1.
    if (r < 0)
    {
        q -= 1;
        r += den;
    }
    // From the floor, one is added above the half, or at the half when q is odd. -5 / 2 has q =
    // -3, a tie on an odd value, and gives -2; 5 / 2 has q = 2 and stays 2.
    if (2 * r > den || (2 * r == den && (q & 1) != 0))
        q += 1;
    // The bound lets the 128-bit quotient fit the int64 return value. It lies far beyond the
    // element types' limits, so a later saturation gives the same answer.
    const __int128 limit = static_cast<__int128>(1) << 62;
    return static_cast<std::int64_t>(q > limit ? limit : (q < -limit ? -limit : q));
}

// ---- Models ----

int roundFloat(float x)
{
    // nearbyint follows the current rounding mode, which by default is to nearest with ties to
    // even. The cast is defined only for values within int, so callers must cap their scales or
    // clamp first.
    return static_cast<int>(std::nearbyint(x));
}

std::int64_t roundDouble(double x)
{
    return static_cast<std::int64_t>(std::nearbyint(x));
}

double clampDouble(double x, double low, double high)
{
    return x < low ? low : (x > high ? high : x);
}

float powerOfTwo(int e)
{
    return std::ldexp(1.0f, e);
}

// The single-precision regimes' operands: q = B / D.
struct Operands
{
    float divisorScale;
    float dividendScale;
    float zeroDivisor;
};

Operands operandsFor(int s, int lastDivisorShift, int lastDividendShift)
{
    // The zero-divisor value is 2^-15 whatever s is, so a lane computes b * 2^15. Even b = 1 gives
    // 32768, which saturates to 32767, while b = 0 stays 0.
    if (s >= 0)
        return {powerOfTwo(std::min(s, lastDivisorShift)), 1.0f, powerOfTwo(-15)};
    const int k = std::min(-s, lastDividendShift);
    // The replacement divisor carries the same 2^k as the dividend, so the factor cancels and the
    // zero-divisor quotient is again b * 2^15. The largest int16 magnitude then gives 2^30, still
    // inside int.
    return {1.0f, powerOfTwo(k), powerOfTwo(k - 15)};
}

// A scalar step: the correctly rounded single-precision quotient.
std::int64_t exactStep(std::int32_t a, std::int32_t b, const Operands& o)
{
    // Operands of up to 16 bits and power-of-two scales are exact in a float, so the division is
    // the only rounding before the one to an integer. ScalarStepsEqualExactRationalQuotients
    // checks that these two roundings together still give the exact result. The divisor must be
    // nonzero.
    return roundFloat(static_cast<float>(b) * o.dividendScale / (static_cast<float>(a) * o.divisorScale));
}

// A body lane: the estimate refined to third order, optionally rounded in
// its last two bits.
std::int64_t estimateStep(std::int32_t a, std::int32_t b, const Operands& o, bool roundLastBits)
{
    // The zero divisor is replaced before the estimate is taken, so no infinity or NaN enters the
    // refinement and the lane needs no separate zero result.
    const float d = a == 0 ? o.zeroDivisor : static_cast<float>(a) * o.divisorScale;
    const float x = static_cast<float>(b) * o.dividendScale;
    const float r = reciprocalEstimate(d);
    // e is the relative error of the estimate, and the true quotient is q0 / (1 - e). The next
    // steps form q0 * (1 + e) * (1 + e^2), the series up to e^3. With d = 2, x = 7 and r = 0.4998,
    // e = 0.0004, q0 = 3.4986, q1 = 3.49999944 and q is 3.5 to about thirteen digits. Each
    // operation rounds, so regrouping them could change the bits compared.
    const float e = 1.0f - d * r;
    const float q0 = x * r;
    const float q1 = q0 + e * q0;
    float q = (e * e) * q1 + q1;
    if (roundLastBits)
        q = floatFromBits((floatBits(q) + 1) & ~3u);
    return roundFloat(q);
}

// divideInt16Scaled_sse3 for a destination at dstAddress.
std::vector<std::int16_t> modelInt16Sse3(const std::vector<std::int16_t>& a, const std::vector<std::int16_t>& b, int s,
                                         std::uintptr_t dstAddress)
{
    const std::size_t n = a.size();
    std::vector<std::int16_t> q(n);
    // From s = -6 down the model works in double precision with no head or body, so the placement
    // does not matter. b * f is exact and only the division rounds; the clamp comes before
    // rounding so that the conversion stays in range.
    if (s <= -6)
    {
        const double f = powerOfTwo(-s);
        for (std::size_t k = 0; k < n; ++k)
            q[k] = a[k] == 0 ? zeroDivisorResult<std::int16_t>(b[k])
                             : saturated<std::int16_t>(roundDouble(clampDouble(b[k] * f / a[k], -32768.0, 32767.0)));
        return q;
    }
    // s is at least -5 here, so the dividend cap of 6 is never reached, and the largest quotient,
    // 32768 * 2^5 = 2^20, fits an int.
    const Operands o = operandsFor(s, 17, 6);
    std::size_t head = 0;
    // Scalar steps run until the destination is 16-byte aligned. The mask 14 leaves out bit 0, so
    // the loop ends within seven elements even at an odd address. An address ending in 0xA takes
    // three, since 0xA + 6 = 0x10.
    while (head < n && ((dstAddress + 2 * head) & 14) != 0)
        ++head;
    // Only whole groups of eight belong to the body. With head 3 and n = 20, 17 / 8 * 8 = 16, so
    // the body is elements 3 to 18 and element 19 is a scalar step.
    const std::size_t bodyEnd = head + (n - head) / 8 * 8;
    for (std::size_t k = 0; k < n; ++k)
    {
        // Position decides which arithmetic an element gets, and the two can differ in the last
        // bits. A zero divisor is not tested in the body: estimateStep's replacement divisor and
        // the saturation yield the zero-divisor result.
        if (k >= head && k < bodyEnd)
            q[k] = saturated<std::int16_t>(estimateStep(a[k], b[k], o, true));
        else
            q[k] =
                a[k] == 0 ? zeroDivisorResult<std::int16_t>(b[k]) : saturated<std::int16_t>(exactStep(a[k], b[k], o));
    }
    return q;
}

// Follows the same head, body and tail scheme as the int16 model, but aligns the destination to 8
// bytes and leaves the last two bits of the estimate unrounded. Quotients near a tie can therefore
// depend on the placement.
std::vector<std::uint8_t> modelUInt8(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, int s,
                                     std::uintptr_t dstAddress)
{
    const std::size_t n = a.size();
    // The dividend cap of 23 makes a double-precision regime unnecessary. 255 * 2^23 = 2139095040
    // is still below 2^31, and even 1 * 2^23 / 255 is about 32896, so any nonzero dividend has
    // already saturated to 255.
    const Operands o = operandsFor(s, 16, 23);
    std::size_t head = 0;
    while (head < n && ((dstAddress + head) & 7) != 0)
        ++head;
    const std::size_t bodyEnd = head + (n - head) / 8 * 8;
    std::vector<std::uint8_t> q(n);
    for (std::size_t k = 0; k < n; ++k)
    {
        if (k >= head && k < bodyEnd)
            q[k] = saturated<std::uint8_t>(estimateStep(a[k], b[k], o, false));
        else
            q[k] =
                a[k] == 0 ? zeroDivisorResult<std::uint8_t>(b[k]) : saturated<std::uint8_t>(exactStep(a[k], b[k], o));
    }
    return q;
}

// Here the array holds the divisors and v is the common dividend. A zero divisor gives 65535 even
// when v is 0, unlike zeroDivisorResult.
std::vector<std::uint16_t> modelConstantByUInt16(const std::vector<std::uint16_t>& x, std::uint16_t v,
                                                 std::uintptr_t dstAddress)
{
    const std::size_t n = x.size();
    std::size_t head = 0;
    // The mask is 15, so an odd address would never count as aligned and every element would be a
    // scalar step. The sweep uses even offsets.
    while (head < n && ((dstAddress + 2 * head) & 15) != 0)
        ++head;
    const std::size_t bodyEnd = head + (n - head) / 8 * 8;
    // There is no scale factor, and zero divisors are handled before either step, so the
    // zeroDivisor entry is never used.
    const Operands o{1.0f, 1.0f, 1.0f};
    std::vector<std::uint16_t> q(n);
    for (std::size_t k = 0; k < n; ++k)
    {
        if (x[k] == 0)
            q[k] = 65535;
        else if (k >= head && k < bodyEnd)
            q[k] = x[k] == 1 && v > 32767
                       ? v
                       : static_cast<std::uint16_t>(saturated<std::int16_t>(estimateStep(x[k], v, o, false)));
        else
            q[k] = static_cast<std::uint16_t>(exactStep(x[k], v, o));
    }
    return q;
}

// The head runs to an 8-byte aligned destination and the body takes four elements at a time. Body
// lanes multiply by a shared reciprocal while head and tail divide directly, so the model needs
// the destination's address to tell which rounding applies.
std::vector<std::int16_t> modelInt32ByInt16(const std::vector<std::int16_t>& a, const std::vector<std::int32_t>& b,
                                            int s, std::uintptr_t dstAddress)
{
    const std::size_t n = a.size();
    const double f = std::ldexp(1.0, -s);
    // With s > 0 the scaled quotient is at most 2^30 in magnitude and fits an int32 unclamped. At
    // s = 0, -2^31 / -1 gives 2^31, one past the limit.
    const bool clamps = s <= 0;
    std::size_t head = 0;
    while (head < n && ((dstAddress + 2 * head) & 6) != 0)
        ++head;
    const std::size_t bodyEnd = head + (n - head) / 4 * 4;
    std::vector<std::int16_t> q(n);
    const auto finish = [&](double x) {
        return saturated<std::int16_t>(roundDouble(clamps ? clampDouble(x, -32768.0, 32767.0) : x));
    };
    for (std::size_t k = 0; k < head; ++k)
        q[k] = a[k] == 0 ? zeroDivisorResult<std::int16_t>(b[k]) : finish(static_cast<double>(b[k]) / a[k] * f);
    for (std::size_t k = head; k < bodyEnd; k += 4)
    {
        double d[4];
        for (int j = 0; j < 4; ++j)
            d[j] = a[k + j] == 0 ? 1.0 : a[k + j];
        for (int j = 0; j < 2; ++j)
        {
            // Lanes j and j + 2 share one division, and multiplying t by the other lane's divisor
            // recovers each scaled reciprocal. With f = 1 and divisors 2 and 4, t = 0.125 and the
            // factors are 4 * 0.125 = 0.5 and 2 * 0.125 = 0.25. The extra roundings are part of
            // what is replayed.
            const double t = f / (d[j] * d[j + 2]);
            const double factor[2] = {d[j + 2] * t, d[j] * t};
            for (int h = 0; h < 2; ++h)
            {
                const std::size_t lane = k + static_cast<std::size_t>(j + 2 * h);
                q[lane] = a[lane] == 0 ? zeroDivisorResult<std::int16_t>(b[lane]) : finish(b[lane] * factor[h]);
            }
        }
    }
    for (std::size_t k = bodyEnd; k < n; ++k)
        q[k] = a[k] == 0 ? zeroDivisorResult<std::int16_t>(b[k]) : finish(static_cast<double>(b[k]) / a[k] * f);
    return q;
}

// An int32 times a power of two is exact in a double, so the division rounds just once, and the
// clamp bounds are exact doubles too. No step depends on the placement, so no address is taken.
std::vector<std::int32_t> modelInt32(const std::vector<std::int32_t>& a, const std::vector<std::int32_t>& b, int s)
{
    const double f = std::ldexp(1.0, -s);
    std::vector<std::int32_t> q(a.size());
    for (std::size_t k = 0; k < a.size(); ++k)
        q[k] = a[k] == 0 ? zeroDivisorResult<std::int32_t>(b[k])
                         : static_cast<std::int32_t>(roundDouble(
                               clampDouble(static_cast<double>(b[k]) * f / a[k], -2147483648.0, 2147483647.0)));
    return q;
}

// Interleaved complex int16 over interleaved divisors.
std::vector<std::int16_t> modelComplexInt16(const std::vector<std::int16_t>& a, const std::vector<std::int16_t>& b,
                                            int s)
{
    const double f = std::ldexp(1.0, -s);
    std::vector<std::int16_t> q(a.size());
    for (std::size_t k = 0; k < a.size(); k += 2)
    {
        // The parts are widened to int64 because the sums of products can reach 2^31: (-32768)^2 +
        // (-32768)^2 is already one past int32.
        const std::int64_t ar = a[k];
        const std::int64_t ai = a[k + 1];
        const std::int64_t br = b[k];
        const std::int64_t bi = b[k + 1];
        // Only a divisor with both parts zero counts as zero, and it gives (0, 0) rather than
        // saturated limits.
        if (ar == 0 && ai == 0)
        {
            q[k] = 0;
            q[k + 1] = 0;
            continue;
        }
        // The quotient is b times the conjugate of a over |a|^2, with one division serving both
        // parts. For (3 + 4i) / (1 + 2i), t = 1/5, re = 11/5 = 2.2 gives 2 and im = -2/5 = -0.4
        // gives 0.
        const double t = f / static_cast<double>(ar * ar + ai * ai);
        double re = static_cast<double>(br * ar + bi * ai) * t;
        double im = static_cast<double>(ar * bi - br * ai) * t;
        // A part is at most 32768 * sqrt(2), about 46341, before scaling. Times 2^15 that is about
        // 1.52e9 and fits an int32; times 2^16 it is about 3.04e9 and does not, so the clamp
        // starts at -16.
        if (s <= -16)
        {
            re = clampDouble(re, -32768.0, 32767.0);
            im = clampDouble(im, -32768.0, 32767.0);
        }
        q[k] = saturated<std::int16_t>(roundDouble(re));
        q[k + 1] = saturated<std::int16_t>(roundDouble(im));
    }
    return q;
}

// Multiplies by one rounded factor instead of dividing each element, so a result can differ from a
// directly divided one. A zero v makes f infinite, which the clamp turns into limits.
std::vector<std::int16_t> modelByConstantInt16(const std::vector<std::int16_t>& x, std::int16_t v, int s)
{
    const float f = powerOfTwo(-s) / static_cast<float>(v);
    const bool clamps = 32768.0f * std::fabs(f) > kLargestConvertible;
    std::vector<std::int16_t> q(x.size());
    for (std::size_t k = 0; k < x.size(); ++k)
    {
        float p = static_cast<float>(x[k]) * f;
        // An infinite f always sets clamps. Then 5 * inf goes to the upper bound and gives 32767,
        // -5 * inf gives -32768, and 0 * inf is NaN. NaN would pass through min and max unchanged,
        // so it is mapped first, to 32767.
        if (clamps)
            p = std::isnan(p) ? kLargestConvertible : std::max(std::min(p, kLargestConvertible), -2147483648.0f);
        q[k] = saturated<std::int16_t>(roundFloat(p));
    }
    return q;
}

std::vector<std::int16_t> modelByConstantComplexInt16(const std::vector<std::int16_t>& x, std::int16_t vr,
                                                      std::int16_t vi, int s)
{
    std::vector<std::int16_t> q(x.size());
    // The early return keeps t from becoming infinite and yields zeros for the whole array.
    if (vr == 0 && vi == 0)
        return q;
    const double f = std::ldexp(1.0, -s);
    const double t = f / static_cast<double>(static_cast<std::int64_t>(vr) * vr + static_cast<std::int64_t>(vi) * vi);
    for (std::size_t k = 0; k < x.size(); k += 2)
    {
        const std::int64_t xr = x[k];
        const std::int64_t xi = x[k + 1];
        double re = static_cast<double>(xr * vr + xi * vi) * t;
        double im = static_cast<double>(xi * vr - xr * vi) * t;
        if (s <= -16)
        {
            re = clampDouble(re, -32768.0, 32767.0);
            im = clampDouble(im, -32768.0, 32767.0);
        }
        q[k] = saturated<std::int16_t>(roundDouble(re));
        q[k + 1] = saturated<std::int16_t>(roundDouble(im));
    }
    return q;
}

std::vector<std::uint8_t> modelByConstantUInt8(const std::vector<std::uint8_t>& x, std::uint8_t v, int s)
{
    std::vector<std::uint8_t> q(x.size());
    for (std::size_t k = 0; k < x.size(); ++k)
    {
        // A zero constant is decided before f is formed, and a zero element gives 0 here, where
        // the int16 model gives 32767.
        if (v == 0)
        {
            q[k] = x[k] == 0 ? 0 : 255;
            continue;
        }
        const float f = powerOfTwo(-s) / static_cast<float>(v);
        float p = static_cast<float>(x[k]) * f;
        // Elements and f are not negative, so only the upper bound can be exceeded. At s = -23 and
        // v = 1 the largest product, 2139095040, still fits; one more doubling would not.
        if (255.0f * f > kLargestConvertible)
            p = std::min(p, kLargestConvertible);
        q[k] = saturated<std::uint8_t>(roundFloat(p));
    }
    return q;
}

// ---- Placement and values ----

std::size_t arrayOffset(std::size_t offset, int array)
{
    return offset * static_cast<std::size_t>(array + 1) % 16;
}

template <typename T>
GuardedBuffer guardedArray(const std::vector<T>& values, std::size_t offset)
{
    GuardedBuffer buffer(values.size() * sizeof(T), offset, GuardSide::after, 16);
    buffer.assign(values);
    return buffer;
}

std::uintptr_t addressOf(const GuardedBuffer& buffer)
{
    return reinterpret_cast<std::uintptr_t>(buffer.data());
}

// Uniform over T's range, a zero one time in zeroOneIn, and small values
// one time in four.
template <typename T>
std::vector<T> randomValues(std::mt19937& rng, std::size_t n, int zeroOneIn)
{
    std::uniform_int_distribution<std::int64_t> full(kLow<T>, kHigh<T>);
    // For unsigned types the lower end becomes 0, so small never asks for negative values that the
    // cast would wrap. Drawing as int64 also serves the byte types, which uniform_int_distribution
    // does not accept.
    std::uniform_int_distribution<std::int64_t> small(std::max<std::int64_t>(kLow<T>, -8), 8);
    std::vector<T> values(n);
    for (T& x : values)
    {
        // With zeroOneIn = 6 the pick is 0 to 23: 0 forces a zero, the six values 1, 5, ..., 21
        // draw a small number, and the rest draw over the full range. Small draws can be zero as
        // well.
        const int pick = std::uniform_int_distribution<int>(0, 4 * zeroOneIn - 1)(rng);
        x = static_cast<T>(pick == 0 ? 0 : (pick % 4 == 1 ? small(rng) : full(rng)));
    }
    return values;
}

// The result and flag of a two-array division at a placement; in place
// (into the dividend) when asked and the types allow.
template <typename Q, typename A, typename B, typename Kernel>
std::vector<Q> runDivision(const std::vector<A>& a, const std::vector<B>& b, std::size_t offset, bool inPlace,
                           Kernel kernel, int& flag, std::uintptr_t& dstAddress)
{
    const std::size_t count = b.size();
    GuardedBuffer divisor = guardedArray(a, arrayOffset(offset, 0));
    GuardedBuffer dividend = guardedArray(b, arrayOffset(offset, 1));
    // The destination starts as a known pattern, so an element the kernel leaves unwritten shows
    // up in the comparison with the model.
    GuardedBuffer dst = guardedArray(std::vector<Q>(count, static_cast<Q>(0x5A)), arrayOffset(offset, 2));
    Q* out = dst.as<Q>();
    // In-place runs need the quotient to have the dividend's type; for other types inPlace has no
    // effect.
    if constexpr (std::is_same_v<Q, B>)
        if (inPlace)
            out = dividend.as<Q>();
    // The address is taken after the in-place choice, because the dividend and the separate
    // destination sit at different offsets and the models derive their head length from it.
    dstAddress = reinterpret_cast<std::uintptr_t>(out);
    flag = kernel(divisor.as<A>(), dividend.as<B>(), out);
    // These are EXPECT checks because the function returns a value and ASSERT macros need a void
    // function. The divisor must survive every run; the dividend is compared only when it was not
    // the destination.
    EXPECT_TRUE(divisor.guardsIntact());
    EXPECT_TRUE(dividend.guardsIntact());
    EXPECT_TRUE(dst.guardsIntact());
    EXPECT_EQ(divisor.values<A>(), a);
    if (out == dst.as<Q>())
    {
        EXPECT_EQ(dividend.values<B>(), b);
        return dst.values<Q>();
    }
    return dividend.values<Q>();
}

template <typename T>
bool anyZero(const std::vector<T>& values)
{
    for (const T x : values)
        if (x == 0)
            return true;
    return false;
}

// Lengths 1..70, offsets 0..15 by the element's size.
template <typename Body>
void forEachPlacement(std::size_t step, Body body)
{
    for (int n = 1; n <= kLongest; ++n)
        for (std::size_t offset = 0; offset < 16; offset += step)
            body(n, offset);
}

// The values sit on both sides of the models' changes: -5 and -6 around the int16 switch to double
// precision, -16 where the complex clamp begins, and 20 past the int16 divisor cap of 17.
const int kScaleFactors[] = {0, 1, 3, -1, -3, -5, -6, -9, 9, 16, -16, 20, -20};

class ScaledDivision : public KernelSetTest
{
};

// ---- The models' exact steps and the exact members ----

TEST(ScaledDivisionOracles, ExactQuotientKnownValues)
{
    EXPECT_EQ(exactQuotient(7, 2, 0), 4);
    EXPECT_EQ(exactQuotient(5, 2, 0), 2);
    EXPECT_EQ(exactQuotient(-5, 2, 0), -2);
    EXPECT_EQ(exactQuotient(-7, 2, 0), -4);
    EXPECT_EQ(exactQuotient(7, -2, 1), -2);
    EXPECT_EQ(exactQuotient(7, 2, -2), 14);
    EXPECT_EQ(exactQuotient(1, 3, -2), 1);
    // exactQuotient does not saturate to an element type: 32768 comes back whole, and callers
    // narrow it with saturated.
    EXPECT_EQ(exactQuotient(-32768, -1, 0), 32768);
    EXPECT_EQ(exactQuotient(32767, 1, 20), 0);
}

// Every scalar step of the models divides exactly; so do the int32 member,
// the int32-by-int16 scalar step and the scaled constant division's single
// elements. Random operands over the types' ranges and scale factors.
TEST(ScaledDivisionOracles, ScalarStepsEqualExactRationalQuotients)
{
    std::mt19937 rng(5);
    std::uniform_int_distribution<std::int32_t> int16s(-32768, 32767);
    std::uniform_int_distribution<std::int32_t> bytes(0, 255);
    std::uniform_int_distribution<std::int32_t> int32s(std::numeric_limits<std::int32_t>::min(),
                                                       std::numeric_limits<std::int32_t>::max());
    for (int trial = 0; trial < 200000; ++trial)
    {
        // The range starts at -5 because modelInt16Sse3 uses its single-precision scalar step only
        // from there upward.
        const int s = std::uniform_int_distribution<int>(-5, 30)(rng);
        std::int32_t a = int16s(rng);
        std::int32_t b = int16s(rng);
        // Every third trial uses small operands, where exact ties and whole quotients come up far
        // more often than over the full ranges.
        if (trial % 3 == 0)
        {
            a = std::uniform_int_distribution<std::int32_t>(-40, 40)(rng);
            b = std::uniform_int_distribution<std::int32_t>(-400, 400)(rng);
        }
        // exactQuotient requires a nonzero divisor, and a also serves the two int32 checks further
        // down, so the whole trial is skipped.
        if (a == 0)
            continue;
        const std::int64_t exact = exactQuotient(b, a, s);
        ASSERT_EQ(saturated<std::int16_t>(exactStep(a, b, operandsFor(s, 17, 6))), saturated<std::int16_t>(exact))
            << b << " / " << a << ", s " << s;

        // Setting the low bit keeps the divisor nonzero without another skip.
        const std::int32_t ua = bytes(rng) | 1;
        const std::int32_t ub = bytes(rng);
        const int us = std::uniform_int_distribution<int>(-30, 30)(rng);
        ASSERT_EQ(saturated<std::uint8_t>(exactStep(ua, ub, operandsFor(us, 16, 23))),
                  saturated<std::uint8_t>(exactQuotient(ub, ua, us)))
            << ub << " / " << ua << ", s " << us;

        const std::int32_t wide = int32s(rng);
        const int ws = std::uniform_int_distribution<int>(-30, 30)(rng);
        ASSERT_EQ(modelInt32({a}, {wide}, ws)[0], saturated<std::int32_t>(exactQuotient(wide, a, ws)))
            << wide << " / " << a << ", s " << ws;
        const std::int64_t narrowed = exactQuotient(wide, a, ws);
        // One element at address 0 needs no head and is too short for a group of four, so it is
        // computed by the tail's direct division, not the shared reciprocal.
        ASSERT_EQ(modelInt32ByInt16({static_cast<std::int16_t>(a)}, {wide}, ws, 0)[0],
                  saturated<std::int16_t>(narrowed))
            << wide << " / " << a << ", s " << ws;

        const std::uint16_t v = static_cast<std::uint16_t>(int16s(rng) + 32768);
        const std::uint16_t x = static_cast<std::uint16_t>(int16s(rng) + 32768) | 1;
        // No saturation is needed: with v at most 65535 and x at least 1, the quotient already
        // fits uint16.
        ASSERT_EQ(exactStep(x, v, {1.0f, 1.0f, 1.0f}), exactQuotient(v, x, 0)) << v << " / " << x;
    }
}

// ---- Sweeps against the models ----

TEST_P(ScaledDivision, Int32FollowsItsModelAtEveryPlacement)
{
    std::mt19937 rng(101);
    for (const int s : kScaleFactors)
        forEachPlacement(4, [&](int n, std::size_t offset) {
            SCOPED_TRACE(::testing::Message() << "length " << n << ", offset " << offset << ", s " << s);
            const auto a = randomValues<std::int32_t>(rng, static_cast<std::size_t>(n), 6);
            auto b = randomValues<std::int32_t>(rng, a.size(), 6);
            int flag = 0;
            std::uintptr_t dst = 0;
            const auto q = runDivision<std::int32_t>(
                a, b, offset, offset % 8 == 4,
                [&](const std::int32_t* pa, const std::int32_t* pb, std::int32_t* pd) {
                    return set().scaledDivision.divideInt32Scaled(pa, pb, pd, n, s);
                },
                flag, dst);
            ASSERT_EQ(q, modelInt32(a, b, s));
            ASSERT_EQ(flag, anyZero(a) ? 1 : 0);
        });
}

TEST_P(ScaledDivision, Int16FollowsItsModelAtEveryPlacement)
{
    std::mt19937 rng(102);
    for (const int s : kScaleFactors)
        forEachPlacement(2, [&](int n, std::size_t offset) {
            SCOPED_TRACE(::testing::Message() << "length " << n << ", offset " << offset << ", s " << s);
            const auto a = randomValues<std::int16_t>(rng, static_cast<std::size_t>(n), 6);
            const auto b = randomValues<std::int16_t>(rng, a.size(), 6);
            int flag = 0;
            std::uintptr_t dst = 0;
            const auto q = runDivision<std::int16_t>(
                a, b, offset, offset % 4 == 2,
                [&](const std::int16_t* pa, const std::int16_t* pb, std::int16_t* pd) {
                    return set().scaledDivision.divideInt16Scaled(pa, pb, pd, n, s);
                },
                flag, dst);
            // Sets with this flag are held to the exact quotient, which cannot depend on the
            // placement, and their zero flag need only be nonzero. The others must match the model
            // bit for bit at the address actually used and return exactly 0 or 1.
            if (set().scaledDivision.int16ByNewtonStep)
            {
                // Its own method: the exactly rounded quotient.
                for (std::size_t k = 0; k < a.size(); ++k)
                    ASSERT_EQ(q[k], a[k] == 0 ? zeroDivisorResult<std::int16_t>(b[k])
                                              : saturated<std::int16_t>(exactQuotient(b[k], a[k], s)))
                        << b[k] << " / " << a[k] << ", element " << k;
                ASSERT_EQ(flag != 0, anyZero(a));
            }
            else
            {
                ASSERT_EQ(q, modelInt16Sse3(a, b, s, dst));
                ASSERT_EQ(flag, anyZero(a) ? 1 : 0);
            }
        });
}

TEST_P(ScaledDivision, ComplexInt16FollowsItsModelAtEveryPlacement)
{
    std::mt19937 rng(103);
    for (const int s : kScaleFactors)
        forEachPlacement(2, [&](int n, std::size_t offset) {
            SCOPED_TRACE(::testing::Message() << "length " << n << ", offset " << offset << ", s " << s);
            auto a = randomValues<std::int16_t>(rng, 2 * static_cast<std::size_t>(n), 4);
            const auto b = randomValues<std::int16_t>(rng, a.size(), 8);
            bool zero = false;
            for (std::size_t k = 0; k < a.size(); k += 2)
            {
                // Two independent halves are rarely both zero, so whole zero divisors are planted
                // in about one pair in ten to exercise the flag and the (0, 0) result.
                if (std::uniform_int_distribution<int>(0, 9)(rng) == 0)
                    a[k] = a[k + 1] = 0;
                else if (std::uniform_int_distribution<int>(0, 9)(rng) == 0)
                    a[k + 1] = -32768; // no negation in 16 bits
                // The expected flag follows pairs: a single zero part is an ordinary divisor and
                // must not raise it.
                zero = zero || (a[k] == 0 && a[k + 1] == 0);
            }
            int flag = 0;
            std::uintptr_t dst = 0;
            const auto q = runDivision<std::int16_t>(
                a, b, offset, offset % 8 == 4,
                [&](const std::int16_t* pa, const std::int16_t* pb, std::int16_t* pd) {
                    return set().scaledDivision.divideComplexInt16Scaled(pa, pb, pd, n, s);
                },
                flag, dst);
            ASSERT_EQ(q, modelComplexInt16(a, b, s));
            ASSERT_EQ(flag, zero ? 1 : 0);
        });
}

TEST_P(ScaledDivision, UInt8FollowsItsModelAtEveryPlacement)
{
    std::mt19937 rng(104);
    // -23 is the last shift that changes the model's operands; -24 and -30 lie past the cap and
    // must give the same saturated results as -23 would.
    for (const int s : {0, 2, 8, 9, 12, -1, -4, -9, -23, -24, -30})
        forEachPlacement(1, [&](int n, std::size_t offset) {
            SCOPED_TRACE(::testing::Message() << "length " << n << ", offset " << offset << ", s " << s);
            const auto a = randomValues<std::uint8_t>(rng, static_cast<std::size_t>(n), 6);
            const auto b = randomValues<std::uint8_t>(rng, a.size(), 6);
            int flag = 0;
            std::uintptr_t dst = 0;
            const auto q = runDivision<std::uint8_t>(
                a, b, offset, offset % 2 == 1,
                [&](const std::uint8_t* pa, const std::uint8_t* pb, std::uint8_t* pd) {
                    return set().scaledDivision.divideUInt8Scaled(pa, pb, pd, n, s);
                },
                flag, dst);
            ASSERT_EQ(q, modelUInt8(a, b, s, dst));
            ASSERT_EQ(flag, anyZero(a) ? 1 : 0);
        });
}

TEST_P(ScaledDivision, Int32ByInt16FollowsItsModelAtEveryPlacement)
{
    std::mt19937 rng(105);
    for (const int s : kScaleFactors)
        forEachPlacement(2, [&](int n, std::size_t offset) {
            SCOPED_TRACE(::testing::Message() << "length " << n << ", offset " << offset << ", s " << s);
            const auto a = randomValues<std::int16_t>(rng, static_cast<std::size_t>(n), 6);
            const auto b = randomValues<std::int32_t>(rng, a.size(), 6);
            int flag = 0;
            std::uintptr_t dst = 0;
            const auto q = runDivision<std::int16_t>(
                a, b, offset, false,
                [&](const std::int16_t* pa, const std::int32_t* pb, std::int16_t* pd) {
                    return set().scaledDivision.divideInt32ByInt16Scaled(pa, pb, pd, n, s);
                },
                flag, dst);
            ASSERT_EQ(q, modelInt32ByInt16(a, b, s, dst));
            ASSERT_EQ(flag != 0, anyZero(a));
        });
}

// The constant members: the source at arrayOffset 0, the destination at 2.
template <typename T, typename Kernel>
std::vector<T> runByConstant(const std::vector<T>& x, std::size_t offset, Kernel kernel)
{
    GuardedBuffer src = guardedArray(x, arrayOffset(offset, 0));
    GuardedBuffer dst = guardedArray(std::vector<T>(x.size(), static_cast<T>(0x5A)), arrayOffset(offset, 2));
    kernel(src.as<T>(), dst.as<T>());
    EXPECT_TRUE(src.guardsIntact());
    EXPECT_TRUE(dst.guardsIntact());
    EXPECT_EQ(src.values<T>(), x);
    return dst.values<T>();
}

TEST_P(ScaledDivision, ByConstantMembersFollowTheirModelsAtEveryPlacement)
{
    std::mt19937 rng(106);
    for (const int s : {0, 4, -1, -7, -16, -17, 10, 20})
        for (const std::int16_t v : {std::int16_t{3}, std::int16_t{-7}, std::int16_t{1}, std::int16_t{-1},
                                     std::int16_t{0}, std::int16_t{-32768}, std::int16_t{12345}})
            forEachPlacement(2, [&](int n, std::size_t offset) {
                SCOPED_TRACE(::testing::Message()
                             << "length " << n << ", offset " << offset << ", s " << s << ", v " << v);
                const auto x = randomValues<std::int16_t>(rng, static_cast<std::size_t>(n), 8);
                ASSERT_EQ(runByConstant(x, offset,
                                        [&](const std::int16_t* p, std::int16_t* d) {
                                            set().scaledDivision.divideByConstantInt16Scaled(p, v, d, n, s);
                                        }),
                          modelByConstantInt16(x, v, s));
                // The imaginary part covers distinct cases: 3 + 4i with |v|^2 = 25, 12345 beside
                // -32768, the zero constant when v is 0, and -32768 in both parts, where |v|^2 =
                // 2^31.
                const std::int16_t vi = static_cast<std::int16_t>(v == 12345 ? -32768 : (v == 3 ? 4 : v));
                const auto xc = randomValues<std::int16_t>(rng, 2 * static_cast<std::size_t>(n), 8);
                // The real part goes in the low half and the imaginary part in the high half. Each
                // passes through uint16 first, since sign extension of a negative real part such
                // as -7 would otherwise fill the high half with ones.
                const std::uint32_t word =
                    static_cast<std::uint16_t>(v) | (static_cast<std::uint32_t>(static_cast<std::uint16_t>(vi)) << 16);
                ASSERT_EQ(runByConstant(xc, offset,
                                        [&](const std::int16_t* p, std::int16_t* d) {
                                            set().scaledDivision.divideByConstantComplexInt16Scaled(p, word, d, n, s);
                                        }),
                          modelByConstantComplexInt16(xc, v, vi, s));
            });
    for (const int s : {0, 3, -2, -10, 8, 30, -30})
        for (const std::uint8_t v : {std::uint8_t{1}, std::uint8_t{3}, std::uint8_t{255}, std::uint8_t{0}})
            forEachPlacement(1, [&](int n, std::size_t offset) {
                SCOPED_TRACE(::testing::Message()
                             << "length " << n << ", offset " << offset << ", s " << s << ", v " << int{v});
                const auto x = randomValues<std::uint8_t>(rng, static_cast<std::size_t>(n), 8);
                ASSERT_EQ(runByConstant(x, offset,
                                        [&](const std::uint8_t* p, std::uint8_t* d) {
                                            set().scaledDivision.divideByConstantUInt8Scaled(p, v, d, n, s);
                                        }),
                          modelByConstantUInt8(x, v, s));
            });
}

TEST_P(ScaledDivision, ConstantByUInt16FollowsItsModelAtEveryPlacement)
{
    std::mt19937 rng(107);
    // 65535 and 40000 lie above the int16 limit, where a divisor of 1 takes the special case of
    // the body lane; 32767 is the last dividend that does not.
    for (const std::uint16_t v :
         {std::uint16_t{65535}, std::uint16_t{40000}, std::uint16_t{32767}, std::uint16_t{7}, std::uint16_t{0}})
        forEachPlacement(2, [&](int n, std::size_t offset) {
            SCOPED_TRACE(::testing::Message() << "length " << n << ", offset " << offset << ", v " << v);
            const auto x = randomValues<std::uint16_t>(rng, static_cast<std::size_t>(n), 6);
            GuardedBuffer src = guardedArray(x, arrayOffset(offset, 0));
            GuardedBuffer dst = guardedArray(std::vector<std::uint16_t>(x.size(), 0x5A5A), arrayOffset(offset, 2));
            const int flag =
                set().scaledDivision.divideConstantByUInt16(src.as<std::uint16_t>(), v, dst.as<std::uint16_t>(), n);
            ASSERT_EQ(dst.values<std::uint16_t>(), modelConstantByUInt16(x, v, addressOf(dst)));
            ASSERT_EQ(flag != 0, anyZero(x));
            ASSERT_TRUE(dst.guardsIntact());
        });
}

// ---- Known cases ----

TEST_P(ScaledDivision, Int16KnownCases)
{
    const auto run = [&](std::vector<std::int16_t> a, std::vector<std::int16_t> b, int s, int& flag) {
        std::vector<std::int16_t> q(a.size());
        flag = set().scaledDivision.divideInt16Scaled(a.data(), b.data(), q.data(), static_cast<int>(a.size()), s);
        return q;
    };
    int flag = 0;
    EXPECT_EQ(run({2, 2, 2}, {7, 5, -5}, 0, flag), (std::vector<std::int16_t>{4, 2, -2}));
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(run({2}, {7}, 1, flag), (std::vector<std::int16_t>{2}));
    EXPECT_EQ(run({2}, {7}, -2, flag), (std::vector<std::int16_t>{14}));
    EXPECT_EQ(run({-1}, {-32768}, 0, flag), (std::vector<std::int16_t>{32767}));
    // 300 * 2^8 = 76800 saturates, and this s falls in the model's double-precision regime.
    EXPECT_EQ(run({1}, {300}, -8, flag), (std::vector<std::int16_t>{32767}));
    EXPECT_EQ(run({1, 3, -7, 100}, {32767, -32768, 5, 1}, 20, flag), (std::vector<std::int16_t>{0, 0, 0, 0}));
    EXPECT_EQ(run({0, 0, 0}, {0, 5, -5}, 0, flag), (std::vector<std::int16_t>{0, 32767, -32768}));
    EXPECT_NE(flag, 0);
    // The same over sixteen elements, so that the body's steps take them.
    for (const int s : {0, 3, -2, -8, 20, 126})
    {
        const std::vector<std::int16_t> zeros(16, 0);
        std::vector<std::int16_t> b(16);
        // The dividends cycle through 0, 5 and -5, so each zero-divisor outcome is expected in the
        // run, and it must not depend on s.
        for (int k = 0; k < 16; ++k)
            b[k] = static_cast<std::int16_t>(k % 3 == 0 ? 0 : (k % 3 == 1 ? 5 : -5));
        const auto q = run(zeros, b, s, flag);
        EXPECT_NE(flag, 0);
        for (int k = 0; k < 16; ++k)
            EXPECT_EQ(q[k], zeroDivisorResult<std::int16_t>(b[k])) << "s " << s << ", element " << k;
        // Zero dividends over nonzero divisors give 0.
        const std::vector<std::int16_t> ones(16, 3);
        const auto z = run(ones, std::vector<std::int16_t>(16, 0), s, flag);
        EXPECT_EQ(z, zeros) << "s " << s;
        EXPECT_EQ(flag, 0);
    }
}

TEST_P(ScaledDivision, ComplexAndConstantKnownCases)
{
    std::int16_t q[8];
    const std::int16_t a[2] = {1, 2};
    const std::int16_t b[2] = {3, 4};
    EXPECT_EQ(set().scaledDivision.divideComplexInt16Scaled(a, b, q, 1, 0), 0);
    EXPECT_EQ(q[0], 2);
    EXPECT_EQ(q[1], 0);
    const std::int16_t a2[2] = {-1, 0};
    // 32768 * 2^16 = 2^31 is one past int32, so 32767 comes out only if the value is clamped
    // before conversion.
    const std::int16_t b2[2] = {-32768, 0};
    set().scaledDivision.divideComplexInt16Scaled(a2, b2, q, 1, -16);
    EXPECT_EQ(q[0], 32767);
    EXPECT_EQ(q[1], 0);
    const std::int16_t a3[2] = {0, 0};
    EXPECT_EQ(set().scaledDivision.divideComplexInt16Scaled(a3, b, q, 1, 0), 1);
    EXPECT_EQ(q[0], 0);
    EXPECT_EQ(q[1], 0);

    const std::int16_t x[3] = {5, 0, -5};
    set().scaledDivision.divideByConstantInt16Scaled(x, 0, q, 3, 0);
    // A zero element over a zero constant gives 32767 here, while divideInt16Scaled gives 0 for 0
    // / 0.
    EXPECT_EQ((std::vector<std::int16_t>(q, q + 3)), (std::vector<std::int16_t>{32767, 32767, -32768}));
    // The factor is -65536, so -32768 reaches 2^31 and must clamp to 32767, while 1 gives -65536
    // and saturates to -32768.
    const std::int16_t y[2] = {-32768, 1};
    set().scaledDivision.divideByConstantInt16Scaled(y, -1, q, 2, -16);
    EXPECT_EQ((std::vector<std::int16_t>(q, q + 2)), (std::vector<std::int16_t>{32767, -32768}));

    // Zero constants of the complex and byte members: (0, 0), and 0 or 255.
    const std::int16_t c[4] = {5, -3, 0, 0};
    set().scaledDivision.divideByConstantComplexInt16Scaled(c, 0u, q, 2, 0);
    EXPECT_EQ((std::vector<std::int16_t>(q, q + 4)), (std::vector<std::int16_t>{0, 0, 0, 0}));
    const std::uint8_t bytes[3] = {0, 1, 200};
    std::uint8_t out[3];
    set().scaledDivision.divideByConstantUInt8Scaled(bytes, 0, out, 3, 0);
    EXPECT_EQ((std::vector<std::uint8_t>(out, out + 3)), (std::vector<std::uint8_t>{0, 255, 255}));

    const std::uint16_t u[3] = {0, 1, 3};
    std::uint16_t w[3];
    EXPECT_NE(set().scaledDivision.divideConstantByUInt16(u, 65535, w, 3), 0);
    // 0 gives 65535 and raises the flag, 1 returns the dividend unsaturated, and 65535 / 3 = 21845
    // is exact.
    EXPECT_EQ((std::vector<std::uint16_t>(w, w + 3)), (std::vector<std::uint16_t>{65535, 65535, 21845}));
}

// The TEST_P cases run only for the parameters instantiated here, so the suite name must stay that
// of the fixture. The ScaledDivisionOracles tests take no parameter and run once.
INSTANTIATE_FOR_EVERY_KERNEL_SET_WITH(ScaledDivision, scaledDivision.divideInt16Scaled);
} // namespace scaled_division_test
