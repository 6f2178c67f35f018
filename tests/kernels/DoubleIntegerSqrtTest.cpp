// The square roots of doubles, complex doubles and scaled integers in every
// set that has them. The integer roots against exact integer square roots
// (rounded to nearest, ties to even for positive scale factors, saturated)
// over every 16-bit input and random wider ones at every scale factor in
// range and a few beyond; the double root against a model of its steps on
// this processor's estimate, and against long double; the complex roots
// against long double and models of their steps; lengths and offsets that
// take every head, body and tail.

#include "tests/kernels/support/FloatBits.h"
#include "tests/kernels/support/GuardedBuffer.h"
#include "tests/kernels/support/KernelSets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <type_traits>
#include <vector>

namespace doubleIntegerSqrtTest
{
// Checks square root kernels against references that are either exact or repeat the arithmetic
// step by step. Integer results are compared with 128-bit integer roots from scaledRootOracle,
// through checkIntegerRoots, which varies length, offset and in-place use. Double and 16-bit
// complex results must equal a model exactly, and long double then bounds the error, since
// agreement with a model says nothing about accuracy. Complex doubles are held to long double
// directly. The double model needs the real destination address, because the path an element
// takes, and with it its last bits, depends on that address.
class DoubleIntegerSqrt : public KernelSetTest
{
protected:
    const DoubleIntegerSqrtFamily& kernels() const { return set().doubleIntegerSqrt; }
};

using Wide = unsigned __int128;

// floor(sqrt(x)), exactly.
Wide isqrt(Wide x)
{
    // The floating-point root is only a first guess, since x can have more bits than a long double
    // keeps. The two loops move it until r * r <= x < (r + 1) * (r + 1). Callers keep x below
    // 2^127, so these products do not wrap.
    Wide r = static_cast<Wide>(std::sqrt(static_cast<long double>(x)));
    while (r * r > x)
        --r;
    while ((r + 1) * (r + 1) <= x)
        ++r;
    return r;
}

// round(sqrt(x) * 2^-s) for x >= 0: to nearest (an integer's root is never
// halfway), for s > 0 with ties to even; saturated at `limit`.
std::int64_t scaledRootOracle(std::uint64_t x, int s, std::int64_t limit)
{
    Wide r;
    if (s <= 0)
    {
        // The shifted value has to fit in 127 bits. From s = -32 down it might not, but there the
        // scaled root of any nonzero x is at least 2^32, above the 16-bit limits the tests pass,
        // so the limit is already the answer. Zero goes on, as its root stays 0.
        if (x != 0 && 2 * -s + 64 > 127)
            return limit;
        const Wide big = static_cast<Wide>(x) << (2 * -s);
        r = isqrt(big);
        // The halfway point squared is r * r + r + 1/4, so an integer lies above it exactly when
        // the remainder exceeds r. At s = 0, x = 2 leaves 1, which is not above r = 1, and gives
        // 1; x = 3 leaves 2 and gives 2.
        if (big - r * r > r)
            ++r;
    }
    else
    {
        // The root of a 64-bit value is below 2^32, so dividing it by 2^60 or more rounds to 0.
        // Returning here also keeps 4^s and the threshold below within 128 bits.
        if (s >= 60)
            return 0;
        const Wide q = static_cast<Wide>(1) << (2 * s);
        r = isqrt(static_cast<Wide>(x) / q);
        // The threshold is (r + 1/2)^2 * 4^s, exact because q is a multiple of 4. At s = 1, x = 9
        // gives r = 1 and threshold 9, a tie with r odd, so the result is 2; x = 25 gives r = 2
        // and threshold 25, a tie with r even, so it stays 2.
        const Wide threshold = (r * r + r) * q + q / 4;
        if (x > threshold || (x == threshold && (r & 1) != 0))
            ++r;
    }
    return r > static_cast<Wide>(limit) ? limit : static_cast<std::int64_t>(r);
}

// Whether the unrefined estimate at s = -3 may round x's root either way:
// the scaled root lies within the estimate's error of a half-integer.
bool nearHalfAtMinusThree(std::uint64_t x)
{
    // At s = -3 the scaled root is 8 * sqrt(x) = sqrt(64x). The allowance is relative, so it grows
    // with the root: for x = 2 the root 11.31 is 0.19 from a half against an allowance of 0.0044,
    // so the match must be exact. From a root of 1280, x = 25600, the allowance reaches 0.5 and
    // any larger input qualifies.
    const long double root = std::sqrt(static_cast<long double>(x) * 64.0L);
    const long double distance = std::fabs(root - std::floor(root) - 0.5L);
    return distance <= 1.6L * std::ldexp(1.0L, -12) * root + 1e-9L;
}

template <typename T>
GuardedBuffer placed(const std::vector<T>& values, std::size_t offset)
{
    GuardedBuffer buffer(values.size() * sizeof(T), offset, GuardSide::after, 16);
    buffer.assign(values);
    return buffer;
}

// Source and destination byte offsets within 16 bytes that take every head
// and body form of an element size.
std::vector<std::pair<std::size_t, std::size_t>> offsetPairs(std::size_t elementBytes)
{
    // Pairs are (source, destination). For each destination the source is equally aligned, 8 bytes
    // away or one element away, which for 8-byte elements is the same pair twice.
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    for (std::size_t dst = 0; dst < 16; dst += elementBytes)
        for (std::size_t src : {dst, (dst + 8) % 16, (dst + elementBytes) % 16})
            pairs.emplace_back(src, dst);
    // At odd offsets, stepping over whole elements of 2, 4 or 8 bytes never reaches an aligned
    // address, so no head loop can align the destination.
    pairs.emplace_back(1, 1);
    pairs.emplace_back(3, 1);
    return pairs;
}

// Runs an integer root over x at each placement and length prefix, in place
// as well, and compares with `expected` element by element (the results of
// these kernels do not depend on the path), except where `loose` allows one
// either side. Returns the flags of the full-length calls.
template <typename In, typename Out, typename Kernel>
void checkIntegerRoots(const std::vector<In>& x, const std::vector<Out>& expected, const std::vector<bool>& loose,
                       Kernel kernel, const std::vector<int>& lengths, bool fewPlacements, const char* what, int s)
{
    // The smaller of the two element sizes sets the step, so a narrow output is tried at each of
    // its own offsets even when the input is wider.
    auto pairs = offsetPairs(sizeof(In) < sizeof(Out) ? sizeof(In) : sizeof(Out));
    if (fewPlacements)
        pairs = {{0, 0}, {2, 6}, {6, 2}, {1, 1}};
    for (int n : lengths)
    {
        // The lengths must not exceed x.size(). Copying the prefix into its own buffer puts the
        // guard behind the last element in use, not behind the whole input.
        const std::vector<In> prefix(x.begin(), x.begin() + n);
        for (const auto& [srcOffset, dstOffset] : pairs)
        {
            GuardedBuffer src = placed(prefix, srcOffset);
            GuardedBuffer dst = placed(std::vector<Out>(static_cast<std::size_t>(n), static_cast<Out>(-7)), dstOffset);
            const int flag = kernel(src.as<In>(), dst.as<Out>(), n);
            // The flag must be nonzero exactly when this prefix holds a negative value, so it is
            // worked out anew for each length. Unsigned inputs skip the loop and expect 0.
            bool anyNegative = false;
            if constexpr (std::is_signed_v<In>)
                for (In v : prefix)
                    anyNegative = anyNegative || v < 0;
            ASSERT_EQ(flag != 0, anyNegative) << what << " s = " << s << ", " << n << " elements";
            for (int k = 0; k < n; ++k)
            {
                const Out got = dst.get<Out>(static_cast<std::size_t>(k));
                const Out want = expected[static_cast<std::size_t>(k)];
                // Both operands are promoted to int before the subtraction, so the difference
                // cannot wrap at 16 bits.
                if (loose[static_cast<std::size_t>(k)] ? std::abs(got - want) > 1 : got != want)
                {
                    // FAIL and the ASSERT macros return from the function they stand in, which is
                    // why this helper is void. They end only this call: the calling test goes on
                    // with its next scale factor.
                    FAIL() << what << " s = " << s << ": element " << k << " = " << +prefix[static_cast<std::size_t>(k)]
                           << " gives " << +got << ", not " << +want << " (" << n << " elements, source at "
                           << srcOffset << ", destination at " << dstOffset << ")";
                }
            }
            ASSERT_TRUE(dst.guardsIntact());
            // This comparison has to come before the in-place call, which replaces the source with
            // roots.
            ASSERT_EQ(src.values<In>(), prefix);
            if constexpr (sizeof(In) == sizeof(Out))
            {
                kernel(src.as<In>(), reinterpret_cast<Out*>(src.as<In>()), n);
                // The in-place results are compared with the separate destination, not with the
                // expected values, so even an element allowed to be one off must come out the same
                // both ways.
                ASSERT_EQ(src.values<Out>(), dst.values<Out>()) << what << " in place, s = " << s << ", " << n;
            }
        }
    }
}

std::vector<int> shortLengths()
{
    std::vector<int> lengths;
    for (int n = 1; n <= 40; ++n)
        lengths.push_back(n);
    return lengths;
}

// Random values of every magnitude up to `bits` bits, with the edges given.
template <typename T>
std::vector<T> mixedIntegers(std::mt19937_64& rng, std::size_t count, int bits, bool negatives,
                             const std::vector<T>& edges)
{
    std::vector<T> x(edges);
    // Drawing the bit width first makes small values as frequent as large ones; uniform 63-bit
    // values would almost never be small. A width of 0 is handled apart because a shift by 64 is
    // undefined.
    std::uniform_int_distribution<int> width(0, bits);
    while (x.size() < count)
    {
        const int w = width(rng);
        std::uint64_t v = w == 0 ? 0 : rng() >> (64 - w);
        T value = static_cast<T>(v);
        if (negatives && (rng() & 7) == 0)
            value = static_cast<T>(-static_cast<std::int64_t>(v));
        x.push_back(value);
    }
    // Only the random part is shuffled. The edges stay in front, where the short prefixes of
    // checkIntegerRoots reach them.
    std::shuffle(x.begin() + static_cast<std::ptrdiff_t>(std::min(edges.size(), x.size())), x.end(), rng);
    return x;
}

// The rounding thresholds around which an s > 0 root changes: the ties
// ((2r + 1) 2^(s-1))^2 and their neighbours, and perfect squares r^2 4^s.
std::vector<std::int64_t> thresholdsOf(int s, std::int64_t largest)
{
    std::vector<std::int64_t> values;
    for (std::int64_t r : {0, 1, 2, 3, 7, 100, 181, 4095, 32766, 32767})
    {
        for (int twice : {0, 1})
        {
            // twice = 0 gives the perfect square r^2 * 4^s and twice = 1 the tie above it. For s =
            // 1 and r = 1 these roots are 2 and 3, so the values 3, 4, 5 and 8, 9, 10 are added.
            const long double root = (static_cast<long double>(r) + 0.5L * twice) * std::ldexp(1.0L, s);
            const long double square = root * root;
            // Stopping 2 short of the largest value leaves room for the neighbour at +1, so
            // callers can narrow the results to their own type without loss.
            if (square > static_cast<long double>(largest) - 2)
                continue;
            const std::int64_t v = static_cast<std::int64_t>(square);
            for (std::int64_t d = -1; d <= 1; ++d)
                if (v + d >= 0)
                    values.push_back(v + d);
        }
    }
    return values;
}

// ---- Double model ----

// The refined estimate of a positive normal finite x: three Newton steps
// around m in [0.5, 2), the first from this processor's float estimate.
double refinedDoubleModel(double x)
{
    const std::uint64_t bits = doubleBits(x);
    // The mask keeps the fraction and the lowest exponent bit, so x = m * 2^e with e even and the
    // root's exponent is a whole number. For x = 8 the exponent field 0x402 becomes 0x3FE: m = 0.5
    // and e = 4.
    const std::uint64_t mBits = (bits & 0x001FFFFFFFFFFFFFull) | 0x3FE0000000000000ull;
    const double m = doubleFromBits(mBits);
    // The high words differ only in the exponent field, by e << 20, and half of that is the change
    // to the root's exponent. The difference is made signed before the shift so that values below
    // m get a negative k. For x = 8 the root is sqrt(0.5) * 2^2 = 2.828.
    const std::int32_t k =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(bits >> 32) - static_cast<std::uint32_t>(mBits >> 32)) >>
        1;
    const float mf = static_cast<float>(m);
    const float y0 = reciprocalSqrtEstimate(mf);
    // The first step runs in float and the later ones in double. Results are compared bit for bit,
    // so the precision and grouping of each product matter: an algebraically equal form could
    // round differently.
    const double y1 = (y0 * y0 * mf - 3.0f) * (y0 * -0.5f);
    const double y2 = (y1 * y1 * m - 3.0) * (y1 * -0.5);
    // The last step is folded into the root. sm is already close to sqrt(m), and the next line
    // multiplies it by (3 - m * y2 * y2) / 2, so no separate refined reciprocal is formed.
    const double sm = m * y2;
    const double r = (y2 * sm - 3.0) * (sm * -0.5);
    // k is widened through an unsigned type, so a negative value wraps in the top half and lowers
    // the exponent while the fraction of r stays as it is.
    return doubleFromBits(doubleBits(r) + (static_cast<std::uint64_t>(static_cast<std::uint32_t>(k)) << 32));
}

