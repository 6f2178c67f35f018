// The magnitude clamps and replacements of complex int16, float and double
// pairs and the magnitudes of complex doubles, int16 pairs and split floats:
// edge cases, and every member over lengths 1..70 at every byte offset
// against its oracle (exact integers, long double, or for the estimate
// paths a model of the set's steps on _mm_rsqrt_ss with a bound against the
// exact value); the split float magnitude's Newton step as the set writes
// it, in every rounding mode.

#include "tests/kernels/support/GuardedBuffer.h"
#include "tests/kernels/support/KernelSets.h"

#include <gtest/gtest.h>
#include <xmmintrin.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace complex_threshold_test
{
using std::int16_t;
using std::int32_t;
using std::int64_t;

const float kNanF = std::numeric_limits<float>::quiet_NaN();
const double kNanD = std::numeric_limits<double>::quiet_NaN();
constexpr float kInfF = std::numeric_limits<float>::infinity();

// The oracles that follow a set's grouping need the address modulo 16, so they receive addresses
// as plain integers and never read through them.
std::uintptr_t addressOf(const void* p)
{
    return reinterpret_cast<std::uintptr_t>(p);
}

// Compares representations, not values: -0 and +0 differ, and a NaN equals a NaN with the same
// bits, which operator== could not express. The size test comes first so that memcmp never reads
// past the shorter array.
template <typename T>
bool sameBits(const std::vector<T>& a, const std::vector<T>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}

// Used in failure messages only. std::to_string prints six decimals, so parts such as 1e-20 show
// as 0.000000 and two arrays that differ in their last bits can print alike.
template <typename T>
std::string showPairs(const std::vector<T>& v)
{
    std::string s;
    for (std::size_t i = 0; i + 1 < v.size(); i += 2)
        s += "(" + std::to_string(static_cast<double>(v[i])) + ", " + std::to_string(static_cast<double>(v[i + 1])) +
             ") ";
    return s;
}

// A member on interleaved pairs: call(src, dst, pairs) (an in-place member
// works on dst) and the expected array for a source, from its oracle.
template <typename T>
struct PairMember
{
    std::string name;
    // When set, call ignores its src argument, so the runner has to place the input in dst
    // beforehand.
    bool inPlace;
    std::function<void(const T* src, T* dst, int n)> call;
    // Takes both addresses because some members group their pairs by alignment, and the bits of a
    // result can then depend on where the arrays lie. Oracles that work pair by pair ignore them.
    std::function<std::vector<T>(const std::vector<T>& src, std::uintptr_t srcAddress, std::uintptr_t dstAddress)>
        expected;
};

// Runs the member on src at srcOffset and dst at dstOffset (or dst as its
// source when shared) and returns the destination.
template <typename T>
std::vector<T> runMember(const PairMember<T>& member, const std::vector<T>& values, GuardedBuffer& src,
                         GuardedBuffer& dst, bool shared)
{
    // With shared set, the sweep passes one buffer as both src and dst, so the values are simply
    // written to it twice.
    src.assign(values);
    if (member.inPlace || shared)
        dst.assign(values);
    else
        dst.fill(0xA5);
    // The buffers hold interleaved parts while the members count pairs, hence the division by two.
    // Filling an out-of-place destination with 0xA5 beforehand makes an element the member skips
    // show up as a mismatch instead of as a leftover of the previous run.
    member.call(shared ? dst.as<const T>() : src.as<const T>(), dst.as<T>(), static_cast<int>(values.size() / 2));
    return dst.values<T>();
}

// Lengths 1..70, the destination at each byte offset 0..15 and the source
// at that offset and 4 and 8 bytes further, out-of-place members also with
// the source as the destination: every result the oracle's.
template <typename T>
void sweepPairs(const std::vector<PairMember<T>>& members, const std::function<std::vector<T>(int n)>& draw)
{
    // Stops at the first destination offset with a failure, since one fault would otherwise be
    // reported for thousands of combinations. HasFailure also sees failures from earlier in the
    // same test, so a later sweep then ends after its first offset.
    for (int n = 1; n <= 70; ++n)
    {
        // Drawn once per length, so every offset and member of that length sees the same input and
        // a difference between offsets comes from alignment alone.
        const std::vector<T> values = draw(n);
        const std::size_t bytes = values.size() * sizeof(T);
        for (std::size_t offset = 0; offset < 16; ++offset)
        {
            GuardedBuffer dst(bytes, offset);
            // The shifts vary the source's alignment relative to the destination: equal, 4 bytes
            // apart and 8 bytes apart, modulo 16. With the destination at 12 the source sits at
            // 12, 0 and 4.
            for (std::size_t shift : {0u, 4u, 8u})
            {
                GuardedBuffer src(bytes, (offset + shift) % 16);
                for (const PairMember<T>& member : members)
                {
                    // An in-place member reads its input from dst, so its oracle must be told the
                    // destination's address as the source address too. Passing src here would make
                    // the model pick the wrong head.
                    const std::uintptr_t srcAddress = addressOf(member.inPlace ? dst.data() : src.data());
                    const std::vector<T> got = runMember(member, values, src, dst, false);
                    const std::vector<T> want = member.expected(values, srcAddress, addressOf(dst.data()));
                    EXPECT_TRUE(sameBits(got, want))
                        << member.name << ", " << n << " pairs, destination at " << offset << ", source at "
                        << (offset + shift) % 16 << "\n  source " << showPairs(values) << "\n  got    "
                        << showPairs(got) << "\n  want   " << showPairs(want);
                    EXPECT_TRUE(sameBits(src.values<T>(), values)) << member.name << ": the source changed";
                }
                EXPECT_TRUE(src.guardsIntact());
            }
            for (const PairMember<T>& member : members)
            {
                if (member.inPlace)
                    continue;
                // Here a member reads and writes the same memory, so a kernel that stored a pair
                // before loading a later overlapping one would differ from the oracle, which works
                // on a separate copy.
                const std::vector<T> got = runMember(member, values, dst, dst, true);
                EXPECT_TRUE(sameBits(got, member.expected(values, addressOf(dst.data()), addressOf(dst.data()))))
                    << member.name << " with the source as destination, " << n << " pairs at " << offset;
            }
            EXPECT_TRUE(dst.guardsIntact()) << n << " pairs at " << offset;
            if (::testing::Test::HasFailure())
                return;
        }
    }
}

// The expected array of a member whose pairs follow one rule each.
template <typename T>
std::function<std::vector<T>(const std::vector<T>&, std::uintptr_t, std::uintptr_t)>
pairwise(const std::function<void(T& re, T& im)>& rule)
{
    // The rule is captured by copy because the returned function outlives the argument. Both
    // addresses are dropped: a member checked through this helper has to give the same bits at
    // every alignment.
    return [rule](const std::vector<T>& src, std::uintptr_t, std::uintptr_t) {
        std::vector<T> out = src;
        for (std::size_t i = 0; i + 1 < out.size(); i += 2)
            rule(out[i], out[i + 1]);
        return out;
    };
}

// --- complex int16 ---------------------------------------------------------

int64_t squareSum(int16_t re, int16_t im)
{
    // Widened before multiplying because the largest sum, for (-32768, -32768), is 2 * 2^30 =
    // 2^31, one more than int32 can hold.
    return int64_t{re} * re + int64_t{im} * im;
}

// The clamp with exact flags and the scaling in long double: each part
// |p| * sqrt(S / q) plus the mode's addend, rounded down, saturated.
void clampInt16Oracle(int16_t& re, int16_t& im, int16_t level, bool above)
{
    // The flag is decided in integers, so equality is exact: (3, 4) at level 5 has 25 against 25
    // and stays in both modes.
    const int64_t q = squareSum(re, im);
    const int64_t s = int64_t{level} * level;
    if (above ? !(q > s) : !(q < s))
        return;
    // Must precede the division below, which would divide by zero. From above q exceeds s, which
    // is at least 0, so q cannot be 0 there.
    if (!above && q == 0)
    {
        re = level;
        im = 0;
        return;
    }
    const long double factor = std::sqrt(static_cast<long double>(s) / static_cast<long double>(q));
    // From above the small addend lets a product that falls a hair short of an integer still floor
    // to it, and otherwise the part rounds toward zero. From below the addend is just under 1, so
    // the floor acts as rounding up: (1, 1) at level 5 gives 3.5355 + 0.99999... = 4.5355, hence
    // 4, while an exact 5 stays 5 and a 0 stays 0.
    const long double addend = above ? 1.25e-11L : 0.9999999999582077L;
    auto scale = [&](int16_t p) {
        // The scaling works on |p| and puts the sign back afterwards, so rounding is symmetric
        // around zero. The cap at 32767 comes before the conversion, which could not represent a
        // larger value, and also keeps the negation within int16.
        const long double t = std::min(std::floor(std::fabs(static_cast<long double>(p)) * factor + addend), 32767.0L);
        const auto magnitude = static_cast<int16_t>(t);
        return p < 0 ? static_cast<int16_t>(-magnitude) : magnitude;
    };
    re = scale(re);
    im = scale(im);
}

// Mixes special values (a quarter of the parts), the full int16 range (a quarter) and values
// within twice the level (half), so that pairs land on both sides of the level even when it is
// small.
std::vector<int16_t> drawInt16Pairs(std::mt19937& rng, int n, int16_t level)
{
    const std::vector<int16_t> specials = {0, 1, -1, -32768, 32767, level, static_cast<int16_t>(-level), 3, 4};
    std::uniform_int_distribution<int> kind(0, 3);
    std::uniform_int_distribution<std::size_t> pick(0, specials.size() - 1);
    std::vector<int16_t> v;
    for (int i = 0; i < 2 * n; ++i)
    {
        const int k = kind(rng);
        if (k == 0)
            v.push_back(specials[pick(rng)]);
        else if (k == 1)
            v.push_back(static_cast<int16_t>(std::uniform_int_distribution<int>(-32768, 32767)(rng)));
        else
        {
            // The minimum of 4 keeps small levels from giving a range too narrow to be useful:
            // level 0 still draws from -4 to 4. At level 30000 the range is -60000 to 60000, and
            // the cast keeps the low 16 bits, so 40000 becomes -25536.
            const int spread = std::max(2 * std::abs(int{level}), 4);
            v.push_back(static_cast<int16_t>(std::uniform_int_distribution<int>(-spread, spread)(rng)));
        }
    }
    return v;
}

// Builds the int16 members with the oracles they are held to for one level, mode and replacement
// pair. The lambdas capture by value, which copies the family and the value array, so the list
// stays usable after the arguments are gone.
std::vector<PairMember<int16_t>> int16Members(const ComplexThresholdFamily& f, int16_t level, int mode,
                                              const std::vector<int16_t>& value)
{
    // Any nonzero mode clamps from above here and in the double members, whereas the float members
    // treat only mode 1 as above.
    const bool above = mode != 0;
    const int64_t s = int64_t{level} * level;
    auto replace = [value](int16_t& re, int16_t& im) {
        re = value[0];
        im = value[1];
    };
    // Only the clamp depends on mode. The replacements take their direction from the function
    // called, so they run identically in both modes' sweeps.
    return {
        {"clampMagnitudeComplexInt16", false,
         [=](const int16_t* src, int16_t* dst, int n) { f.clampMagnitudeComplexInt16(level, src, dst, n, mode); },
         pairwise<int16_t>([=](int16_t& re, int16_t& im) { clampInt16Oracle(re, im, level, above); })},
        {"replaceMagnitudeBelowComplexInt16", false,
         [=](const int16_t* src, int16_t* dst, int n) {
             f.replaceMagnitudeBelowComplexInt16(src, dst, n, level, value.data());
         },
         pairwise<int16_t>([=](int16_t& re, int16_t& im) {
             // Strict comparison: a pair whose sum equals the squared level is kept by both
             // replacements, so below and above never both replace the same pair.
             if (squareSum(re, im) < s)
                 replace(re, im);
         })},
        {"replaceMagnitudeAboveComplexInt16", false,
         [=](const int16_t* src, int16_t* dst, int n) {
             f.replaceMagnitudeAboveComplexInt16(src, dst, n, level, value.data());
         },
         pairwise<int16_t>([=](int16_t& re, int16_t& im) {
             if (squareSum(re, im) > s)
                 replace(re, im);
         })},
    };
}

// --- complex double --------------------------------------------------------

// The clamp with the factor in long double; the kernel's double steps land
// within a few ulps of it.
// From below a NaN sum is flagged (not S <= q) with nanFlaggedBelow, and the
// pair becomes NaNs, else it stays (q < S).
void clampDoubleExact(long double& re, long double& im, long double level, bool above, bool nanFlaggedBelow = false)
{
    // In long double the squares of doubles neither overflow nor underflow on x86's extended
    // format, so a pair such as (1e200, 1e200) gets a finite sum here although its double sum is
    // infinite.
    const long double q = re * re + im * im;
    const long double s = level * level;
    // From above a NaN sum makes s < q false, so the pair stays whatever the flag says. From below
    // the two forms agree on every ordered sum and part only on NaN.
    const bool flagged = above ? s < q : nanFlaggedBelow ? !(s <= q) : q < s;
    if (!flagged)
        return;
    // Only the real part is set and the imaginary part keeps its zero, sign included. A set that
    // writes +0 there still matches, because the caller compares by value and -0 equals +0.
    if (!above && q == 0)
    {
        re = level;
        return;
    }
    // An infinite sum gives a factor of 0, so a finite part becomes 0 and an infinite part becomes
    // inf * 0, a NaN. The caller accepts a NaN where this oracle has one.
    const long double factor = std::sqrt(s / q);
    re *= factor;
    im *= factor;
}

// Double pairs: each pair's result is the kernel's own on that pair alone
// (so the path never matters), and that result lies within 4 ulps of the
// long double clamp.
std::vector<PairMember<double>> doubleMembers(const ComplexThresholdFamily& f, double level, int mode,
                                              const std::vector<double>& value)
{
    const bool above = mode != 0;
    const bool nanFlaggedBelow = f.nanSumFlaggedBelow;
    // Splits the check in two. The returned array holds the kernel's own one-pair results, which
    // the sweep compares bit for bit with the longer runs, and inside the loop each of those
    // results is compared with the long double clamp. Neither alone would show both that the path
    // does not matter and that the values are right.
    auto alone = [=](const std::vector<double>& src, std::uintptr_t, std::uintptr_t) {
        std::vector<double> out = src;
        for (std::size_t i = 0; i + 1 < src.size(); i += 2)
        {
            // Aligned and passed as both source and destination, so every reference result comes
            // from the same path through the kernel, whatever the alignment of the array under
            // test.
            alignas(16) double pair[2] = {src[i], src[i + 1]};
            f.clampMagnitudeComplexDouble(&level, pair, pair, 1, mode);
            out[i] = pair[0];
            out[i + 1] = pair[1];
            long double re = src[i];
            long double im = src[i + 1];
            clampDoubleExact(re, im, level, above, nanFlaggedBelow);
            // Checks both parts of the pair with the same bound, relative to the exact value of
            // that part.
            for (const auto& [got, exact] : {std::pair{pair[0], re}, std::pair{pair[1], im}})
            {
                // Equality has to be tested first: two equal infinities subtract to NaN, which
                // would fail the bound, and an exact value of 0 makes the bound itself 0. NaNs
                // match by kind, not by payload.
                if (static_cast<long double>(got) == exact || (std::isnan(got) && std::isnan(exact)))
                    continue;
                EXPECT_LE(std::fabs(static_cast<long double>(got) - exact),
                          4 * std::numeric_limits<double>::epsilon() * std::fabs(exact))
                    << "(" << src[i] << ", " << src[i + 1] << ") clamped at " << level;
            }
        }
        return out;
    };
    // Kept in double, unlike the clamp's oracle, because the replacement decision is compared
    // exactly and has to see the same rounding, overflow and underflow as the kernel's sum.
    const double s = level * level;
    auto replaceWhen = [value](bool replace, double& re, double& im) {
        if (replace)
        {
            re = value[0];
            im = value[1];
        }
    };
    // A NaN sum is not less than s, so it stays here, while the negated comparison of the rule for
    // above replaces it. Writing that one as s < sum would change the NaN case.
    auto below = pairwise<double>([=](double& re, double& im) { replaceWhen(re * re + im * im < s, re, im); });
    auto aboveRule = pairwise<double>([=](double& re, double& im) { replaceWhen(!(re * re + im * im <= s), re, im); });
    return {
        {"clampMagnitudeComplexDouble", false,
         [=](const double* src, double* dst, int n) { f.clampMagnitudeComplexDouble(&level, src, dst, n, mode); },
         alone},
        {"replaceMagnitudeBelowComplexDouble", false,
         [=](const double* src, double* dst, int n) {
             f.replaceMagnitudeBelowComplexDouble(src, dst, n, &level, value.data());
         },
         below},
        {"replaceMagnitudeAboveComplexDouble", false,
         [=](const double* src, double* dst, int n) {
             f.replaceMagnitudeAboveComplexDouble(src, dst, n, &level, value.data());
         },
         aboveRule},
        {"replaceMagnitudeBelowInPlaceComplexDouble", true,
         [=](const double*, double* dst, int n) {
             f.replaceMagnitudeBelowInPlaceComplexDouble(dst, n, &level, value.data());
         },
         below},
        {"replaceMagnitudeAboveInPlaceComplexDouble", true,
         [=](const double*, double* dst, int n) {
             f.replaceMagnitudeAboveInPlaceComplexDouble(dst, n, &level, value.data());
         },
         aboveRule},
    };
}

// About one part in six is a special value and the rest are uniform within twice the level, so the
// magnitudes fall on both sides of it. NaN, infinity and -0 thus turn up at arbitrary lanes of a
// block. The level must be positive, as it sets the bounds of the distribution.
template <typename T>
std::vector<T> drawFloatingPairs(std::mt19937& rng, int n, T level)
{
    const std::vector<T> specials = {
        T(0), -T(0), level, std::numeric_limits<T>::quiet_NaN(), std::numeric_limits<T>::infinity(), T(3), T(4)};
    std::uniform_int_distribution<int> kind(0, 5);
    std::uniform_int_distribution<std::size_t> pick(0, specials.size() - 1);
    std::uniform_real_distribution<double> spread(-2.0 * static_cast<double>(level), 2.0 * static_cast<double>(level));
    std::vector<T> v;
    for (int i = 0; i < 2 * n; ++i)
        v.push_back(kind(rng) == 0 ? specials[pick(rng)] : static_cast<T>(spread(rng)));
    return v;
}

// --- complex float ---------------------------------------------------------

float rsqrtEstimate(float x)
{
    // The estimate's bits differ between processor makers, so stored expectations would hold on
    // one kind of machine only. Running the instruction itself gives the model the same starting
    // value as the kernel on the same machine.
    return _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(x)));
}