bool positiveNormalFinite(double x)
{
    // The lower bound is strict, so the smallest normal number is excluded together with zero,
    // subnormals and negatives. NaN fails the comparison as well.
    return x > 0x1p-1022 && x < std::numeric_limits<double>::infinity();
}

// Exact roots for the head element (destination bit 3), the pair and single
// tail and steps of four holding a special value; the refined model in the
// other steps.
std::vector<double> doubleRootsModel(const std::vector<double>& x, std::uintptr_t dstAt)
{
    const std::size_t n = x.size();
    std::vector<double> r(n);
    std::size_t i = 0;
    // With seven elements and bit 3 set, element 0 is the head, 1 to 4 form one step and 5 and 6
    // are the tail. With the bit clear, 0 to 3 form the step and 4 to 6 the tail, so the same
    // input may differ in its last bits. x must not be empty.
    if ((dstAt & 8) != 0)
    {
        r[0] = std::sqrt(x[0]);
        i = 1;
    }
    for (; n - i >= 4; i += 4)
    {
        const bool served = std::all_of(x.begin() + static_cast<std::ptrdiff_t>(i),
                                        x.begin() + static_cast<std::ptrdiff_t>(i + 4), positiveNormalFinite);
        for (std::size_t k = i; k < i + 4; ++k)
            r[k] = served ? refinedDoubleModel(x[k]) : std::sqrt(x[k]);
    }
    for (; i < n; ++i)
        r[i] = std::sqrt(x[i]);
    return r;
}

// x86 returns this NaN for an invalid operation such as the root of a negative number. Its sign
// bit is set, unlike that of the usual quiet NaN constant, so the tests compare bits.
constexpr std::uint64_t kDefaultNanBits = 0xFFF8000000000000ull;

// ---- Complex 16-bit model ----

// The refined float root of u with one Newton step; 0 for u = 0.
float refinedFloatRoot(float u)
{
    // The reciprocal root of 0 is infinite, and 0 times infinity is NaN. Estimating from 0.5
    // instead keeps y finite, so the product with u = 0 and the result are 0.
    const float y = reciprocalSqrtEstimate(u == 0.0f ? 0.5f : u);
    const float s0 = u * y;
    return (s0 * 0.5f) * (3.0f - y * s0);
}

std::int16_t saturate16(long long v)
{
    return static_cast<std::int16_t>(std::clamp<long long>(v, -32768, 32767));
}

std::pair<std::int16_t, std::int16_t> complexInt16Model(std::int16_t a, std::int16_t b)
{
    std::int64_t r2 = std::int64_t{a} * a + std::int64_t{b} * b;
    // The sum exceeds the signed 32-bit range for one input only, (-32768, -32768), where it is
    // exactly 2^31.
    if (r2 > 2147483647)
        r2 = 2147483647;
    // The float root is cut to an integer and then rounded by an integer test: r2 above m * m + m
    // means it lies past the half. For (5, 12), r2 is 169; whether the estimate truncates to 12 or
    // 13, the test ends at 13, because 169 > 156 and 169 < 182.
    std::int64_t m = static_cast<std::int64_t>(refinedFloatRoot(static_cast<float>(r2)));
    const std::int32_t square =
        static_cast<std::int32_t>(static_cast<std::uint32_t>(m * m) + static_cast<std::uint32_t>(m));
    if (r2 > square)
        ++m;
    const std::int64_t k0 = m + a;
    const std::int64_t k1 = m - a;
    // Half of each sum, rounded up: 7 gives 3 + 1 = 4. For (5, 12) with m = 13 the sums are 18 and
    // 8, so u = 9 and v = 4, and the roots are 3 and 2.
    const std::int64_t u = (k0 >> 1) + (k0 & 1);
    const std::int64_t v = (k1 >> 1) + (k1 & 1);
    const long long re = std::llrint(refinedFloatRoot(static_cast<float>(u)));
    const long long im = std::llrint(refinedFloatRoot(static_cast<float>(v)));
    return {saturate16(re), saturate16(b < 0 ? -im : im)};
}