// The set's float clamp of one block of four pairs (re, im interleaved),
// written out lane by lane; false when no pair is flagged. From below a
// zero pair gets the level added to its real part and the unflagged factor,
// or with zeroPairExact becomes (level, +0) after the scaling; from below a
// NaN sum is flagged with nanFlaggedBelow.
bool clampBlockModel(float* pairs, float level, bool above, bool zeroPairExact, bool nanFlaggedBelow)
{
    // Everything here stays in float and in the written order of operations, since the result is
    // compared bit for bit and regrouping a product could change its last bit.
    const float s = level * level;
    float q[4];
    bool flags[4];
    bool any = false;
    for (int k = 0; k < 4; ++k)
    {
        q[k] = pairs[2 * k] * pairs[2 * k] + pairs[2 * k + 1] * pairs[2 * k + 1];
        flags[k] = above ? s < q[k] : nanFlaggedBelow ? !(s <= q[k]) : q[k] < s;
        any = any || flags[k];
    }
    // Leaving before any scaling matters: the unflagged factor is only close to 1, so a block with
    // no flagged pair has to keep its exact bits.
    if (!any)
        return false;
    bool zeros[4] = {false, false, false, false};
    // Zero sums are taken off the flags because an estimate of 1/sqrt(0) is infinite. They then
    // share the unflagged factor, near 1, so a real part raised to the level stays near it. The
    // test is on the sum, so parts whose squares underflow to 0 count as zero pairs as well.
    if (!above)
        for (int k = 0; k < 4; ++k)
            if (q[k] == 0.0f)
            {
                if (!zeroPairExact)
                    pairs[2 * k] += level;
                zeros[k] = true;
                flags[k] = false;
            }
    // Unflagged lanes contribute s instead of their own sum, so an unflagged NaN or infinity does
    // not force the exact path. A flagged one does, and so does a squared level that is itself
    // zero, subnormal or infinite.
    bool ordinary = true;
    float sums[4];
    for (int k = 0; k < 4; ++k)
    {
        sums[k] = flags[k] ? q[k] : s;
        ordinary = ordinary && sums[k] >= std::numeric_limits<float>::min() && sums[k] < kInfF;
    }
    for (int k = 0; k < 4; ++k)
    {
        // The decision holds for the block as a whole: one unsuitable sum sends all four pairs to
        // the exact branch, where unflagged pairs stay untouched instead of being multiplied by a
        // factor near 1.
        if (ordinary)
        {
            const float r = rsqrtEstimate(sums[k]);
            // One Newton step on r, an approximation of 1/sqrt(sum), combined with the level. For
            // level 1.5 and sum 9, r is about 1/3 and the factor 0.75 * 1/3 * (3 - 1) = 0.5, which
            // is 1.5 / 3. For an unflagged lane the sum is s and the same expression comes to
            // about 1.
            const float factor = ((0.5f * level) * r) * (3.0f - (sums[k] * r) * r);
            pairs[2 * k] *= factor;
            pairs[2 * k + 1] *= factor;
        }
        else if (flags[k])
        {
            // Widened to double so that the sum is neither infinite nor subnormal for finite float
            // parts: 3e19 and 4e19 overflow a float sum but give 2.5e39 here.
            const double re = pairs[2 * k];
            const double im = pairs[2 * k + 1];
            const double factor = std::sqrt(double{level} * level / (re * re + im * im));
            pairs[2 * k] = static_cast<float>(re * factor);
            pairs[2 * k + 1] = static_cast<float>(im * factor);
        }
        // Has to follow the scaling, which would otherwise multiply the level by the approximate
        // factor and lose its exact bits.
        if (zeroPairExact && zeros[k])
        {
            pairs[2 * k] = level;
            pairs[2 * k + 1] = 0.0f;
        }
    }
    return true;
}

// The clamp over an array, grouped as the set groups: one head pair when
// the source sits at 8 mod 16 (or has bit 3 of its address set), blocks of
// four, then two and one pairs as blocks of repeats; or single pairs up to
// the destination's 16-byte boundary, blocks of four, then single pairs.
std::vector<float> clampFloatModel(const std::vector<float>& src, std::uintptr_t srcAddress, std::uintptr_t dstAddress,
                                   float level, bool above, ComplexFloatClampGroups groups, bool zeroPairExact,
                                   bool nanFlaggedBelow)
{
    // Starts as a copy of the source, so a block without a flagged pair needs no write.
    std::vector<float> out = src;
    const std::size_t n = src.size() / 2;
    // Models a short group as a full block by repeating its pairs: one pair fills all four lanes,
    // two pairs fill them as 0, 1, 0, 1. Repeats cannot introduce a flag or an unsuitable sum of
    // their own, so only the pairs in the group influence each other. Only the first count pairs
    // are copied back.
    auto block = [&](std::size_t first, std::size_t count) {
        float pairs[8];
        for (std::size_t k = 0; k < 4; ++k)
        {
            pairs[2 * k] = src[2 * (first + k % count)];
            pairs[2 * k + 1] = src[2 * (first + k % count) + 1];
        }
        if (clampBlockModel(pairs, level, above, zeroPairExact, nanFlaggedBelow))
            std::copy(pairs, pairs + 2 * count, out.begin() + static_cast<std::ptrdiff_t>(2 * first));
    };
    std::size_t i = 0;
    if (groups == ComplexFloatClampGroups::afterDestinationHead)
    {
        // A pair is 8 bytes, so each step toggles bit 3 and the loop runs at most once. With the
        // destination at 12 one pair is done alone, and at 4 none is, although neither address is
        // then a multiple of 16.
        for (; i < n && ((dstAddress + 8 * i) & 8) != 0; ++i)
            block(i, 1);
        for (; n - i >= 4; i += 4)
            block(i, 4);
        // The up to three pairs left go one by one, so a flagged pair among them does not rescale
        // its neighbours as it would in a group of two.
        for (; i < n; ++i)
            block(i, 1);
        return out;
    }
    // The two rules differ only for sources at 9 to 15 modulo 16: testing bit 3 takes a head pair
    // there, while requiring exactly 8 does not.
    const bool head =
        groups == ComplexFloatClampGroups::afterSourceBit3Head ? (srcAddress & 8) != 0 : (srcAddress & 15) == 8;
    // Reads the first pair without checking n, so the model expects at least one pair, which the
    // sweep's lengths provide.
    if (head)
        block(i++, 1);
    for (; n - i >= 4; i += 4)
        block(i, 4);
    // At most three pairs remain. Three are handled as two and then one, so a flagged first pair
    // moves the second slightly but not the third.
    if (n - i >= 2)
    {
        block(i, 2);
        i += 2;
    }
    if (n > i)
        block(i, 1);
    return out;
}