// The scaled complex 16-bit roots in double, as their steps fix them.
std::pair<std::int16_t, std::int16_t> complexInt16ScaledModel(std::int16_t a, std::int16_t b, int s, bool clamped)
{
    // The factor is 4^-s / 2, so scaling happens under the root and each part needs just one. For
    // 3 + 4i at s = -1, m = 2 and n = 5: sqrt(8 * 2) = 4 and sqrt(2 * 2) = 2.
    const double m = std::ldexp(0.5, -2 * s);
    const double n = std::sqrt(static_cast<double>(std::int64_t{a} * a + std::int64_t{b} * b));
    double re;
    double imAbs;
    if (!clamped)
    {
        re = std::sqrt((a + n) * m);
        imAbs = std::sqrt((n - a) * m);
    }
    else
    {
        // w is the larger part, from a sum that cannot cancel. The product of the two parts is |b|
        // * m, so the smaller one follows by division: 3 + 4i at s = 0 gives w = 2 and q = 4 * 0.5
        // / 2 = 1. A negative a swaps them. w is 0 for a zero input, where dividing by m gives 0.
        const double w = std::sqrt((n + std::fabs(static_cast<double>(a))) * m);
        const double q = std::fabs(static_cast<double>(b)) * m / (w == 0.0 ? m : w);
        re = a < 0 ? q : w;
        imAbs = a < 0 ? w : q;
    }
    // Values are first limited to the 32-bit range and then saturated to 16 bits. A large negative
    // imaginary part becomes -2147483647 here and -32768 afterwards.
    const double limit = 2147483647.0;
    const long long r = std::llrint(std::min(re, limit));
    const long long i = std::llrint(b < 0 ? -std::min(imAbs, limit) : std::min(imAbs, limit));
    return {saturate16(r), saturate16(i)};
}

// The principal root's parts rounded to integers, for the exact tables.
std::pair<long long, long long> principalRounded(int a, int b, int s)
{
    // llround takes halves away from zero, while the models round ties to even and also round
    // along the way, so callers allow a difference of one.
    const std::complex<long double> z(a, b);
    const std::complex<long double> r = std::sqrt(z) * std::ldexp(1.0L, -s);
    return {std::llround(r.real()), std::llround(r.imag())};
}

TEST_P(DoubleIntegerSqrt, DoubleEdgeValuesAndFlag)
{
    // The negative value makes the aligned group of four take exact roots, and at offset 8 the
    // values fall to the head and the tail, which are exact too. That is why 2 and 3 are compared
    // without a tolerance.
    const std::vector<double> x = {4.0, -1.0, 0.0, 9.0};
    for (std::size_t offset : {0u, 8u})
    {
        GuardedBuffer src = placed(x, offset);
        GuardedBuffer dst = placed(std::vector<double>(4), offset);
        EXPECT_NE(kernels().applySqrtDouble(src.as<double>(), dst.as<double>(), 4), 0);
        EXPECT_EQ(dst.get<double>(0), 2.0);
        EXPECT_EQ(doubleBits(dst.get<double>(1)), kDefaultNanBits);
        EXPECT_EQ(dst.get<double>(2), 0.0);
        EXPECT_EQ(dst.get<double>(3), 3.0);
    }
    // A step of four positive values: the refined roots, within the last
    // bits of the correctly rounded ones; +infinity takes its step exact.
    alignas(16) double squares[4] = {4.0, 9.0, 16.0, 25.0};
    alignas(16) double roots[4];
    // An aligned destination has no head, and four positive normal values form one refined step,
    // so a few units in the last place are allowed.
    EXPECT_EQ(kernels().applySqrtDouble(squares, roots, 4), 0);
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(roots[k], k + 2.0, 4 * std::ldexp(1.0, -52) * (k + 2.0));
    alignas(16) double withInfinity[4] = {2.0, std::numeric_limits<double>::infinity(), 3.0, 5.0};
    EXPECT_EQ(kernels().applySqrtDouble(withInfinity, roots, 4), 0);
    EXPECT_EQ(roots[1], std::numeric_limits<double>::infinity());
    // The infinity turns its whole step over to exact roots, so its neighbour must equal std::sqrt
    // precisely.
    EXPECT_EQ(roots[0], std::sqrt(2.0));
    // -0.0 and NaN are not negative.
    alignas(16) double notNegative[2] = {-0.0, std::numeric_limits<double>::quiet_NaN()};
    EXPECT_EQ(kernels().applySqrtDouble(notNegative, roots, 2), 0);
}

TEST_P(DoubleIntegerSqrt, DoubleRootsFollowTheirPathsModelAtEveryLengthAndOffset)
{
    std::mt19937_64 rng(114);
    std::uniform_real_distribution<double> exponent(-1000.0, 1000.0);
    // Each of these keeps a step of four off the refined path, including the smallest normal
    // number, which sits right on the bound. One value in sixteen is special, so roughly three
    // steps in four still take the refined path.
    const double specials[] = {0.0, -2.0, 0x1p-1022, 0x1p-1040, std::numeric_limits<double>::infinity()};
    for (int n = 1; n <= 40; ++n)
    {
        std::vector<double> x(static_cast<std::size_t>(n));
        for (double& v : x)
            v = (rng() % 16 == 0) ? specials[rng() % 5] : std::exp2(exponent(rng)) * (1.0 + (rng() % 1000) / 1000.0);
        for (const auto& [srcOffset, dstOffset] : offsetPairs(8))
        {
            GuardedBuffer src = placed(x, srcOffset);
            GuardedBuffer dst = placed(std::vector<double>(x.size()), dstOffset);
            const int flag = kernels().applySqrtDouble(src.as<double>(), dst.as<double>(), n);
            EXPECT_EQ(flag != 0, std::any_of(x.begin(), x.end(), [](double v) { return v < 0.0; }));
            // The model gets the buffer's real address, not the nominal offset, since bit 3 of the
            // address decides whether there is a head element.
            const std::vector<double> expected = doubleRootsModel(x, reinterpret_cast<std::uintptr_t>(dst.data()));
            for (int k = 0; k < n; ++k)
            {
                const double got = dst.get<double>(static_cast<std::size_t>(k));
                ASSERT_EQ(doubleBits(got), doubleBits(expected[static_cast<std::size_t>(k)]))
                    << "sqrt(" << x[static_cast<std::size_t>(k)] << ") at " << k << " of " << n << ", destination at "
                    << dstOffset;
                // Matching the model shows only that the steps are the same; this bound of about
                // four units in the last place shows that the steps are accurate. Negative, zero
                // and infinite inputs are covered by the bit comparison.
                if (x[static_cast<std::size_t>(k)] > 0.0 && std::isfinite(x[static_cast<std::size_t>(k)]))
                {
                    const long double exact = std::sqrt(static_cast<long double>(x[static_cast<std::size_t>(k)]));
                    ASSERT_LE(std::fabs(got - exact), 4 * std::ldexp(exact, -53));
                }
            }
            ASSERT_TRUE(dst.guardsIntact());
            // In place at the destination's address: the same bits.
            GuardedBuffer inPlace = placed(x, dstOffset);
            // The buffer has the destination's offset, not the source's, so head, steps and tail
            // fall on the same elements and the bits can be compared.
            kernels().applySqrtDouble(inPlace.as<double>(), inPlace.as<double>(), n);
            for (int k = 0; k < n; ++k)
                ASSERT_EQ(doubleBits(inPlace.get<double>(static_cast<std::size_t>(k))),
                          doubleBits(dst.get<double>(static_cast<std::size_t>(k))))
                    << "in place, " << n << " elements";
        }
    }
}