std::vector<PairMember<float>> floatMembers(const ComplexThresholdFamily& f, float level, int mode,
                                            const std::vector<float>& value)
{
    // For the float clamps mode 2 counts as below, unlike in the integer and double members.
    const bool above = mode == 1;
    const float s = level * level;
    // The set's description selects which grouping, zero pair and NaN behaviour the model follows,
    // so one test body serves sets whose results differ in bits.
    const ComplexFloatClampGroups groups = f.floatClampGroups;
    const bool zeroPairExact = !f.zeroPairKeepsImaginary;
    const bool nanFlaggedBelow = f.nanSumFlaggedBelow;
    auto replaceWhen = [value](bool replace, float& re, float& im) {
        if (replace)
        {
            re = value[0];
            im = value[1];
        }
    };
    // Both float clamps share one model. The in-place member needs no special case because the
    // sweep hands it the destination's address as the source address.
    return {
        {"clampMagnitudeComplexFloat", false,
         [=](const float* src, float* dst, int n) { f.clampMagnitudeComplexFloat(&level, src, dst, n, mode); },
         [=](const std::vector<float>& src, std::uintptr_t srcAddress, std::uintptr_t dstAddress) {
             return clampFloatModel(src, srcAddress, dstAddress, level, above, groups, zeroPairExact, nanFlaggedBelow);
         }},
        {"clampMagnitudeInPlaceComplexFloat", true,
         [=](const float*, float* dst, int n) { f.clampMagnitudeInPlaceComplexFloat(&level, dst, n, mode); },
         [=](const std::vector<float>& src, std::uintptr_t srcAddress, std::uintptr_t dstAddress) {
             return clampFloatModel(src, srcAddress, dstAddress, level, above, groups, zeroPairExact, nanFlaggedBelow);
         }},
        {"replaceMagnitudeBelowComplexFloat", false,
         [=](const float* src, float* dst, int n) {
             f.replaceMagnitudeBelowComplexFloat(src, dst, n, &level, value.data());
         },
         pairwise<float>([=](float& re, float& im) { replaceWhen(re * re + im * im < s, re, im); })},
        {"replaceMagnitudeAboveComplexFloat", false,
         [=](const float* src, float* dst, int n) {
             f.replaceMagnitudeAboveComplexFloat(src, dst, n, &level, value.data());
         },
         pairwise<float>([=](float& re, float& im) { replaceWhen(!(re * re + im * im <= s), re, im); })},
    };
}

class ComplexThresholds : public KernelSetTest
{
protected:
    const ComplexThresholdFamily& family() const { return set().complexThreshold; }
};

// One call of an out-of-place pair kernel on a few pairs, at a destination
// and source 4 mod 16 (so the first pair goes through the head).
template <typename T>
std::vector<T> onPairs(const std::function<void(const T*, T*, int)>& call, const std::vector<T>& pairs)
{
    GuardedBuffer src(pairs.size() * sizeof(T), 4);
    GuardedBuffer dst(pairs.size() * sizeof(T), 4);
    src.assign(pairs);
    call(src.as<const T>(), dst.as<T>(), static_cast<int>(pairs.size() / 2));
    EXPECT_TRUE(dst.guardsIntact());
    return dst.values<T>();
}

TEST_P(ComplexThresholds, Int16ClampsAndReplacementsOfTheEdgeCases)
{
    const auto& f = family();
    auto clamp = [&](int16_t level, int mode) {
        return [&f, level, mode](const int16_t* s, int16_t* d, int n) {
            f.clampMagnitudeComplexInt16(level, s, d, n, mode);
        };
    };
    using V = std::vector<int16_t>;
    // (6, 8) has sum 100 against 25, hence factor 0.5 and (3, 4). (-32768, -32768) scales to 3.54
    // per part, rounded toward zero to -3. (3, 4) lies on the level and stays.
    EXPECT_EQ(onPairs<int16_t>(clamp(5, 1), {3, 4, 6, 8, -6, 8, -32768, -32768, 0, 0}),
              (V{3, 4, 3, 4, -3, 4, -3, -3, 0, 0}));
    // From below the parts round away from zero: (1, 1) scales to 3.54 and becomes 4, while (0, 1)
    // reaches exactly 5. The zero pair has no direction and becomes (5, 0).
    EXPECT_EQ(onPairs<int16_t>(clamp(5, 0), {0, 0, 0, 1, 1, 1, 3, 4, -32768, -32768}),
              (V{5, 0, 0, 5, 4, 4, 3, 4, -32768, -32768}));
    // Below level 10 a pair of magnitude 1 is scaled up to it.
    EXPECT_EQ(onPairs<int16_t>(clamp(10, 0), {1, 0, 0, 0, 0, -1, 6, 8}), (V{10, 0, 10, 0, 0, -10, 6, 8}));
    // Below level 0 nothing is smaller, (-32768, -32768) included: its sum
    // 2^31 must not wrap into a negative difference.
    EXPECT_EQ(onPairs<int16_t>(clamp(0, 0), {-32768, -32768, 0, 0, 1, -1}), (V{-32768, -32768, 0, 0, 1, -1}));
    const V value = {7, -9};
    auto replace = [&](bool above, int16_t level) {
        return [&f, above, level, value](const int16_t* s, int16_t* d, int n) {
            if (above)
                f.replaceMagnitudeAboveComplexInt16(s, d, n, level, value.data());
            else
                f.replaceMagnitudeBelowComplexInt16(s, d, n, level, value.data());
        };
    };
    // At level 0 only the zero pair is not above, and a single unit in either part is enough to be
    // replaced.
    EXPECT_EQ(onPairs<int16_t>(replace(true, 0), {0, 0, 0, 1, -1, 0, -32768, -32768}), (V{0, 0, 7, -9, 7, -9, 7, -9}));
    // The sum 2^31 exceeds the square of every level, the largest being (-32768)^2 = 2^30, so this
    // pair is replaced from above and kept from below at each one. A sum wrapped to a negative
    // int32 would reverse both results.
    for (int16_t level : {int16_t{0}, int16_t{5}, int16_t{32767}, int16_t{-32768}})
    {
        EXPECT_EQ(onPairs<int16_t>(replace(true, level), {-32768, -32768}), (V{7, -9})) << "level " << level;
        EXPECT_EQ(onPairs<int16_t>(replace(false, level), {-32768, -32768}), (V{-32768, -32768})) << "level " << level;
    }
    // (3, 3) has 18 against 25 and is replaced, while (3, 4) and (5, 0) equal the level and stay.
    EXPECT_EQ(onPairs<int16_t>(replace(false, 5), {3, 4, 3, 3, 0, 0, 5, 0}), (V{3, 4, 7, -9, 7, -9, 5, 0}));
}

TEST_P(ComplexThresholds, DoubleClampsAndReplacementsOfTheEdgeCases)
{
    const auto& f = family();
    const double one = 1.0;
    const double two = 2.0;
    using V = std::vector<double>;
    const V clamped = onPairs<double>(
        [&](const double* s, double* d, int n) { f.clampMagnitudeComplexDouble(&one, s, d, n, 1); }, {3, 4, kNanD, 1});
    // Doubles between 0.5 and 1 are 1.1e-16 apart, so the bound allows two steps either way.
    EXPECT_NEAR(clamped[0], 0.6, 2.3e-16);
    EXPECT_NEAR(clamped[1], 0.8, 2.3e-16);
    EXPECT_TRUE(std::isnan(clamped[2])) << "a NaN sum is never flagged";
    EXPECT_EQ(clamped[3], 1.0);
    // Zero sums from below: (0, -0), and (1e-200, -1e-200) whose squares
    // underflow, keep their imaginary parts or become (2, +0), as the set
    // does.
    const V raised =
        onPairs<double>([&](const double* s, double* d, int n) { f.clampMagnitudeComplexDouble(&two, s, d, n, 0); },
                        {0.0, 0.0, 0.0, -0.0, kNanD, 1.0, 3.0, 4.0, 1e-200, -1e-200});
    const V zeroPairs = f.zeroPairKeepsImaginary ? V{2.0, 0.0, 2.0, -0.0} : V{2.0, 0.0, 2.0, 0.0};
    // Compared by bits because the sets differ only in the sign of a zero here, which a comparison
    // by value would not notice.
    EXPECT_TRUE(sameBits(V(raised.begin(), raised.begin() + 4), zeroPairs));
    EXPECT_TRUE(std::isnan(raised[4]));
    if (f.nanSumFlaggedBelow)
        EXPECT_TRUE(std::isnan(raised[5])) << "a NaN sum flagged from below takes a NaN factor";
    else
        EXPECT_EQ(raised[5], 1.0) << "a NaN sum is not flagged from below";
    // Magnitude 5 is not below 2, so the pair has to keep its exact value although others around
    // it are scaled.
    EXPECT_EQ(raised[6], 3.0);
    EXPECT_EQ(raised[7], 4.0);
    EXPECT_TRUE(
        sameBits(V(raised.begin() + 8, raised.end()), f.zeroPairKeepsImaginary ? V{2.0, -1e-200} : V{2.0, 0.0}));

    const V value = {-1.5, 2.5};
    // Wraps both kinds of member in the same out-of-place signature: the in-place one first copies
    // the source to the destination and then works there. The level is held as a pointer, so the
    // variable it points to has to outlive the returned lambda.
    auto replace = [&](bool above, const double* level, bool inPlace) {
        return [&f, above, level, value, inPlace](const double* s, double* d, int n) {
            if (inPlace)
            {
                std::memcpy(d, s, 2 * sizeof(double) * static_cast<std::size_t>(n));
                (above ? f.replaceMagnitudeAboveInPlaceComplexDouble
                       : f.replaceMagnitudeBelowInPlaceComplexDouble)(d, n, level, value.data());
            }
            else
            {
                (above ? f.replaceMagnitudeAboveComplexDouble : f.replaceMagnitudeBelowComplexDouble)(s, d, n, level,
                                                                                                      value.data());
            }
        };
    };
    const double zero = 0.0;
    for (bool inPlace : {false, true})
    {
        SCOPED_TRACE(inPlace ? "in place" : "out of place");
        EXPECT_TRUE(
            sameBits(onPairs<double>(replace(false, &two, inPlace), {1.0, 0.0, 3.0, 0.0}), V{-1.5, 2.5, 3.0, 0.0}));
        const V nanBelow = onPairs<double>(replace(false, &two, inPlace), {kNanD, 0.0});
        EXPECT_TRUE(std::isnan(nanBelow[0])) << "below leaves a NaN sum";
        EXPECT_TRUE(
            sameBits(onPairs<double>(replace(true, &two, inPlace), {kNanD, 0.0, 0.0, 2.0}), V{-1.5, 2.5, 0.0, 2.0}));
        EXPECT_TRUE(sameBits(onPairs<double>(replace(true, &zero, inPlace), {0.0, -0.0, 0.0, 1e-300}),
                             V{0.0, -0.0, 0.0, 1e-300}))
            << "1e-300 squared is 0";
        // Counterpart of the pair before: 1e-100 squared is 1e-200, still above 0 in double, so
        // this one is replaced.
        EXPECT_TRUE(sameBits(onPairs<double>(replace(true, &zero, inPlace), {0.0, 1e-100}), V{-1.5, 2.5}));
        // Nothing is smaller than a squared level of 0, not even a zero sum, since the comparison
        // is strict.
        EXPECT_TRUE(sameBits(onPairs<double>(replace(false, &zero, inPlace), {0.0, 0.0}), V{0.0, 0.0}));
    }
}

TEST_P(ComplexThresholds, FloatClampsOfTheEdgeCases)
{
    const auto& f = family();
    const float one = 1.0f;
    // Room for the estimate after one Newton step, used as an absolute bound on values near 1.
    const float eps = 0x1p-20f;
    for (bool inPlace : {false, true})
    {
        SCOPED_TRACE(inPlace ? "in place" : "out of place");
        auto clamp = [&](int mode) {
            return [&f, &one, mode, inPlace](const float* s, float* d, int n) {
                if (inPlace)
                {
                    std::memcpy(d, s, 2 * sizeof(float) * static_cast<std::size_t>(n));
                    f.clampMagnitudeInPlaceComplexFloat(&one, d, n, mode);
                }
                else
                {
                    f.clampMagnitudeComplexFloat(&one, s, d, n, mode);
                }
            };
        };
        // Below level 1: (0, 0) becomes (1, 0); the block's other pairs move
        // by a factor within about 2^-21 of 1.
        const std::vector<float> below = onPairs<float>(clamp(0), {0.0f, 0.0f, 3.0f, 4.0f, -2.0f, 1.0f, 0.5f, 7.0f});
        EXPECT_NEAR(below[0], 1.0f, eps);
        EXPECT_EQ(below[1], 0.0f);
        const float others[] = {3.0f, 4.0f, -2.0f, 1.0f, 0.5f, 7.0f};
        // Compared as ratios, so that one relative bound serves parts from 0.5 to 7. The pairs
        // themselves are not flagged: they move only because the zero pair in their block is.
        for (int k = 0; k < 6; ++k)
            EXPECT_NEAR(below[static_cast<std::size_t>(k) + 2] / others[k], 1.0f, 0x1p-21f * 1.5f);
        // Above level 1 with mode 2: below, so (3, 4) stays exactly (no
        // pair of its block is flagged).
        EXPECT_EQ(onPairs<float>(clamp(2), {3.0f, 4.0f, 1.0f, 1.0f}), (std::vector<float>{3.0f, 4.0f, 1.0f, 1.0f}));
        // Sums the estimate cannot serve: an infinite one (finite parts
        // overflowing float), a subnormal one; the clamp is exact, the
        // unflagged pairs untouched. A NaN sum is never flagged.
        const std::vector<float> huge = onPairs<float>(clamp(1), {3e19f, 4e19f, 0.5f, 0.5f, kNanF, 0.0f, 0.0f, 0.0f});
        // 3e19 squared is 9e38, beyond the largest float of about 3.4e38, so the sum is infinite
        // and the block takes the exact path. The bound is therefore tighter than for the
        // estimate, and the (0.5, 0.5) pair can be compared exactly.
        EXPECT_NEAR(huge[0], 0.6f, 1e-7f);
        EXPECT_NEAR(huge[1], 0.8f, 1e-7f);
        EXPECT_EQ(huge[2], 0.5f);
        EXPECT_EQ(huge[3], 0.5f);
        EXPECT_TRUE(std::isnan(huge[4]));
        EXPECT_EQ(huge[6], 0.0f);
        // Three pairs, whatever the set's groups: a subnormal sum.
        const std::vector<float> tiny = onPairs<float>(clamp(0), {3e-21f, 4e-21f, 0.0f, 3.0f, 2.0f, 0.0f});
        // The sum, 2.5e-41, is below the smallest normal float of about 1.2e-38 but not 0, so the
        // pair is scaled by exact roots and not treated as a zero pair.
        EXPECT_NEAR(tiny[0], 0.6f, 1e-7f);
        EXPECT_NEAR(tiny[1], 0.8f, 1e-7f);
        EXPECT_EQ(tiny[2], 0.0f);
        EXPECT_EQ(tiny[3], 3.0f);
        EXPECT_EQ(tiny[4], 2.0f);
        for (int mode : {0, 1})
        {
            // Only the NaN parts are checked, since whether the other part stays or turns into NaN
            // from below depends on the set.
            const std::vector<float> nan = onPairs<float>(clamp(mode), {kNanF, 1.0f, 1.0f, kNanF});
            EXPECT_TRUE(std::isnan(nan[0]) && std::isnan(nan[3])) << "mode " << mode;
        }
    }
    // A level of 0 above: flagged pairs go to 0, zero pairs stay zeros.
    const float zero = 0.0f;
    // A squared level of 0 is a sum the estimate cannot serve, so the block takes the exact path,
    // where the factor for (3, 4) is sqrt(0 / 25) = 0. The comparison is by value and does not
    // tell -0 from +0.
    const std::vector<float> zeroed =
        onPairs<float>([&](const float* s, float* d, int n) { f.clampMagnitudeComplexFloat(&zero, s, d, n, 1); },
                       {0.0f, 0.0f, 3.0f, 4.0f, 0.0f, -0.0f});
    EXPECT_EQ(zeroed, (std::vector<float>{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, -0.0f}));
    // Replacements: a NaN part becomes the value above, stays below.
    const std::vector<float> value = {9.0f, -9.0f};
    const std::vector<float> above = onPairs<float>(
        [&](const float* s, float* d, int n) { f.replaceMagnitudeAboveComplexFloat(s, d, n, &one, value.data()); },
        {kNanF, 0.0f, 0.5f, 0.5f, 1.0f, 0.0f});
    // The pair (1, 0) lies exactly on the level and so appears unchanged in the results from above
    // and from below.
    EXPECT_EQ(std::vector<float>(above.begin(), above.begin() + 2), value);
    EXPECT_EQ(std::vector<float>(above.begin() + 2, above.end()), (std::vector<float>{0.5f, 0.5f, 1.0f, 0.0f}));
    const std::vector<float> below = onPairs<float>(
        [&](const float* s, float* d, int n) { f.replaceMagnitudeBelowComplexFloat(s, d, n, &one, value.data()); },
        {kNanF, 0.0f, 0.5f, 0.5f, 1.0f, 0.0f});
    EXPECT_TRUE(std::isnan(below[0]));
    EXPECT_EQ(std::vector<float>(below.begin() + 2, below.end()), (std::vector<float>{9.0f, -9.0f, 1.0f, 0.0f}));
}