TEST_P(DoubleIntegerSqrt, DoubleRootClearsOnlyTheInvalidFlagItRaised)
{
    // With six elements at an aligned address, -1 lies in the step of four and -3 in the tail, so
    // both paths meet an invalid root.
    alignas(16) const double x[6] = {4.0, -1.0, 9.0, 16.0, 25.0, -3.0};
    alignas(16) double r[6];
    // Flag clear on entry: clear afterwards; already set: kept; the
    // denormals-are-zero, flush-to-zero and rounding bits stay.
    for (unsigned entry : {0x1F80u, 0x1F81u, 0x1FC0u, 0x9FC0u, 0x7F80u, 0x1D80u | 0x40u})
    {
        setMxcsr(entry);
        const int flag = kernels().applySqrtDouble(x, r, 6);
        // The register is read straight after the call and then put back to its default, so that
        // the assertions and later tests do not run with altered rounding or flushing.
        const unsigned after = mxcsr();
        setMxcsr(kDefaultMxcsr);
        EXPECT_NE(flag, 0);
        EXPECT_EQ(after & 1u, entry & 1u) << std::hex << "entry 0x" << entry << ", exit 0x" << after;
        // The status flags are masked out, because inexact may well be raised by the roots. The
        // control bits have to come back unchanged.
        EXPECT_EQ(after & ~kMxcsrFlags, entry & ~kMxcsrFlags)
            << std::hex << "entry 0x" << entry << ", exit 0x" << after;
    }
}

TEST_P(DoubleIntegerSqrt, ComplexDoubleRootsAgainstLongDouble)
{
    struct Case
    {
        double a, b, re, im;
    };
    // A zero imaginary part counts as positive whatever its sign: -4 - 0i gives +2i, where the C
    // library's complex root gives -2i. These cases are therefore compared with literals, not with
    // std::sqrt.
    const Case table[] = {{3.0, 4.0, 2.0, 1.0},   {-4.0, 0.0, 0.0, 2.0}, {-4.0, -0.0, 0.0, 2.0},
                          {0.0, -2.0, 1.0, -1.0}, {0.0, 0.0, 0.0, 0.0},  {-0.0, 0.0, 0.0, 0.0}};
    std::mt19937_64 rng(115);
    // Magnitudes within 2^200 of 1 have squares that neither overflow nor vanish in double, so
    // this range tests accuracy and not extreme scaling.
    std::uniform_real_distribution<double> exponent(-200.0, 200.0);
    for (int n = 1; n <= 11; ++n)
    {
        std::vector<double> z(2 * static_cast<std::size_t>(n));
        for (std::size_t k = 0; k < z.size(); ++k)
            z[k] = std::exp2(exponent(rng)) * ((rng() & 1) != 0 ? -1.0 : 1.0);
        // An edge case at each position in turn.
        const Case& edge = table[static_cast<std::size_t>(n) % std::size(table)];
        const std::size_t at = static_cast<std::size_t>((n * 7 + 3) % n);
        z[2 * at] = edge.a;
        z[2 * at + 1] = edge.b;
        for (const auto& [srcOffset, dstOffset] : offsetPairs(8))
        {
            GuardedBuffer src = placed(z, srcOffset);
            GuardedBuffer dst = placed(std::vector<double>(z.size()), dstOffset);
            kernels().applySqrtComplexDouble(src.as<double>(), dst.as<double>(), n);
            for (std::size_t k = 0; k < static_cast<std::size_t>(n); ++k)
            {
                const double re = dst.get<double>(2 * k);
                const double im = dst.get<double>(2 * k + 1);
                if (k == at)
                {
                    ASSERT_EQ(re, edge.re) << edge.a << " + " << edge.b << "i";
                    ASSERT_EQ(im, edge.im) << edge.a << " + " << edge.b << "i";
                    // 0.0 and -0.0 compare equal, so the sign of a zero imaginary part needs its
                    // own check.
                    ASSERT_FALSE(std::signbit(im) != std::signbit(edge.im)) << edge.a << " + " << edge.b << "i";
                    continue;
                }
                const std::complex<long double> exact = std::sqrt(std::complex<long double>(z[2 * k], z[2 * k + 1]));
                // The error is measured against the size of the whole root, not of each part. When
                // one part is tiny beside the other, its relative error may be larger.
                const long double scale = std::abs(exact);
                ASSERT_LE(std::fabs(re - exact.real()), 4 * std::ldexp(scale, -53)) << z[2 * k] << ", " << z[2 * k + 1];
                ASSERT_LE(std::fabs(im - exact.imag()), 4 * std::ldexp(scale, -53)) << z[2 * k] << ", " << z[2 * k + 1];
            }
            ASSERT_TRUE(dst.guardsIntact());
        }
    }
}