TEST_P(ComplexThresholds, EveryPairMemberFollowsItsOracleAtEveryOffset)
{
    // Fixed seeds make a failure repeatable. The generator is shared by reference between the
    // sweeps, so each draws new values, and reordering the sweeps changes the input of all later
    // ones.
    std::mt19937 rng(1214);
    // The levels cover a small one, where rounding to whole numbers dominates, a middle one, and
    // one near the top of int16.
    for (int16_t level : {int16_t{5}, int16_t{1000}, int16_t{30000}})
        for (int mode : {1, 0})
            sweepPairs<int16_t>(int16Members(family(), level, mode, {-7, 11}),
                                [&](int n) { return drawInt16Pairs(rng, n, level); });
    for (int mode : {1, 0})
    {
        sweepPairs<double>(doubleMembers(family(), 1.5, mode, {-0.25, 8.0}),
                           [&](int n) { return drawFloatingPairs<double>(rng, n, 1.5); });
        sweepPairs<float>(floatMembers(family(), 1.5f, mode, {-0.25f, 8.0f}),
                          [&](int n) { return drawFloatingPairs<float>(rng, n, 1.5f); });
    }
}

// The float clamps' results against the exact clamp: flagged pairs within
// 2^-20 of the level, the others within 2^-20 of themselves.
TEST_P(ComplexThresholds, FloatClampsStayNearTheExactClamp)
{
    std::mt19937 rng(77);
    const float level = 1.5f;
    for (int mode : {1, 0})
    {
        // 257 pairs are 64 blocks of four and one more, so both whole blocks and a leftover are
        // compared.
        const std::vector<float> src = drawFloatingPairs<float>(rng, 257, level);
        std::vector<float> dst(src.size());
        family().clampMagnitudeComplexFloat(&level, src.data(), dst.data(), 257, mode);
        for (std::size_t i = 0; i < src.size(); i += 2)
        {
            long double re = src[i];
            long double im = src[i + 1];
            // Infinite parts scaled by 0 give NaN and a NaN has no distance to anything, so these
            // pairs are left to the bit-exact sweep.
            if (std::isnan(static_cast<double>(re * re + im * im)) || std::isinf(src[i]) || std::isinf(src[i + 1]))
                continue;
            // The default for NaN sums from below is enough, as pairs with such sums were skipped
            // above.
            clampDoubleExact(re, im, level, mode == 1);
            EXPECT_NEAR(dst[i], static_cast<double>(re), 0x1p-20 * level) << "pair " << i / 2;
            EXPECT_NEAR(dst[i + 1], static_cast<double>(im), 0x1p-20 * level) << "pair " << i / 2;
        }
    }
}

// The members that skip what stays, on an array whose first page is
// read-only and holds only pairs that stay.
template <typename T>
void expectUnchangedPrefixUnwritten(const std::function<void(T*, int)>& call, const std::vector<T>& unchanged,
                                    const std::vector<T>& tail, const std::string& name)
{
    // A write to the protected page, even of the value already there, ends the process with a
    // fault, so returning from the call is the actual check. The prefix and the tail each have to
    // fit within one page.
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    void* mapping = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapping, MAP_FAILED);
    auto* bytes = static_cast<unsigned char*>(mapping);
    // Puts the end of the prefix exactly on the page boundary. With 4096-byte pages and five int16
    // pairs, 20 bytes, the array starts at 4076 and its sixth pair is the first writable one.
    const std::size_t first = page - unchanged.size() * sizeof(T);
    std::memcpy(bytes + first, unchanged.data(), unchanged.size() * sizeof(T));
    std::memcpy(bytes + page, tail.data(), tail.size() * sizeof(T));
    // The protection has to come after the copies, which write to this page themselves.
    ASSERT_EQ(mprotect(mapping, page, PROT_READ), 0);
    call(reinterpret_cast<T*>(bytes + first), static_cast<int>((unchanged.size() + tail.size()) / 2));
    std::vector<T> after(tail.size());
    std::memcpy(after.data(), bytes + page, tail.size() * sizeof(T));
    // Guards against passing for the wrong reason: a member that wrote nothing at all would also
    // survive the read-only page.
    EXPECT_NE(std::memcmp(after.data(), tail.data(), tail.size() * sizeof(T)), 0) << name << " changed nothing";
    munmap(mapping, 2 * page);
}