TEST_P(DoubleIntegerSqrt, Int16RootsOfEveryInputAtEveryScaleFactor)
{
    std::vector<std::int16_t> x(65536);
    // 40503 is odd, so multiplying by it modulo 65536 visits each 16-bit value once. The scattered
    // order (0, -25033, 15470, ...) gives short prefixes mixed signs and sizes, which counting up
    // would not.
    for (std::size_t k = 0; k < x.size(); ++k)
        x[k] = static_cast<std::int16_t>(static_cast<std::uint16_t>(k * 40503u));
    for (int s = -18; s <= 11; ++s)
    {
        std::vector<std::int16_t> expected(x.size());
        std::vector<bool> loose(x.size());
        for (std::size_t k = 0; k < x.size(); ++k)
        {
            const std::uint64_t v = x[k] < 0 ? 0 : static_cast<std::uint64_t>(x[k]);
            expected[k] = static_cast<std::int16_t>(scaledRootOracle(v, s, 32767));
            // Only s = -3 tolerates a difference of one, and only for inputs whose root lies near
            // a half; other scale factors must match exactly.
            loose[k] = s == -3 && nearHalfAtMinusThree(v);
        }
        auto kernel = [this, s](const std::int16_t* p, std::int16_t* d, int n) {
            return kernels().applySqrtInt16Scaled(p, d, n, s);
        };
        // The full range runs at four placements and the short prefixes at the complete list,
        // which keeps the cost down while heads and tails are still covered.
        checkIntegerRoots(x, expected, loose, kernel, {65536}, true, "int16", s);
        checkIntegerRoots(x, expected, loose, kernel, shortLengths(), false, "int16", s);
    }
}

TEST_P(DoubleIntegerSqrt, Int16TablesOfKnownRoots)
{
    struct Case
    {
        int s;
        std::int16_t x;
        std::int16_t root;
    };
    // Some rows sit on rounding edges: 36 at s = 2 is 6 / 4 = 1.5 and goes to 2, 100 is 2.5 and
    // also goes to 2. At s = 8, 16384 is exactly 0.5 and gives 0, while 16385 gives 1. At s = -8,
    // 16384 would be 32768 and saturates.
    const Case table[] = {{0, 2, 1},          {0, 3, 2},       {0, 32767, 181}, {0, -5, 0},        {1, 9, 2},
                          {1, 25, 2},         {1, 49, 4},      {2, 36, 2},      {2, 100, 2},       {8, 16384, 0},
                          {8, 16385, 1},      {9, 32767, 0},   {-1, 2, 3},      {-3, 32767, 1448}, {-8, 16383, 32767},
                          {-8, 16384, 32767}, {-16, 1, 32767}, {-16, 0, 0}};
    for (const Case& c : table)
    {
        std::int16_t r = -1;
        const int flag = kernels().applySqrtInt16Scaled(&c.x, &r, 1, c.s);
        EXPECT_EQ(r, c.root) << "sqrt(" << c.x << ") at s = " << c.s;
        EXPECT_EQ(flag != 0, c.x < 0) << "sqrt(" << c.x << ") at s = " << c.s;
    }
}

TEST_P(DoubleIntegerSqrt, UInt16RootsOfEveryInputAtEveryScaleFactor)
{
    std::vector<std::uint16_t> x(65536);
    for (std::size_t k = 0; k < x.size(); ++k)
        x[k] = static_cast<std::uint16_t>(k * 40503u);
    for (int s = -18; s <= 11; ++s)
    {
        std::vector<std::uint16_t> expected(x.size());
        std::vector<bool> loose(x.size());
        for (std::size_t k = 0; k < x.size(); ++k)
        {
            expected[k] = static_cast<std::uint16_t>(scaledRootOracle(x[k], s, 65535));
            loose[k] = s == -3 && nearHalfAtMinusThree(x[k]);
        }
        // Unsigned input has no negative values to report, so the wrapper returns 0, the flag that
        // checkIntegerRoots expects for it.
        auto kernel = [this, s](const std::uint16_t* p, std::uint16_t* d, int n) {
            kernels().applySqrtUInt16Scaled(p, d, n, s);
            return 0;
        };
        checkIntegerRoots(x, expected, loose, kernel, {65536}, true, "uint16", s);
        checkIntegerRoots(x, expected, loose, kernel, shortLengths(), false, "uint16", s);
    }
}

TEST_P(DoubleIntegerSqrt, UInt16TablesOfKnownRoots)
{
    struct Case
    {
        int s;
        std::uint16_t x;
        std::uint16_t root;
    };
    // Near the upper limit, 65535 at s = -8 is just under 65535.5 and rounds down to 65535, with
    // no saturation. At s = -9, 16383 gives 65534, while 16384 would be 65536 and is limited.
    const Case table[] = {{0, 65535, 256},    {1, 65535, 128},    {8, 65535, 1},      {9, 65535, 0},
                          {-7, 65535, 32768}, {-8, 65535, 65535}, {-9, 16383, 65534}, {-9, 16384, 65535},
                          {-16, 1, 65535},    {-16, 0, 0}};
    for (const Case& c : table)
    {
        std::uint16_t r = 7;
        kernels().applySqrtUInt16Scaled(&c.x, &r, 1, c.s);
        EXPECT_EQ(r, c.root) << "sqrt(" << c.x << ") at s = " << c.s;
    }
}

TEST_P(DoubleIntegerSqrt, Int32RootsAgainstExactRootsAtEveryScaleFactor)
{
    std::mt19937_64 rng(116);
    for (int s = -18; s <= 18; ++s)
    {
        // 1073676289 is 32767^2, and 2^30 has the root 32768, one above the 16-bit limit at s = 0
        // and exactly a half at s = 16. The minimum is written as a subtraction because 2147483648
        // does not fit in an int.
        std::vector<std::int32_t> edges = {0,
                                           1,
                                           2,
                                           3,
                                           2147483647,
                                           -2147483647 - 1,
                                           1 << 30,
                                           (1 << 30) + 1,
                                           1073676288,
                                           1073676289,
                                           46340 * 46340,
                                           46340 * 46340 + 46340};
        for (std::int64_t v : thresholdsOf(s, 2147483647))
            edges.push_back(static_cast<std::int32_t>(v));
        const std::vector<std::int32_t> x = mixedIntegers<std::int32_t>(rng, 4000, 31, true, edges);
        std::vector<std::int16_t> expected(x.size());
        for (std::size_t k = 0; k < x.size(); ++k)
            expected[k] =
                static_cast<std::int16_t>(scaledRootOracle(x[k] < 0 ? 0 : static_cast<std::uint64_t>(x[k]), s, 32767));
        auto kernel = [this, s](const std::int32_t* p, std::int16_t* d, int n) {
            return kernels().applySqrtInt32ToInt16Scaled(p, d, n, s);
        };
        // All entries are false, so no element is allowed to be one off at any scale factor.
        const std::vector<bool> exact(x.size());
        checkIntegerRoots(x, expected, exact, kernel, {static_cast<int>(x.size())}, true, "int32", s);
        checkIntegerRoots(x, expected, exact, kernel, shortLengths(), false, "int32", s);
    }
}

TEST_P(DoubleIntegerSqrt, Int64RootsAgainstExactRootsAtEveryScaleFactor)
{
    std::mt19937_64 rng(117);
    const std::int64_t largest = std::numeric_limits<std::int64_t>::max();
    // The range goes far enough down to reach the oracle's early return, from s = -32, and far
    // enough up that even the largest root, about 3.04e9, becomes 0: at s = 33 it is 0.35.
    for (int s = -34; s <= 34; ++s)
    {
        std::vector<std::int64_t> edges = {0,
                                           1,
                                           2,
                                           largest,
                                           std::numeric_limits<std::int64_t>::min(),
                                           1 << 30,
                                           1073676288,
                                           1073676289,
                                           std::int64_t{1} << 62,
                                           (std::int64_t{1} << 62) + 1};
        for (std::int64_t v : thresholdsOf(s, largest))
            edges.push_back(v);
        const std::vector<std::int64_t> x = mixedIntegers<std::int64_t>(rng, 3000, 63, true, edges);
        std::vector<std::int16_t> expected(x.size());
        for (std::size_t k = 0; k < x.size(); ++k)
            expected[k] =
                static_cast<std::int16_t>(scaledRootOracle(x[k] < 0 ? 0 : static_cast<std::uint64_t>(x[k]), s, 32767));
        auto kernel = [this, s](const std::int64_t* p, std::int16_t* d, int n) {
            return kernels().applySqrtInt64ToInt16Scaled(p, d, n, s);
        };
        const std::vector<bool> exact(x.size());
        checkIntegerRoots(x, expected, exact, kernel, {static_cast<int>(x.size())}, true, "int64", s);
        checkIntegerRoots(x, expected, exact, kernel, shortLengths(), false, "int64", s);
    }
}

TEST_P(DoubleIntegerSqrt, WiderIntegerTablesOfKnownRoots)
{
    struct Case
    {
        int s;
        std::int64_t x;
        std::int16_t root;
    };
    // The shared struct holds 64-bit inputs so that both tables can use it; these rows fit in 32
    // bits and are narrowed without loss. A negative input gives 0 and a nonzero flag at any scale
    // factor listed.
    const Case int32Table[] = {{0, 2147483647, 32767}, {0, -2147483648LL, 0},  {1, -2147483648LL, 0},
                               {16, 1 << 30, 0},       {16, (1 << 30) + 1, 1}, {17, 2147483647, 0}};
    for (const Case& c : int32Table)
    {
        const std::int32_t x = static_cast<std::int32_t>(c.x);
        std::int16_t r = -1;
        const int flag = kernels().applySqrtInt32ToInt16Scaled(&x, &r, 1, c.s);
        EXPECT_EQ(r, c.root) << "sqrt(" << x << ") at s = " << c.s;
        EXPECT_EQ(flag != 0, x < 0);
    }
    // 2^62 has the root 2^31, exactly a half at s = 32, so it goes to the even 0 and the next
    // integer to 1. At s = -20 the input 1 saturates, but -1 still gives 0.
    const Case int64Table[] = {{32, std::int64_t{1} << 62, 0},
                               {32, (std::int64_t{1} << 62) + 1, 1},
                               {33, std::numeric_limits<std::int64_t>::max(), 0},
                               {-20, 1, 32767},
                               {-20, -1, 0}};
    for (const Case& c : int64Table)
    {
        std::int16_t r = -1;
        const int flag = kernels().applySqrtInt64ToInt16Scaled(&c.x, &r, 1, c.s);
        EXPECT_EQ(r, c.root) << "sqrt(" << c.x << ") at s = " << c.s;
        EXPECT_EQ(flag != 0, c.x < 0);
    }
}

// Complex 16-bit values placed at every offset; the roots per value.
template <typename Kernel, typename Model>
void checkComplexInt16(Kernel kernel, Model model, const std::vector<std::int16_t>& z, const char* what)
{
    // z holds real and imaginary parts in turn, and n counts pairs. Lengths grow by one up to 20
    // and then by 97, which covers the small tails closely and the long runs sparsely.
    for (int n = 1; n <= static_cast<int>(z.size() / 2); n += (n < 20 ? 1 : 97))
    {
        const std::vector<std::int16_t> prefix(z.begin(), z.begin() + 2 * n);
        for (std::size_t dstOffset = 0; dstOffset < 16; dstOffset += (n < 20 ? 2 : 4))
        {
            const std::size_t srcOffset = (dstOffset * 3) % 16;
            GuardedBuffer src = placed(prefix, srcOffset);
            GuardedBuffer dst = placed(std::vector<std::int16_t>(prefix.size(), 7), dstOffset);
            kernel(src.as<std::int16_t>(), dst.as<std::int16_t>(), n);
            for (std::size_t k = 0; k < static_cast<std::size_t>(n); ++k)
            {
                // The model sees one value at a time and no position or address, so a value must
                // give the same result in a vector body as in a tail.
                const auto [re, im] = model(prefix[2 * k], prefix[2 * k + 1]);
                ASSERT_EQ(dst.get<std::int16_t>(2 * k), re)
                    << what << " of (" << prefix[2 * k] << ", " << prefix[2 * k + 1] << "), " << n << " values";
                ASSERT_EQ(dst.get<std::int16_t>(2 * k + 1), im)
                    << what << " of (" << prefix[2 * k] << ", " << prefix[2 * k + 1] << "), " << n << " values";
            }
            ASSERT_TRUE(dst.guardsIntact());
            // This call replaces the source, so it comes last, after the separate destination has
            // been checked and can serve as the reference.
            kernel(src.as<std::int16_t>(), src.as<std::int16_t>(), n);
            ASSERT_EQ(src.values<std::int16_t>(), dst.values<std::int16_t>()) << what << " in place";
        }
    }
}