TEST_P(ComplexThresholds, SkippingMembersLeaveUnchangedPairsUnwritten)
{
    const auto& f = family();
    const int16_t level16 = 5;
    const double level = 2.0;
    const float levelF = 2.0f;
    const std::vector<double> value = {9.0, 9.0};
    // The counts let the boundary fall after a single pair, two pairs, a whole block, a block and
    // one, and several blocks.
    for (std::size_t pairs : {1u, 2u, 4u, 5u, 12u})
    {
        SCOPED_TRACE(std::to_string(pairs) + " pairs that stay");
        // (1, 1) has sum 2 against 25 and stays, while (30, 40) behind the boundary has to be
        // clamped.
        expectUnchangedPrefixUnwritten<int16_t>(
            [&](int16_t* p, int n) { f.clampMagnitudeComplexInt16(level16, p, p, n, 1); },
            std::vector<int16_t>(2 * pairs, 1), {30, 40, 1, 1, -60, 80, 2, 2, 9, 9}, "clampMagnitudeComplexInt16");
        expectUnchangedPrefixUnwritten<double>(
            [&](double* p, int n) { f.clampMagnitudeComplexDouble(&level, p, p, n, 0); },
            std::vector<double>(2 * pairs, 3.0), {0.1, 0.2, 3.0, 3.0, 0.0, 0.0}, "clampMagnitudeComplexDouble");
        // The prefix is rounded up to whole blocks of four (1 becomes 4, 5 becomes 8), because a
        // flagged pair makes the clamp rewrite its whole block, and a block across the boundary
        // would touch the protected page. Whole blocks are 32 bytes each, so the array also starts
        // on a 16-byte boundary and needs no head pair that would shift the blocks.
        expectUnchangedPrefixUnwritten<float>(
            [&](float* p, int n) { f.clampMagnitudeInPlaceComplexFloat(&levelF, p, n, 1); },
            std::vector<float>(2 * ((pairs + 3) / 4 * 4), 0.5f), {30.0f, 40.0f, 1.0f, 1.0f, 0.0f, 7.0f, 0.1f, 0.1f},
            "clampMagnitudeInPlaceComplexFloat");
        // The prefix depends on the direction: (1, 1) with sum 2 is not above 4, and (3, 3) with
        // sum 18 is not below it.
        for (bool above : {false, true})
            expectUnchangedPrefixUnwritten<double>(
                [&](double* p, int n) {
                    (above ? f.replaceMagnitudeAboveInPlaceComplexDouble
                           : f.replaceMagnitudeBelowInPlaceComplexDouble)(p, n, &level, value.data());
                },
                std::vector<double>(2 * pairs, above ? 1.0 : 3.0), {0.1, 0.2, 3.0, 3.0, 0.0, 0.0},
                "replaceMagnitudeInPlaceComplexDouble");
    }
}

// --- magnitudes ------------------------------------------------------------

float magnitudeModel(float q, float substitute)
{
    // For a sum of 0 the estimate would be infinite and 0 * inf a NaN. With a positive substitute
    // r is finite, so g and the result are 0 whatever the substitute.
    const float r = rsqrtEstimate(q == 0.0f ? substitute : q);
    // g approximates sqrt(q), and the next line refines it by one Newton step. For q = 25, r is
    // about 0.2, g about 5 and the result 2.5 * (3 - 1) = 5.
    const float g = q * r;
    return (g * 0.5f) * (3.0f - r * g);
}

// Rejects infinity, where inf * 0 would give NaN, and positive subnormals, which the estimate
// instruction treats as 0. Zero passes because the model substitutes for it, and NaN passes
// because every comparison with it is false and the step then yields NaN as well.
bool estimable(float q)
{
    return !(q == kInfF || (q > 0.0f && q < std::numeric_limits<float>::min()));
}

// The split magnitude over an array: single elements up to the
// destination's 16-byte boundary, groups of eight, then four, two and one;
// a group with a sum the estimate cannot serve takes exact roots.
std::vector<float> splitMagnitudeModel(const std::vector<float>& re, const std::vector<float>& im,
                                       std::uintptr_t dstAddress)
{
    const std::size_t n = re.size();
    std::vector<float> out(n);
    // All sums are examined before any result is written, since one unsuitable sum turns the whole
    // group to exact roots. An ordinary element's last bits therefore depend on its neighbours,
    // which is why the group boundaries have to match the set's.
    auto group = [&](std::size_t first, std::size_t count) {
        bool exact = false;
        for (std::size_t k = first; k < first + count; ++k)
            exact = exact || !estimable(re[k] * re[k] + im[k] * im[k]);
        for (std::size_t k = first; k < first + count; ++k)
        {
            const float q = re[k] * re[k] + im[k] * im[k];
            out[k] = exact ? std::sqrt(q) : magnitudeModel(q, 3.0f);
        }
    };
    std::size_t i = 0;
    // Elements are 4 bytes and the mask ignores the lowest two address bits, so at most three run
    // singly. With the destination at 5 those at 5, 9 and 13 do, and the groups begin at 17, one
    // past the boundary.
    for (; i < n && ((dstAddress + 4 * i) & 12) != 0; ++i)
        group(i, 1);
    for (; n - i >= 8; i += 8)
        group(i, 8);
    // Fewer than eight remain, so each size is needed at most once: seven elements go as 4, 2 and
    // 1.
    for (std::size_t piece : {4u, 2u, 1u})
        if (n - i >= piece)
        {
            group(i, piece);
            i += piece;
        }
    return out;
}

// The magnitudes, in the sets that have them.
class ComplexMagnitudes : public ComplexThresholds
{
};

TEST_P(ComplexMagnitudes, MagnitudesOfTheEdgeCases)
{
    const auto& f = family();
    std::vector<float> out(4);
    const std::vector<int16_t> pairs = {3, 4, 0, 0, -32768, -32768, 1, 0};
    f.computeMagnitudeComplexInt16(pairs.data(), out.data(), 4);
    EXPECT_NEAR(out[0], 5.0f, 5.0f * 0x1p-20f);
    EXPECT_EQ(out[1], 0.0f);
    // The largest possible sum, 2^31, has the root 46340.95. A sum held in a signed 32-bit integer
    // would wrap to a negative value and give no such root.
    EXPECT_NEAR(out[2], std::sqrt(2147483648.0), 46341.0 * 0x1p-20);
    EXPECT_NEAR(out[3], 1.0f, 0x1p-20f);

    const std::vector<double> complex = {3.0, 4.0, -0.0, 0.0, 1e200, 1e200, kNanD, 1.0};
    std::vector<double> magnitudes(4);
    f.computeMagnitudeComplexDouble(complex.data(), magnitudes.data(), 4);
    EXPECT_EQ(magnitudes[0], 5.0);
    EXPECT_EQ(magnitudes[1], 0.0);
    EXPECT_EQ(magnitudes[2], std::numeric_limits<double>::infinity()) << "the sum overflows in double";
    EXPECT_TRUE(std::isnan(magnitudes[3]));

    // A group with an infinite sum and one with a subnormal sum take the
    // exact roots, zeros give 0 by the estimate too.
    const std::vector<float> re = {3.0f, 0.0f, kInfF, 1.0f, 1e-20f, 3.0f, 0.0f, 2.0f};
    const std::vector<float> im = {4.0f, 0.0f, 0.0f, 1.0f, 0.0f, 4.0f, 0.0f, 0.0f};
    std::vector<float> split(8);
    for (std::size_t count : {1u, 2u, 4u, 8u})
    {
        // No magnitude is negative, so a -1 left in the output marks an element that was not
        // written.
        std::fill(split.begin(), split.end(), -1.0f);
        f.computeMagnitudeSplit(re.data(), im.data(), split.data(), static_cast<int>(count));
        EXPECT_NEAR(split[0], 5.0f, 5.0f * 0x1p-20f);
        if (count >= 2)
        {
            EXPECT_EQ(split[1], 0.0f);
        }
        if (count >= 4)
        {
            EXPECT_EQ(split[2], kInfF);
            // sqrt(2) can be compared exactly only because the infinite sum in the same group
            // forces exact roots, and this needs elements 0 to 3 to form one group. That holds
            // when the vector starts on a 16-byte boundary, as the default allocator provides on
            // x86-64.
            EXPECT_EQ(split[3], std::sqrt(2.0f)) << "exact in a group with an infinite sum";
        }
        if (count == 8)
        {
            // The sum 1e-40 is subnormal and carries few significant bits, so the bound is looser
            // than the estimate's even though the root is exact.
            EXPECT_NEAR(split[4], 1e-20f, 1e-23f);
        }
        else
        {
            EXPECT_EQ(split[count], -1.0f) << "no element past the count is written";
        }
    }
}

TEST_P(ComplexMagnitudes, MagnitudesFollowTheirOraclesAtEveryOffset)
{
    const auto& f = family();
    std::mt19937 rng(42);
    for (int n = 1; n <= 70; ++n)
    {
        const std::vector<int16_t> pairs = drawInt16Pairs(rng, n, 300);
        const std::vector<double> complex = drawFloatingPairs<double>(rng, n, 3.0);
        // Draws twice as many pairs as needed, and the loop below takes every second one, the
        // parts at 4 * i and 4 * i + 1.
        const std::vector<float> interleaved = drawFloatingPairs<float>(rng, 2 * n, 3.0f);
        std::vector<float> reF;
        std::vector<float> imF;
        std::vector<double> reD;
        std::vector<double> imD;
        for (int i = 0; i < n; ++i)
        {
            reF.push_back(interleaved[static_cast<std::size_t>(4 * i)]);
            imF.push_back(interleaved[static_cast<std::size_t>(4 * i + 1)]);
            reD.push_back(complex[static_cast<std::size_t>(2 * i)]);
            imD.push_back(complex[static_cast<std::size_t>(2 * i + 1)]);
        }
        std::vector<float> wantInt16;
        std::vector<double> wantDouble;
        for (int i = 0; i < n; ++i)
        {
            const auto k = static_cast<std::size_t>(i);
            // The model of the estimate path gives the expected bits, and the bound below ties the
            // model to the exact root. A kernel equal to the model is thereby within that bound
            // too.
            wantInt16.push_back(magnitudeModel(static_cast<float>(squareSum(pairs[2 * k], pairs[2 * k + 1])), 0.5f));
            // Square roots are correctly rounded in double, so the scalar result equals the vector
            // one bit for bit and no grouping has to be modelled. The split and the interleaved
            // kernel share this expectation.
            wantDouble.push_back(std::sqrt(reD[k] * reD[k] + imD[k] * imD[k]));
            const long double exact = std::sqrt(static_cast<long double>(squareSum(pairs[2 * k], pairs[2 * k + 1])));
            EXPECT_NEAR(wantInt16.back(), static_cast<double>(exact), static_cast<double>(exact) * 0x1p-20);
        }
        for (std::size_t offset = 0; offset < 16; ++offset)
        {
            // Sources and destination never share an alignment, and the two split sources differ
            // from each other as well, so a kernel cannot rely on one aligned pointer implying
            // another.
            const std::size_t other = (offset + 4) % 16;
            GuardedBuffer src16(pairs.size() * 2, other);
            GuardedBuffer srcD(complex.size() * 8, other);
            GuardedBuffer re(reF.size() * 4, other);
            GuardedBuffer im(imF.size() * 4, (offset + 8) % 16);
            GuardedBuffer reDouble(reD.size() * 8, other);
            GuardedBuffer imDouble(imD.size() * 8, (offset + 8) % 16);
            GuardedBuffer dstF(static_cast<std::size_t>(n) * 4, offset);
            GuardedBuffer dstD(static_cast<std::size_t>(n) * 8, offset);
            src16.assign(pairs);
            srcD.assign(complex);
            re.assign(reF);
            im.assign(imF);
            reDouble.assign(reD);
            imDouble.assign(imD);
            const std::string where = std::to_string(n) + " elements, destination at " + std::to_string(offset);

            f.computeMagnitudeComplexInt16(src16.as<const int16_t>(), dstF.as<float>(), n);
            EXPECT_TRUE(sameBits(dstF.values<float>(), wantInt16)) << "int16 pairs, " << where;
            f.computeMagnitudeComplexDouble(srcD.as<const double>(), dstD.as<double>(), n);
            EXPECT_TRUE(sameBits(dstD.values<double>(), wantDouble)) << "complex doubles, " << where;
            // Both double kernels have the same expected result, so without clearing, the split
            // one could do nothing and still pass on its predecessor's output.
            dstD.fill(0);
            f.computeMagnitudeSplitDouble(reDouble.as<const double>(), imDouble.as<const double>(), dstD.as<double>(),
                                          n);
            EXPECT_TRUE(sameBits(dstD.values<double>(), wantDouble)) << "split doubles, " << where;
            f.computeMagnitudeSplit(re.as<const float>(), im.as<const float>(), dstF.as<float>(), n);
            // Computed anew for each offset, because the destination's address decides the groups
            // and with them which elements take exact roots.
            EXPECT_TRUE(sameBits(dstF.values<float>(), splitMagnitudeModel(reF, imF, addressOf(dstF.data()))))
                << "split floats, " << where;
            // Misaligned sources give what aligned ones give.
            if (offset == 0)
            {
                // Done at offset 0 only: both destinations then have the same alignment and so the
                // same groups, which leaves the sources' alignment as the one difference.
                std::vector<float> aligned(static_cast<std::size_t>(n));
                std::vector<float> reCopy = reF;
                std::vector<float> imCopy = imF;
                GuardedBuffer dstAligned(static_cast<std::size_t>(n) * 4, 0);
                f.computeMagnitudeSplit(reCopy.data(), imCopy.data(), dstAligned.as<float>(), n);
                EXPECT_TRUE(sameBits(dstAligned.values<float>(), dstF.values<float>())) << where;
            }
            for (const GuardedBuffer* b : {&src16, &srcD, &re, &im, &reDouble, &imDouble, &dstF, &dstD})
                EXPECT_TRUE(b->guardsIntact()) << where;
            if (HasFailure())
                return;
        }
    }
}

TEST_P(ComplexMagnitudes, SplitTakesTheSetsNewtonStepInEveryRoundingMode)
{
    // Sums the estimate serves, so that every group takes the step; the
    // modes where (3 - t) and -(t - 3) round apart show which step ran.
    const auto& f = family();
    // Both forms of the step are computed below, and the set's description decides which one is
    // expected.
    const bool negated = f.splitMagnitudeNegatedStep;
    std::mt19937 rng(1698);
    // Sums of such parts are at most 20000, far from overflow, so the group structure plays no
    // role and the loop can check each element by itself.
    std::uniform_real_distribution<float> part(-100.0f, 100.0f);
    constexpr int kCount = 61;
    std::vector<float> re(kCount);
    std::vector<float> im(kCount);
    for (int i = 0; i < kCount; ++i)
    {
        re[static_cast<std::size_t>(i)] = part(rng);
        im[static_cast<std::size_t>(i)] = part(rng);
    }
    bool stepsPartSomewhere = false;
    for (int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO})
    {
        SCOPED_TRACE(::testing::Message() << "rounding mode " << mode);
        std::vector<float> out(kCount);
        std::vector<float> want(kCount);
        std::vector<float> other(kCount);
        // The mode has to cover the expected values as well as the kernel call, because the model
        // must round as the kernel does. It is set back before the checks so that the test
        // framework runs in the default mode.
        std::fesetround(mode);
        f.computeMagnitudeSplit(re.data(), im.data(), out.data(), kCount);
        for (std::size_t k = 0; k < want.size(); ++k)
        {
            const float q = re[k] * re[k] + im[k] * im[k];
            const float r = rsqrtEstimate(q);
            const float g = q * r;
            // Rounding upward, 3 - t is rounded up, while t - 3 is rounded up and then negated,
            // which amounts to rounding 3 - t down. Rounding to nearest is symmetric around zero,
            // so there the two forms agree.
            const float negatedStep = (g * -0.5f) * (r * g - 3.0f);
            const float plainStep = (g * 0.5f) * (3.0f - r * g);
            want[k] = negated ? negatedStep : plainStep;
            other[k] = negated ? plainStep : negatedStep;
        }
        std::fesetround(FE_TONEAREST);
        EXPECT_TRUE(sameBits(out, want));
        if (mode == FE_TONEAREST)
        {
            EXPECT_TRUE(sameBits(want, other)) << "both steps give the same bits when rounding to nearest";
        }
        else
            stepsPartSomewhere = stepsPartSomewhere || !sameBits(want, other);
    }
    // One directed mode with a differing element is enough. Without this check, inputs on which
    // both steps always agree would make the comparisons above say nothing about which step the
    // set uses.
    EXPECT_TRUE(stepsPartSomewhere) << "the inputs tell the two steps apart";
}

INSTANTIATE_FOR_EVERY_KERNEL_SET_WITH(ComplexThresholds, complexThreshold.clampMagnitudeComplexDouble);
// Instantiated on a different member than the suite above, which is why the magnitude tests have a
// fixture of their own.
INSTANTIATE_FOR_EVERY_KERNEL_SET_WITH(ComplexMagnitudes, complexThreshold.computeMagnitudeSplit);
} // namespace complex_threshold_test