std::vector<std::int16_t> complexInt16Inputs()
{
    std::mt19937 rng(118);
    std::uniform_int_distribution<int> value(-32768, 32767);
    // Eight pairs with known or extreme roots stand in front, so each prefix of eight or more
    // values includes them. About one later part in four is reduced to within 99 of zero, since
    // uniform values would seldom be small.
    std::vector<std::int16_t> z = {3, 4, -4, 0, 0, -2, 5, 12, -32768, -32768, 0, 0, 32767, 32767, -32768, 32767};
    while (z.size() < 4000)
        z.push_back(static_cast<std::int16_t>((rng() & 3) == 0 ? value(rng) % 100 : value(rng)));
    return z;
}

TEST_P(DoubleIntegerSqrt, ComplexInt16RootsFollowTheirStepsAndKnownValues)
{
    // For (-32768, -32768) the modulus rounds to 46341, the halves are 6787 and 39555, and their
    // roots 82.4 and 198.9 round to 82 and, with the sign of b, -199.
    const std::pair<int, int> table[][2] = {
        {{3, 4}, {2, 1}}, {{-4, 0}, {0, 2}}, {{0, -2}, {1, -1}}, {{5, 12}, {3, 2}}, {{-32768, -32768}, {82, -199}},
        {{0, 0}, {0, 0}}};
    for (const auto& c : table)
    {
        const std::int16_t z[2] = {static_cast<std::int16_t>(c[0].first), static_cast<std::int16_t>(c[0].second)};
        std::int16_t r[2] = {-1, -1};
        kernels().applySqrtComplexInt16(z, r, 1);
        EXPECT_EQ(r[0], c[1].first) << "(" << z[0] << ", " << z[1] << ")";
        EXPECT_EQ(r[1], c[1].second) << "(" << z[0] << ", " << z[1] << ")";
    }
    // The steps' model on this processor's estimate, and within one of the
    // principal root's rounded parts.
    const std::vector<std::int16_t> z = complexInt16Inputs();
    for (std::size_t k = 0; k < z.size(); k += 2)
    {
        const auto [re, im] = complexInt16Model(z[k], z[k + 1]);
        const auto [exactRe, exactIm] = principalRounded(z[k], z[k + 1], 0);
        ASSERT_LE(std::abs(re - exactRe), 1) << z[k] << ", " << z[k + 1];
        ASSERT_LE(std::abs(im - exactIm), 1) << z[k] << ", " << z[k + 1];
    }
    // The loop above has tied the model to the principal root, so exact agreement with the model
    // also bounds the kernel's error.
    checkComplexInt16(
        [this](const std::int16_t* p, std::int16_t* d, int n) { kernels().applySqrtComplexInt16(p, d, n); },
        complexInt16Model, z, "complex int16 root");
}

TEST_P(DoubleIntegerSqrt, ScaledComplexInt16RootsInDoubleAtEveryScaleFactor)
{
    const std::int16_t three4[2] = {3, 4};
    std::int16_t r[2];
    kernels().applySqrtComplexInt16Scaled(three4, r, 1, -1);
    EXPECT_EQ(r[0], 4);
    EXPECT_EQ(r[1], 2);
    // At s = -30 the parts 2 and 1 become 2^31 and 2^30, both far above 32767. The clamped form
    // below gets a negative imaginary part, to reach the lower limit as well.
    kernels().applySqrtComplexInt16Scaled(three4, r, 1, -30);
    EXPECT_EQ(r[0], 32767);
    EXPECT_EQ(r[1], 32767);
    const std::int16_t minus[2] = {3, -4};
    kernels().applySqrtComplexInt16ScaledClamped(minus, r, 1, -30);
    EXPECT_EQ(r[0], 32767);
    EXPECT_EQ(r[1], -32768);

    const std::vector<std::int16_t> z = complexInt16Inputs();
    for (int s : {-30, -16, -8, -1, 0, 1, 3, 9, 17})
    {
        for (bool clamped : {false, true})
        {
            // The model against the principal root, off its half-integers.
            for (std::size_t k = 0; k < z.size() && s >= -8 && s <= 3; k += 2)
            {
                const auto [re, im] = complexInt16ScaledModel(z[k], z[k + 1], s, clamped);
                const auto [exactRe, exactIm] = principalRounded(z[k], z[k + 1], s);
                // principalRounded does not saturate, so its result is clamped here. At s = -8 an
                // imaginary part of 199 grows to about 50900, beyond the 16-bit range.
                ASSERT_LE(std::abs(re - std::clamp<long long>(exactRe, -32768, 32767)), 1) << z[k] << ", " << z[k + 1];
                ASSERT_LE(std::abs(im - std::clamp<long long>(exactIm, -32768, 32767)), 1) << z[k] << ", " << z[k + 1];
            }
            auto kernel = [this, s, clamped](const std::int16_t* p, std::int16_t* d, int n) {
                if (clamped)
                    kernels().applySqrtComplexInt16ScaledClamped(p, d, n, s);
                else
                    kernels().applySqrtComplexInt16Scaled(p, d, n, s);
            };
            auto model = [s, clamped](std::int16_t a, std::int16_t b) {
                return complexInt16ScaledModel(a, b, s, clamped);
            };
            checkComplexInt16(kernel, model, z, clamped ? "clamped scaled complex root" : "scaled complex root");
        }
    }
}

// As the tests do not check the family's other members for null, a set that enters through
// applySqrtDouble must provide the integer and complex roots too.
INSTANTIATE_FOR_EVERY_KERNEL_SET_WITH(DoubleIntegerSqrt, doubleIntegerSqrt.applySqrtDouble);
} // namespace doubleIntegerSqrtTest
