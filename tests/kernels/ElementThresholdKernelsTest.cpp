// The clamps, replacements and absolute values of floats, doubles, 16-bit and
// 32-bit integers: each member's rule table of edge cases at every position
// of a call, every member against its scalar rule over lengths 1..70 at every
// byte offset of both arrays, and the in-place members that skip unchanged
// blocks on memory they may not write.

#include "tests/kernels/support/GuardedBuffer.h"
#include "tests/kernels/support/KernelSets.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace element_threshold_test
{
using std::int16_t;
using std::int32_t;

// A NaN compares false with everything, itself included, so the rules below depend on which way
// round each comparison is written. The tests negate this constant for a NaN with its sign bit
// set.
const float kNanF = std::numeric_limits<float>::quiet_NaN();
const double kNanD = std::numeric_limits<double>::quiet_NaN();
constexpr float kInfF = std::numeric_limits<float>::infinity();
constexpr double kInfD = std::numeric_limits<double>::infinity();

// A member as the tests call it: the source (ignored by an in-place member,
// which works on dst), the destination and the length; and its rule for
// one element.
template <typename T>
struct Member
{
    // The key that named() searches for and the label in failure messages, so it must be unique
    // within one list.
    std::string name;
    // Decides how expectMember prepares dst: an in-place member finds its input there, another
    // finds a filler. The sweep also uses it to leave out the run with source and destination
    // equal.
    bool inPlace;
    // Empty when the kernel is absent, so test it before calling: invoking an empty std::function
    // throws std::bad_function_call.
    std::function<void(const T* src, T* dst, int n)> call;
    // Used for the expected values of the sweep and of the read-only page test. The row tables
    // don't use it; their expected values are written out by hand.
    std::function<T(T)> rule;
};

// A member's call, or none where the set lacks the kernel: the tests pass
// over a member without a call.
template <typename T, typename Kernel, typename Call>
std::function<void(const T*, T*, int)> ifBuilt(Kernel kernel, Call call)
{
    // The empty function keeps the member's entry in the list, so named() still finds it and the
    // tests pass over it instead of throwing.
    if (kernel == nullptr)
        return {};
    return call;
}

// Gives a pointer as an integer, so that its remainder modulo 16 can go into failure messages.
inline std::uintptr_t address(const void* p)
{
    return reinterpret_cast<std::uintptr_t>(p);
}

template <typename T>
bool sameBits(T a, T b)
{
    // Comparing bytes separates what == merges and merges what == separates: -0.0 and 0.0 differ
    // here, while a NaN equals a NaN with the same sign and payload. The rows for zeros and NaNs
    // need both.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

template <typename T>
std::string show(T x)
{
    // The sign is spelt out because a mismatch may lie in the sign bit alone. std::to_string
    // prints six decimals, so 1e-300 appears as 0.000000.
    if constexpr (std::is_floating_point_v<T>)
        return std::to_string(static_cast<double>(x)) + (std::signbit(x) ? " (sign set)" : "");
    else
        return std::to_string(static_cast<long long>(x));
}

// The scalar rules, as the members' documentation states them.
template <typename T>
T clampAbove(T x, T level)
{
    // Level is the answer whenever the comparison fails, so a NaN gives level, and -0 against
    // level +0 gives +0 because the two compare equal. Writing it as level < x ? level : x would
    // change both results.
    return x < level ? x : level;
}

template <typename T>
T clampBelow(T x, T level)
{
    // The mirror of clampAbove with the same fallback: a NaN or an equal x gives the bits of
    // level.
    return x > level ? x : level;
}

template <typename T>
T replaceOutside(T x, T lo, T vlo, T hi, T vhi)
{
    // The negated comparison sends a NaN to vlo, which x < lo would not. This test comes first, so
    // vlo wins where both sides hold: with lo 2 and hi 1, x = 1.5 is below lo and above hi and
    // gives vlo.
    if (!(lo <= x))
        return vlo;
    return hi < x ? vhi : x;
}

template <typename T>
T clampAbsAbove(T x, T level)
{
    // Subtracting from zero makes the lower bound +0 for a level of +0, where unary minus would
    // give -0. The cast brings the 16-bit case back from int, in which the subtraction is done.
    const T negated = static_cast<T>(T(0) - level);
    // The upper bound goes first, so a NaN has already become level when the lower bound is
    // tested. With level 2, NaN gives 2, which is above -2 and stays; -3 passes the first step and
    // is then raised to -2.
    const T y = clampAbove(x, level);
    return y > negated ? y : negated;
}

template <typename T>
T clampAbsBelowFloating(T x, T level)
{
    // The magnitude is clamped without its sign and the sign bit of x is put back after. With
    // level 2, -0.5 becomes 0.5, then 2, then -2. A NaN fails level < magnitude, so it yields
    // level with the NaN's own sign, and -0 yields -2.
    const T magnitude = std::fabs(x);
    return std::copysign(level < magnitude ? magnitude : level, x);
}

int16_t clampAbsBelowInt16(int16_t x, int16_t level)
{
    // Zero counts as positive and is raised to +level.
    if (x >= 0 && x < level)
        return level;
    // -level is computed as int, so the comparison can't wrap. With level 100, -1 becomes -100,
    // while -100 and -32768 fall through unchanged; x itself is never negated, which matters for
    // -32768.
    if (x < 0 && x > -level)
        return static_cast<int16_t>(-level);
    return x;
}

int32_t clampAbsBelowInt32(int32_t x, int32_t level)
{
    // Only level is negated, so the smallest int32 passes through std::min unharmed. Level itself
    // must not be that smallest value, since its negation overflows.
    return x >= 0 ? std::max(x, level) : std::min(x, -level);
}

// The members of the family by element type, with the levels given.
struct Levels
{
    // A double holds each int16 and int32 value exactly, so one struct serves all four element
    // types. Each list builder casts the fields to its own type, so the numbers chosen must fit
    // that type.
    double level;
    // Read only by the double and 16-bit builders, for their replaceBelow and replaceAbove
    // members.
    double value;
    // Elements below lo become vlo and elements above hi become vhi; both levels themselves are
    // kept. Nothing requires lo <= hi, and the crossed tables reverse them on purpose.
    double lo;
    double vlo;
    double hi;
    double vhi;
};

// Pairs each float kernel with its scalar rule for one set of levels and one mode. The lambdas
// capture by copy, the family included, so the list stays valid after f and p are gone.
std::vector<Member<float>> floatMembers(const ElementThresholdFamily& f, const Levels& p, int mode)
{
    // The kernels take the float levels by pointer. Inside a lambda, &level is the address of the
    // closure's own copy, so it stays valid for the whole call.
    const float level = static_cast<float>(p.level);
    const float lo = static_cast<float>(p.lo), vlo = static_cast<float>(p.vlo);
    const float hi = static_cast<float>(p.hi), vhi = static_cast<float>(p.vhi);
    // For floats only mode 1 clamps from above, and any other value, 2 included, clamps from
    // below. The double and 16-bit builders treat every nonzero mode as above, so this line can't
    // be shared with them.
    const bool above = mode == 1;
    auto clamp = [=](float x) { return above ? clampAbove(x, level) : clampBelow(x, level); };
    auto outside = [=](float x) { return replaceOutside(x, lo, vlo, hi, vhi); };
    // Both forms of an operation share one rule object, so the in-place and out-of-place kernels
    // are held to the same results. In-place entries leave the source parameter unnamed and pass
    // only d.
    return {
        {"clampAtLevelInPlace", true,
         ifBuilt<float>(f.clampAtLevelInPlace,
                        [=](const float*, float* d, int n) { f.clampAtLevelInPlace(&level, d, n, mode); }),
         clamp},
        {"clampAtLevel", false,
         ifBuilt<float>(f.clampAtLevel,
                        [=](const float* s, float* d, int n) { f.clampAtLevel(&level, s, d, n, mode); }),
         clamp},
        {"replaceOutsideInPlace", true,
         ifBuilt<float>(f.replaceOutsideInPlace,
                        [=](const float*, float* d, int n) { f.replaceOutsideInPlace(d, n, &lo, &vlo, &hi, &vhi); }),
         outside},
        {"replaceOutside", false,
         ifBuilt<float>(f.replaceOutside,
                        [=](const float* s, float* d, int n) { f.replaceOutside(s, d, n, &lo, &vlo, &hi, &vhi); }),
         outside},
        {"clampAbsAbove", false,
         ifBuilt<float>(f.clampAbsAbove, [=](const float* s, float* d, int n) { f.clampAbsAbove(s, d, n, &level); }),
         [=](float x) { return clampAbsAbove(x, level); }},
        {"clampAbsBelow", false,
         ifBuilt<float>(f.clampAbsBelow, [=](const float* s, float* d, int n) { f.clampAbsBelow(s, d, n, &level); }),
         [=](float x) { return clampAbsBelowFloating(x, level); }},
    };
}

// Works like floatMembers, with the replaceBelow, replaceAbove and absolute value members added.
std::vector<Member<double>> doubleMembers(const ElementThresholdFamily& f, const Levels& p, int mode)
{
    const double level = p.level, value = p.value, lo = p.lo, vlo = p.vlo, hi = p.hi, vhi = p.vhi;
    // Any nonzero mode means above here, so mode 2 gives the same results as mode 1.
    const bool above = mode != 0;
    auto clamp = [=](double x) { return above ? clampAbove(x, level) : clampBelow(x, level); };
    // Keeps x only if level <= x holds, so a NaN element is replaced, and a NaN level replaces
    // every element.
    auto below = [=](double x) { return level <= x ? x : value; };
    // Replaces only if level < x holds, so a NaN on either side leaves the element as it is. This
    // is the opposite of the below rule and is why the two are written separately.
    auto aboveRule = [=](double x) { return level < x ? value : x; };
    auto outside = [=](double x) { return replaceOutside(x, lo, vlo, hi, vhi); };
    // The absolute value rule is std::fabs, which also clears the sign bit of -0 and of a NaN.
    return {
        {"clampAtLevelDouble", false,
         ifBuilt<double>(f.clampAtLevelDouble,
                         [=](const double* s, double* d, int n) { f.clampAtLevelDouble(&level, s, d, n, mode); }),
         clamp},
        {"clampAtLevelInPlaceDouble", true,
         ifBuilt<double>(f.clampAtLevelInPlaceDouble,
                         [=](const double*, double* d, int n) { f.clampAtLevelInPlaceDouble(&level, d, n, mode); }),
         clamp},
        {"replaceBelowDouble", false,
         ifBuilt<double>(f.replaceBelowDouble,
                         [=](const double* s, double* d, int n) { f.replaceBelowDouble(s, d, n, &level, &value); }),
         below},
        {"replaceAboveDouble", false,
         ifBuilt<double>(f.replaceAboveDouble,
                         [=](const double* s, double* d, int n) { f.replaceAboveDouble(s, d, n, &level, &value); }),
         aboveRule},
        {"replaceBelowInPlaceDouble", true,
         ifBuilt<double>(f.replaceBelowInPlaceDouble,
                         [=](const double*, double* d, int n) { f.replaceBelowInPlaceDouble(d, n, &level, &value); }),
         below},
        {"replaceAboveInPlaceDouble", true,
         ifBuilt<double>(f.replaceAboveInPlaceDouble,
                         [=](const double*, double* d, int n) { f.replaceAboveInPlaceDouble(d, n, &level, &value); }),
         aboveRule},
        {"replaceOutsideInPlaceDouble", true,
         ifBuilt<double>(
             f.replaceOutsideInPlaceDouble,
             [=](const double*, double* d, int n) { f.replaceOutsideInPlaceDouble(d, n, &lo, &vlo, &hi, &vhi); }),
         outside},
        {"replaceOutsideDouble", false,
         ifBuilt<double>(f.replaceOutsideDouble, [=](const double* s, double* d,
                                                     int n) { f.replaceOutsideDouble(s, d, n, &lo, &vlo, &hi, &vhi); }),
         outside},
        {"clampAbsAboveDouble", false,
         ifBuilt<double>(f.clampAbsAboveDouble,
                         [=](const double* s, double* d, int n) { f.clampAbsAboveDouble(s, d, n, &level); }),
         [=](double x) { return clampAbsAbove(x, level); }},
        {"clampAbsBelowDouble", false,
         ifBuilt<double>(f.clampAbsBelowDouble,
                         [=](const double* s, double* d, int n) { f.clampAbsBelowDouble(s, d, n, &level); }),
         [=](double x) { return clampAbsBelowFloating(x, level); }},
        {"applyAbsDouble", false,
         ifBuilt<double>(f.applyAbsDouble, [=](const double* s, double* d, int n) { f.applyAbsDouble(s, d, n); }),
         [](double x) { return std::fabs(x); }},
    };
}

// The 16-bit kernels take their levels by value, unlike the floating-point ones, so no captured
// copy needs an address.
std::vector<Member<int16_t>> int16Members(const ElementThresholdFamily& f, const Levels& p, int mode)
{
    // Each field must lie within -32768..32767, because converting a double outside that range to
    // int16_t is undefined.
    const auto level = static_cast<int16_t>(p.level), value = static_cast<int16_t>(p.value);
    const auto lo = static_cast<int16_t>(p.lo), vlo = static_cast<int16_t>(p.vlo);
    const auto hi = static_cast<int16_t>(p.hi), vhi = static_cast<int16_t>(p.vhi);
    const bool above = mode != 0;
    auto outside = [=](int16_t x) { return replaceOutside(x, lo, vlo, hi, vhi); };
    // The absolute value is taken in 32 bits and then capped, so -32768 becomes 32768 and ends as
    // 32767 instead of wrapping back to -32768.
    return {
        {"clampAtLevelInt16", false,
         ifBuilt<int16_t>(f.clampAtLevelInt16,
                          [=](const int16_t* s, int16_t* d, int n) { f.clampAtLevelInt16(level, s, d, n, mode); }),
         [=](int16_t x) { return above ? clampAbove(x, level) : clampBelow(x, level); }},
        {"replaceBelowInt16", false,
         ifBuilt<int16_t>(f.replaceBelowInt16,
                          [=](const int16_t* s, int16_t* d, int n) { f.replaceBelowInt16(s, d, n, level, value); }),
         [=](int16_t x) { return x < level ? value : x; }},
        {"replaceAboveInt16", false,
         ifBuilt<int16_t>(f.replaceAboveInt16,
                          [=](const int16_t* s, int16_t* d, int n) { f.replaceAboveInt16(s, d, n, level, value); }),
         [=](int16_t x) { return x > level ? value : x; }},
        {"replaceOutsideInPlaceInt16", true,
         ifBuilt<int16_t>(
             f.replaceOutsideInPlaceInt16,
             [=](const int16_t*, int16_t* d, int n) { f.replaceOutsideInPlaceInt16(d, n, lo, vlo, hi, vhi); }),
         outside},
        {"replaceOutsideInt16", false,
         ifBuilt<int16_t>(f.replaceOutsideInt16, [=](const int16_t* s, int16_t* d,
                                                     int n) { f.replaceOutsideInt16(s, d, n, lo, vlo, hi, vhi); }),
         outside},
        {"clampAbsAboveInt16", false,
         ifBuilt<int16_t>(f.clampAbsAboveInt16,
                          [=](const int16_t* s, int16_t* d, int n) { f.clampAbsAboveInt16(s, d, n, level); }),
         [=](int16_t x) { return clampAbsAbove(x, level); }},
        {"clampAbsBelowInt16", false,
         ifBuilt<int16_t>(f.clampAbsBelowInt16,
                          [=](const int16_t* s, int16_t* d, int n) { f.clampAbsBelowInt16(s, d, n, level); }),
         [=](int16_t x) { return clampAbsBelowInt16(x, level); }},
        {"applyAbsInt16", false,
         ifBuilt<int16_t>(f.applyAbsInt16, [=](const int16_t* s, int16_t* d, int n) { f.applyAbsInt16(s, d, n); }),
         [](int16_t x) { return static_cast<int16_t>(std::min(std::abs(static_cast<int32_t>(x)), 32767)); }},
    };
}

// Takes no mode: clamping from below and from above are separate kernels for this type, so one
// list covers both directions.
std::vector<Member<int32_t>> int32Members(const ElementThresholdFamily& f, const Levels& p)
{
    const auto level = static_cast<int32_t>(p.level);
    const auto lo = static_cast<int32_t>(p.lo), vlo = static_cast<int32_t>(p.vlo);
    const auto hi = static_cast<int32_t>(p.hi), vhi = static_cast<int32_t>(p.vhi);
    auto outside = [=](int32_t x) { return replaceOutside(x, lo, vlo, hi, vhi); };
    // Integers have no NaN and no signed zero, so std::max and std::min can state these rules
    // without regard to the order of the operands.
    auto raise = [=](int32_t x) { return std::max(x, level); };
    auto lower = [=](int32_t x) { return std::min(x, level); };
    // The absolute value rule tests for the smallest int32 before calling std::abs, whose result
    // for it would not fit. That one input saturates to the largest int32.
    return {
        {"clampBelowInPlaceInt32", true,
         ifBuilt<int32_t>(f.clampBelowInPlaceInt32,
                          [=](const int32_t*, int32_t* d, int n) { f.clampBelowInPlaceInt32(d, n, level); }),
         raise},
        {"clampBelowInt32", false,
         ifBuilt<int32_t>(f.clampBelowInt32,
                          [=](const int32_t* s, int32_t* d, int n) { f.clampBelowInt32(s, d, n, level); }),
         raise},
        {"clampAboveInPlaceInt32", true,
         ifBuilt<int32_t>(f.clampAboveInPlaceInt32,
                          [=](const int32_t*, int32_t* d, int n) { f.clampAboveInPlaceInt32(d, n, level); }),
         lower},
        {"clampAboveInt32", false,
         ifBuilt<int32_t>(f.clampAboveInt32,
                          [=](const int32_t* s, int32_t* d, int n) { f.clampAboveInt32(s, d, n, level); }),
         lower},
        {"replaceOutsideInPlaceInt32", true,
         ifBuilt<int32_t>(
             f.replaceOutsideInPlaceInt32,
             [=](const int32_t*, int32_t* d, int n) { f.replaceOutsideInPlaceInt32(d, n, lo, vlo, hi, vhi); }),
         outside},
        {"replaceOutsideInt32", false,
         ifBuilt<int32_t>(f.replaceOutsideInt32, [=](const int32_t* s, int32_t* d,
                                                     int n) { f.replaceOutsideInt32(s, d, n, lo, vlo, hi, vhi); }),
         outside},
        {"clampAbsAboveInt32", false,
         ifBuilt<int32_t>(f.clampAbsAboveInt32,
                          [=](const int32_t* s, int32_t* d, int n) { f.clampAbsAboveInt32(s, d, n, level); }),
         [=](int32_t x) { return clampAbsAbove(x, level); }},
        {"clampAbsBelowInt32", false,
         ifBuilt<int32_t>(f.clampAbsBelowInt32,
                          [=](const int32_t* s, int32_t* d, int n) { f.clampAbsBelowInt32(s, d, n, level); }),
         [=](int32_t x) { return clampAbsBelowInt32(x, level); }},
        {"applyAbsInt32", false,
         ifBuilt<int32_t>(f.applyAbsInt32, [=](const int32_t* s, int32_t* d, int n) { f.applyAbsInt32(s, d, n); }),
         [](int32_t x) {
             return x == std::numeric_limits<int32_t>::min() ? std::numeric_limits<int32_t>::max() : std::abs(x);
         }},
    };
}

// Runs the member on guarded arrays holding values (the destination, and the
// source or, when shared, the destination again) and checks every element
// against want and the source unchanged; the caller looks at the guards.
template <typename T>
void expectMember(const Member<T>& member, const std::vector<T>& values, const std::vector<T>& want, GuardedBuffer& src,
                  GuardedBuffer& dst, bool shared)
{
    // The kernels take their length as int.
    const int n = static_cast<int>(values.size());
    const std::size_t bytes = values.size() * sizeof(T);
    // Taken from the real addresses, not from the offsets asked for, so a failure message shows
    // the alignment the member actually saw.
    const std::size_t srcOffset = address(src.data()) % 16;
    const std::size_t dstOffset = address(dst.data()) % 16;
    // Refilled on every call because the sweep hands the same buffers to one member after another.
    src.assign(values);
    // An in-place or shared run reads its input from dst. Otherwise dst gets a filler, so an
    // element the member forgets to write shows up as a mismatch and can't pass on a correct
    // result left by the previous member.
    if (member.inPlace || shared)
        dst.assign(values);
    else
        dst.fill(0xA5);
    // In a shared run both pointers are the same address. An in-place member receives src too, but
    // its wrapper drops it.
    member.call(shared ? dst.as<const T>() : src.as<const T>(), dst.as<T>(), n);
    for (int i = 0; i < n; ++i)
    {
        const T got = dst.get<T>(static_cast<std::size_t>(i));
        // The first wrong element ends the check, so one broken member gives one message per call
        // instead of one per element. The failure is not fatal, so the caller carries on.
        if (!sameBits(got, want[static_cast<std::size_t>(i)]))
        {
            ADD_FAILURE() << member.name << ", length " << n << ", element " << i << " of " << show(values[i])
                          << ": got " << show(got) << ", want " << show(want[static_cast<std::size_t>(i)])
                          << " (source at " << srcOffset << ", destination at " << dstOffset
                          << (shared ? ", the same array" : "") << ")";
            return;
        }
    }
    // With a single buffer for both roles the source now holds the results, so there is nothing
    // left to compare.
    if (&src != &dst)
    {
        const std::vector<T> source = src.values<T>();
        // Compared as bytes because the values may contain NaNs, which would make an element-wise
        // == fail on an untouched source.
        EXPECT_EQ(std::memcmp(source.data(), values.data(), bytes), 0) << member.name << ": the source changed";
    }
}

// Builds fresh buffers at the given offsets for one call and checks their guards right after it,
// so a stray write is reported with the member's name. The row tables use this form; the sweep
// uses the one above to save allocations.
template <typename T>
void expectMember(const Member<T>& member, const std::vector<T>& values, const std::vector<T>& want,
                  std::size_t srcOffset, std::size_t dstOffset, bool shared)
{
    const std::size_t bytes = values.size() * sizeof(T);
    GuardedBuffer src(bytes, srcOffset);
    GuardedBuffer dst(bytes, dstOffset);
    expectMember(member, values, want, src, dst, shared);
    EXPECT_TRUE(src.guardsIntact()) << member.name;
    EXPECT_TRUE(dst.guardsIntact()) << member.name;
}

// One hand-written case: an input and the exact bits expected for it. It checks a kernel
// independently of Member::rule.
template <typename T>
struct Row
{
    T x;
    T want;
};

// The rows cycled through arrays of 1..37 elements (heads, a body step,
// tails) at destination offsets 0, 4, 8 and 12 with the source 4 bytes
// further; a single element alone at a destination 4 mod 16.
template <typename T>
void expectRows(const Member<T>& member, const std::vector<Row<T>>& rows)
{
    // Callers fetch the member by name first, so the name must be in the list even when the kernel
    // is absent.
    if (!member.call)
        return;
    // Each row first runs as an array of length 1, so a failure here points at the rule itself,
    // before neighbours and block boundaries play a part.
    for (const Row<T>& row : rows)
    {
        SCOPED_TRACE(member.name + " on " + show(row.x));
        expectMember(member, {row.x}, {row.want}, 8, 4, false);
    }
    // The rows repeat to fill each length: with 5 rows and length 11, row 0 lands on elements 0, 5
    // and 10.
    for (int length : {1, 2, 3, 5, 11, 16, 23, 37})
    {
        std::vector<T> values;
        std::vector<T> want;
        for (int i = 0; i < length; ++i)
        {
            values.push_back(rows[static_cast<std::size_t>(i) % rows.size()].x);
            want.push_back(rows[static_cast<std::size_t>(i) % rows.size()].want);
        }
        // Each step of 4 bytes moves the rows to other places within a 16-byte block. For doubles,
        // offsets 4 and 12 also leave the elements off their natural alignment. The source wraps
        // round, so destination 12 goes with source 0, and the two never share an alignment.
        for (std::size_t offset : {0u, 4u, 8u, 12u})
            expectMember(member, values, want, (offset + 4) % 16, offset, false);
    }
}

template <typename T>
const Member<T>& named(const std::vector<Member<T>>& members, const std::string& name)
{
    // Returns a reference into the list passed in, so that list must outlive its use. The tests
    // keep each list in a local variable.
    for (const Member<T>& member : members)
        if (member.name == name)
            return member;
    // A misspelt name throws, so it can't be mistaken for a kernel that is absent and quietly
    // skipped.
    throw std::invalid_argument(name);
}

// Values for the sweep: mostly spread over the range around the levels,
// with the type's special values mixed in.
template <typename T>
std::vector<T> sweepValues(std::mt19937& rng, int n, const Levels& p)
{
    // The edges where a rule changes its answer. Random draws would hardly ever hit them exactly,
    // so they get a list of their own.
    std::vector<T> specials;
    if constexpr (std::is_floating_point_v<T>)
        specials = {std::numeric_limits<T>::quiet_NaN(),
                    -std::numeric_limits<T>::quiet_NaN(),
                    T(0),
                    -T(0),
                    std::numeric_limits<T>::infinity(),
                    -std::numeric_limits<T>::infinity(),
                    static_cast<T>(p.level),
                    static_cast<T>(-p.level),
                    static_cast<T>(p.lo),
                    static_cast<T>(p.hi)};
    else
        specials = {std::numeric_limits<T>::min(),
                    std::numeric_limits<T>::max(),
                    T(0),
                    T(-1),
                    T(1),
                    static_cast<T>(p.level),
                    static_cast<T>(-p.level),
                    static_cast<T>(p.level - 1),
                    static_cast<T>(p.lo),
                    static_cast<T>(p.hi),
                    static_cast<T>(p.hi + 1)};
    // The distribution includes both ends, hence the minus one.
    std::uniform_int_distribution<std::size_t> pick(0, specials.size() - 1);
    // One of four equally likely outcomes selects a special value, so about a quarter of the
    // elements are specials.
    std::uniform_int_distribution<int> kind(0, 3);
    std::vector<T> values;
    for (int i = 0; i < n; ++i)
    {
        if (kind(rng) == 0)
        {
            values.push_back(specials[pick(rng)]);
        }
        else if constexpr (std::is_floating_point_v<T>)
        {
            // The range must cover the levels in use for both outcomes of each comparison to
            // occur; levels such as -1, 0.5 and 1.5 do lie within it.
            values.push_back(static_cast<T>(std::uniform_real_distribution<double>(-4.0, 4.0)(rng)));
        }
        else
        {
            // A second draw spreads about a quarter of these over nearly the whole type and the
            // rest over four times hi. With hi 250 that is -1000 to 1000. Here hi must be
            // positive, and 4 * hi must fit in T, or the cast below is undefined.
            const double spread = kind(rng) == 1 ? static_cast<double>(std::numeric_limits<T>::max()) : 4.0 * p.hi;
            values.push_back(static_cast<T>(std::uniform_real_distribution<double>(-spread, spread)(rng)));
        }
    }
    return values;
}

// Every member over lengths 1..70, the destination at each byte offset
// 0..15 and the source at that offset, 4 and 8 bytes further; out-of-place
// members also with the source as the destination.
template <typename T>
void sweepMembers(const std::vector<Member<T>>& allMembers, const Levels& p)
{
    // Absent kernels are dropped before anything is computed, so that index m means the same
    // member in members and in wants.
    std::vector<Member<T>> members;
    for (const Member<T>& member : allMembers)
        if (member.call)
            members.push_back(member);
    // A fixed seed gives the same values on every run with the same standard library, so a failing
    // length can be reproduced. Each call of the sweep starts the sequence again.
    std::mt19937 rng(20261214);
    for (int n = 1; n <= 70; ++n)
    {
        // One set of values per length serves all members and offsets, so the expected results are
        // computed once and not again for each alignment.
        const std::vector<T> values = sweepValues<T>(rng, n, p);
        std::vector<std::vector<T>> wants;
        for (const Member<T>& member : members)
        {
            wants.emplace_back();
            for (T x : values)
                wants.back().push_back(member.rule(x));
        }
        const std::size_t bytes = values.size() * sizeof(T);
        // Every byte offset is tried, including those that are no multiple of the element size, so
        // elements may lie across their natural boundaries.
        for (std::size_t offset = 0; offset < 16; ++offset)
        {
            // Kept for all three source shifts and for the shared runs; expectMember refills it
            // before each call.
            GuardedBuffer dst(bytes, offset);
            for (std::size_t shift : {0u, 4u, 8u})
            {
                // Shift 0 gives both arrays the same alignment modulo 16, while 4 and 8 make them
                // differ, so a member can't align both at once.
                GuardedBuffer src(bytes, (offset + shift) % 16);
                for (std::size_t m = 0; m < members.size(); ++m)
                    expectMember(members[m], values, wants[m], src, dst, false);
                // Looked at once after all members have run, so a failure here doesn't tell which
                // of them wrote outside the array.
                EXPECT_TRUE(src.guardsIntact());
            }
            // Passing dst for both roles gives one array with identical source and destination.
            // In-place members are left out because they have already run that way.
            for (std::size_t m = 0; m < members.size(); ++m)
                if (!members[m].inPlace)
                    expectMember(members[m], values, wants[m], dst, dst, true);
            // A stray write stays in the guards: one look after every member.
            EXPECT_TRUE(dst.guardsIntact()) << "length " << n << ", destination at " << offset;
            // Stops at the first offset with a failure, since later ones would mostly repeat it.
            // HasFailure covers the whole running test, so after one failed sweep, later sweeps in
            // that test end after their first offset.
            if (::testing::Test::HasFailure())
                return;
        }
    }
}

// The tests take their kernels from the set that the fixture is currently running with, so each
// test body is written once for all sets.
class ElementThresholds : public KernelSetTest
{
protected:
    const ElementThresholdFamily& family() const { return set().elementThreshold; }
};

TEST_P(ElementThresholds, FloatRulesHoldAtEveryPosition)
{
    const float nan = kNanF;
    // One set of levels serves both parts: the clamps use level 0, and the replacements use lo 0
    // with -5 and hi 1 with 5.
    const Levels zeroLevel{0.0, 0.0, 0.0, -5.0, 1.0, 5.0};
    // Level +0: above, -0 and NaN take the level's bits; below, NaN does.
    for (int mode : {1, 0, 2})
    {
        // Rebuilt for each mode because the mode is captured in both the call and the rule.
        const std::vector<Member<float>> members = floatMembers(family(), zeroLevel, mode);
        // Modes 0 and 2 share the second table, which pins down that a float clamp takes only mode
        // 1 as above. Each table has an infinity on the side that gets clamped.
        const std::vector<Row<float>> rows =
            mode == 1
                ? std::vector<Row<float>>{{-0.0f, 0.0f}, {nan, 0.0f}, {1.0f, 0.0f}, {-1.0f, -1.0f}, {kInfF, 0.0f}}
                : std::vector<Row<float>>{{nan, 0.0f}, {-0.0f, 0.0f}, {1.0f, 1.0f}, {-1.0f, 0.0f}, {-kInfF, 0.0f}};
        SCOPED_TRACE("mode " + std::to_string(mode));
        expectRows(named(members, "clampAtLevelInPlace"), rows);
        expectRows(named(members, "clampAtLevel"), rows);
    }
    // lo 0, hi 1: outside each side its value, the levels themselves stay,
    // NaN the lower value.
    const std::vector<Member<float>> members = floatMembers(family(), zeroLevel, 1);
    // The row for -0 expects its sign back: 0 <= -0 holds and 1 < -0 does not, so x itself is
    // returned and not the level it equals.
    const std::vector<Row<float>> outside = {{-0.5f, -5.0f}, {1.5f, 5.0f}, {0.0f, 0.0f}, {-0.0f, -0.0f},
                                             {1.0f, 1.0f},   {nan, -5.0f}, {kInfF, 5.0f}};
    expectRows(named(members, "replaceOutsideInPlace"), outside);
    expectRows(named(members, "replaceOutside"), outside);
    // The lower level above the upper one: between them both sides hold,
    // and the lower value wins.
    const std::vector<Member<float>> crossed = floatMembers(family(), {0.0, 0.0, 2.0, -5.0, 1.0, 5.0}, 1);
    // The row for 2 sits exactly on lo: 2 <= 2 passes the lower test, then 1 < 2 gives the upper
    // value 5.
    expectRows(named(crossed, "replaceOutside"), {{1.5f, -5.0f}, {3.0f, 5.0f}, {0.5f, -5.0f}, {2.0f, 5.0f}});
    expectRows(named(crossed, "replaceOutsideInPlace"), {{1.5f, -5.0f}, {3.0f, 5.0f}, {0.5f, -5.0f}});
    // Level 2: magnitudes raised with their sign (zeros by their sign bit).
    const std::vector<Member<float>> two = floatMembers(family(), {2.0, 0.0, 0.0, 0.0, 1.0, 0.0}, 1);
    // Both NaN rows end at magnitude 2 and differ only in sign, so a member that drops the sign
    // bit of a NaN fails here.
    expectRows(named(two, "clampAbsBelow"), {{-0.5f, -2.0f},
                                             {-0.0f, -2.0f},
                                             {0.0f, 2.0f},
                                             {3.0f, 3.0f},
                                             {-3.0f, -3.0f},
                                             {nan, 2.0f},
                                             {-nan, -2.0f},
                                             {-kInfF, -kInfF}});
    // The NaN row expects +2, since the upper clamp replaces it first. A negative infinity passes
    // that clamp and is stopped at -2 by the lower one.
    expectRows(named(two, "clampAbsAbove"),
               {{-0.5f, -0.5f}, {3.0f, 2.0f}, {-3.0f, -2.0f}, {nan, 2.0f}, {-kInfF, -2.0f}, {2.0f, 2.0f}});
}

TEST_P(ElementThresholds, DoubleRulesHoldAtEveryPosition)
{
    const double nan = kNanD;
    // Mode 2 stands with mode 1 here, unlike in the float test, because the double clamps take any
    // nonzero mode as above.
    for (int mode : {1, 2, 0})
    {
        const std::vector<Member<double>> members = doubleMembers(family(), {0.0, 0.0, 0.0, 0.0, 1.0, 0.0}, mode);
        const std::vector<Row<double>> rows =
            mode != 0 ? std::vector<Row<double>>{{-0.0, 0.0}, {nan, 0.0}, {1.0, 0.0}, {-1.0, -1.0}}
                      : std::vector<Row<double>>{{nan, 0.0}, {-0.0, 0.0}, {1.0, 1.0}, {-1.0, 0.0}};
        SCOPED_TRACE("mode " + std::to_string(mode));
        expectRows(named(members, "clampAtLevelDouble"), rows);
        expectRows(named(members, "clampAtLevelInPlaceDouble"), rows);
    }
    // Level 1, value 7: below replaces a NaN, above keeps it; the level
    // itself stays in both.
    const std::vector<Member<double>> members = doubleMembers(family(), {1.0, 7.0, 0.0, -5.0, 1.0, 5.0}, 1);
    // The infinities are on the side that gets replaced, and the row for 1 checks that the
    // comparison with the level is not off by equality.
    const std::vector<Row<double>> below = {{nan, 7.0}, {1.0, 1.0}, {0.5, 7.0}, {2.0, 2.0}, {-kInfD, 7.0}};
    // The NaN row demands the same bits back, not just some NaN.
    const std::vector<Row<double>> above = {{nan, nan}, {1.0, 1.0}, {0.5, 0.5}, {2.0, 7.0}, {kInfD, 7.0}};
    expectRows(named(members, "replaceBelowDouble"), below);
    expectRows(named(members, "replaceBelowInPlaceDouble"), below);
    expectRows(named(members, "replaceAboveDouble"), above);
    expectRows(named(members, "replaceAboveInPlaceDouble"), above);
    // Level +0: -0 compares equal and stays, below it the value.
    const std::vector<Member<double>> zero = doubleMembers(family(), {0.0, 7.0, 0.0, 0.0, 1.0, 0.0}, 1);
    // 1e-300 is an ordinary double but rounds to zero as a float, so a member comparing in single
    // precision would take -1e-300 for equal to the level and fail to replace it.
    const std::vector<Row<double>> belowZero = {{-0.0, -0.0}, {0.0, 0.0}, {-1e-300, 7.0}, {1e-300, 1e-300}};
    expectRows(named(zero, "replaceBelowDouble"), belowZero);
    expectRows(named(zero, "replaceBelowInPlaceDouble"), belowZero);
    // A NaN level: below replaces every element, above none.
    const std::vector<Member<double>> nanLevel = doubleMembers(family(), {nan, 7.0, 0.0, 0.0, 1.0, 0.0}, 1);
    // No comparison with a NaN level holds, so level <= x fails even for elements that are
    // ordinary numbers, and each becomes 7.
    const std::vector<Row<double>> everyElement = {{1.0, 7.0}, {-kInfD, 7.0}, {nan, 7.0}, {-0.0, 7.0}};
    const std::vector<Row<double>> noElement = {{1.0, 1.0}, {kInfD, kInfD}, {-0.0, -0.0}};
    expectRows(named(nanLevel, "replaceBelowDouble"), everyElement);
    expectRows(named(nanLevel, "replaceBelowInPlaceDouble"), everyElement);
    expectRows(named(nanLevel, "replaceAboveDouble"), noElement);
    expectRows(named(nanLevel, "replaceAboveInPlaceDouble"), noElement);
    // Back to the list with level 1, whose lo 0, hi 1 and replacement values -5 and 5 serve these
    // rows.
    const std::vector<Row<double>> outside = {{-0.5, -5.0}, {1.5, 5.0}, {0.0, 0.0}, {1.0, 1.0}, {nan, -5.0}};
    expectRows(named(members, "replaceOutsideDouble"), outside);
    expectRows(named(members, "replaceOutsideInPlaceDouble"), outside);
    // With lo 2 and hi 1, 1.5 lies on the wrong side of both levels and takes the lower value,
    // while 3 is only above hi.
    const std::vector<Member<double>> crossed = doubleMembers(family(), {0.0, 0.0, 2.0, -5.0, 1.0, 5.0}, 1);
    expectRows(named(crossed, "replaceOutsideDouble"), {{1.5, -5.0}, {3.0, 5.0}});
    expectRows(named(crossed, "replaceOutsideInPlaceDouble"), {{1.5, -5.0}, {3.0, 5.0}});
    // The level is 1 here: both zeros are raised to magnitude 1 and keep their sign bits apart.
    expectRows(named(members, "clampAbsBelowDouble"),
               {{-0.5, -1.0}, {-0.0, -1.0}, {0.0, 1.0}, {3.0, 3.0}, {-3.0, -3.0}, {-nan, -1.0}});
    expectRows(named(members, "clampAbsAboveDouble"), {{-0.5, -0.5}, {3.0, 1.0}, {-3.0, -1.0}, {nan, 1.0}});
    // The negated NaN must come back as the plain one, so only its sign bit may change.
    expectRows(named(members, "applyAbsDouble"), {{-0.0, 0.0}, {-2.5, 2.5}, {-nan, nan}, {-kInfD, kInfD}});
}

TEST_P(ElementThresholds, Int16RulesHoldAtEveryPosition)
{
    for (int mode : {1, 2, 0})
    {
        const std::vector<Member<int16_t>> members = int16Members(family(), {5.0, 0.0, 0.0, 0.0, 1.0, 0.0}, mode);
        // The rows step across level 5 by one on each side and add both ends of the type, where a
        // comparison made by subtracting in 16 bits would wrap.
        const std::vector<Row<int16_t>> rows =
            mode != 0 ? std::vector<Row<int16_t>>{{4, 4}, {5, 5}, {6, 5}, {32767, 5}, {-32768, -32768}}
                      : std::vector<Row<int16_t>>{{4, 5}, {5, 5}, {6, 6}, {32767, 32767}, {-32768, 5}};
        SCOPED_TRACE("mode " + std::to_string(mode));
        expectRows(named(members, "clampAtLevelInt16"), rows);
    }
    // One list for the remaining rules: level 100 with value -7, and the range -10..10 with -50
    // and 50 outside it.
    const std::vector<Member<int16_t>> members = int16Members(family(), {100.0, -7.0, -10.0, -50.0, 10.0, 50.0}, 1);
    expectRows(named(members, "replaceBelowInt16"), {{99, -7}, {100, 100}, {-32768, -7}, {32767, 32767}});
    expectRows(named(members, "replaceAboveInt16"), {{101, -7}, {100, 100}, {-32768, -32768}, {32767, -7}});
    // -10 and 10 stay while -11 and 11 are replaced, so both ends of the range are inclusive.
    const std::vector<Row<int16_t>> outside = {{-11, -50}, {-10, -10}, {10, 10}, {11, 50}, {-32768, -50}, {32767, 50}};
    expectRows(named(members, "replaceOutsideInt16"), outside);
    expectRows(named(members, "replaceOutsideInPlaceInt16"), outside);
    // With lo 10 and hi -10, 0 is outside on both sides and takes the lower value -50; 11 passes
    // the lower test and takes 50.
    const std::vector<Member<int16_t>> crossed = int16Members(family(), {0.0, 0.0, 10.0, -50.0, -10.0, 50.0}, 1);
    expectRows(named(crossed, "replaceOutsideInt16"), {{0, -50}, {11, 50}, {-11, -50}});
    expectRows(named(crossed, "replaceOutsideInPlaceInt16"), {{0, -50}, {11, 50}, {-11, -50}});
    // -32768 has no positive counterpart in 16 bits, so a member that goes through the absolute
    // value must still arrive at -100 here.
    expectRows(named(members, "clampAbsAboveInt16"), {{-32768, -100}, {32767, 100}, {-50, -50}, {100, 100}});
    // The same extreme must stay as it is here, because its magnitude is already beyond 100.
    expectRows(named(members, "clampAbsBelowInt16"),
               {{0, 100}, {99, 100}, {-1, -100}, {-99, -100}, {100, 100}, {-100, -100}, {-32768, -32768}});
    // The absolute value of -32768 saturates at 32767.
    expectRows(named(members, "applyAbsInt16"), {{-32768, 32767}, {-1, 1}, {32767, 32767}, {0, 0}});
}

TEST_P(ElementThresholds, Int32RulesHoldAtEveryPosition)
{
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    // Level 5 drives the clamps, and the range -10..10 drives the replacements.
    const std::vector<Member<int32_t>> members = int32Members(family(), {5.0, 0.0, -10.0, -50.0, 10.0, 50.0});
    // The ends of the type check that the comparison is signed and doesn't overflow: the smallest
    // value must rise to 5 and the largest must stay.
    const std::vector<Row<int32_t>> raise = {{4, 5}, {5, 5}, {6, 6}, {kMin, 5}, {kMax, kMax}};
    const std::vector<Row<int32_t>> lower = {{4, 4}, {5, 5}, {6, 5}, {kMin, kMin}, {kMax, 5}};
    expectRows(named(members, "clampBelowInt32"), raise);
    expectRows(named(members, "clampBelowInPlaceInt32"), raise);
    expectRows(named(members, "clampAboveInt32"), lower);
    expectRows(named(members, "clampAboveInPlaceInt32"), lower);
    const std::vector<Row<int32_t>> outside = {{-11, -50}, {-10, -10}, {10, 10}, {11, 50}, {kMin, -50}, {kMax, 50}};
    expectRows(named(members, "replaceOutsideInt32"), outside);
    expectRows(named(members, "replaceOutsideInPlaceInt32"), outside);
    // Level stays 5 but isn't used here; only the reversed range matters to these two members.
    const std::vector<Member<int32_t>> crossed = int32Members(family(), {5.0, 0.0, 10.0, -50.0, -10.0, 50.0});
    expectRows(named(crossed, "replaceOutsideInt32"), {{0, -50}, {11, 50}, {-11, -50}});
    expectRows(named(crossed, "replaceOutsideInPlaceInt32"), {{0, -50}, {11, 50}, {-11, -50}});
    expectRows(named(members, "clampAbsAboveInt32"), {{kMin, -5}, {kMax, 5}, {-3, -3}, {5, 5}});
    // The smallest int32 stays as it is, since std::min of it and -5 is itself.
    expectRows(named(members, "clampAbsBelowInt32"), {{0, 5}, {-3, -5}, {3, 5}, {-5, -5}, {kMin, kMin}, {7, 7}});
    // Negating the smallest int32 doesn't fit in 32 bits, so the member must saturate to the
    // largest.
    expectRows(named(members, "applyAbsInt32"), {{kMin, kMax}, {-1, 1}, {kMax, kMax}, {0, 0}});
}

TEST_P(ElementThresholds, EveryMemberFollowsItsRuleAtEveryOffset)
{
    // The levels lie inside the -4..4 range of the drawn values, and -7 and 9 lie outside it, so
    // an element replaced by either stands out. All six numbers are exact in float, so the casts
    // lose nothing.
    const Levels levels{0.5, -3.0, -1.0, -7.0, 1.5, 9.0};
    // Modes 1 and 0 cover both directions; the row tables cover mode 2. Members that take no mode
    // simply run twice on the same values.
    for (int mode : {1, 0})
    {
        sweepMembers(floatMembers(family(), levels, mode), levels);
        sweepMembers(doubleMembers(family(), levels, mode), levels);
    }
    // Chosen to fit in 16 bits, with 4 * hi = 1000 wide enough to reach past lo at -300 as well as
    // past hi.
    const Levels integerLevels{100.0, -7.0, -300.0, -1000.0, 250.0, 1000.0};
    for (int mode : {1, 0})
        sweepMembers(int16Members(family(), integerLevels, mode), integerLevels);
    // These levels need more than 16 bits, so a member that narrows them would fail. The levels
    // are written twice, once for the rules and once for the drawn values, and must be kept equal
    // so that the draws fall around the thresholds.
    sweepMembers(int32Members(family(), {100000.0, 0.0, -300000.0, -1000.0, 250000.0, 1000.0}),
                 {100000.0, 0.0, -300000.0, -1000.0, 250000.0, 1000.0});
}

// count elements from byteOffset into a fresh two-page mapping whose first
// page is made read-only after the values are written: the elements there
// must not be written (they do not change), those on the second page follow
// the rule.
template <typename T>
void expectReadOnlyPrefixUnwritten(const Member<T>& member, const std::vector<T>& unchanged, const std::vector<T>& tail)
{
    if (!member.call)
        return;
    // Asked from the system because mprotect works on whole pages and their size varies between
    // machines.
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    void* mapping = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // A fatal assertion leaves only this helper, so the calling test goes on with its next member.
    ASSERT_NE(mapping, MAP_FAILED);
    auto* bytes = static_cast<unsigned char*>(mapping);
    // The prefix ends exactly at the page boundary, so it must fit in one page. Its length also
    // sets the alignment of the array: 3 int32 take 12 bytes, so the array starts 4 bytes past a
    // multiple of 16.
    const std::size_t first = page - unchanged.size() * sizeof(T);
    std::memcpy(bytes + first, unchanged.data(), unchanged.size() * sizeof(T));
    std::memcpy(bytes + page, tail.data(), tail.size() * sizeof(T));
    // Protection comes after the copies, which would fault otherwise. From here a write to the
    // prefix kills the process with a signal, even if it stores the value already there; that is
    // how a needless write is detected.
    ASSERT_EQ(mprotect(mapping, page, PROT_READ), 0);
    auto* array = reinterpret_cast<T*>(bytes + first);
    const int n = static_cast<int>(unchanged.size() + tail.size());
    // The source argument is ignored by the in-place members this is meant for. A 16-byte block
    // counted from an unaligned start could cover elements of both pages, and writing it would
    // fault.
    member.call(array, array, n);
    // Only the tail is compared, since the prefix can't have changed without a fault. This shows
    // that the member does still write where a change is due.
    for (std::size_t i = 0; i < tail.size(); ++i)
    {
        T got;
        std::memcpy(&got, bytes + page + i * sizeof(T), sizeof got);
        EXPECT_TRUE(sameBits(got, member.rule(tail[i]))) << member.name << " element " << i << " past the page";
    }
    munmap(mapping, 2 * page);
}

TEST_P(ElementThresholds, SkippingMembersLeaveUnchangedBlocksUnwritten)
{
    // With these levels, 7 is left alone by the clamp from below and by the replacement outside
    // -10..10.
    const std::vector<Member<int32_t>> integers = int32Members(family(), {5.0, 0.0, -10.0, -50.0, 10.0, 50.0});
    // The counts vary the start: 1, 3 and 13 leave the array off a 16-byte boundary for both
    // element sizes, while 4, 8 and 40 put it on one.
    for (int count : {1, 3, 4, 8, 13, 40})
    {
        SCOPED_TRACE(std::to_string(count) + " unchanged elements");
        const std::vector<int32_t> inside(static_cast<std::size_t>(count), 7);
        // Mixes elements that each rule changes with elements it keeps: the clamp from below
        // raises -20 and 3 to 5 and keeps 20, and the replacement turns -20 into -50 and 20 into
        // 50 and keeps 3.
        const std::vector<int32_t> changing = {-20, 3, 20, 7, 9, -1, 40, 0, 11};
        expectReadOnlyPrefixUnwritten(named(integers, "clampBelowInPlaceInt32"), inside, changing);
        // The clamp from above would lower 7 to 5, so its prefix is made of 2s instead.
        expectReadOnlyPrefixUnwritten(named(integers, "clampAboveInPlaceInt32"), std::vector<int32_t>(inside.size(), 2),
                                      changing);
        expectReadOnlyPrefixUnwritten(named(integers, "replaceOutsideInPlaceInt32"), inside, changing);
        // Level 1 and value 7: 1.5 is kept by the below rule and 0.5 by the above rule, hence a
        // different prefix for each.
        const std::vector<Member<double>> doubles = doubleMembers(family(), {1.0, 7.0, 0.0, 0.0, 1.0, 0.0}, 1);
        // The below rule replaces 0.5, NaN and -3, while the above rule replaces only 2. The 1
        // equals the level and stays under both.
        const std::vector<double> changingDoubles = {0.5, 2.0, kNanD, 1.0, -3.0};
        expectReadOnlyPrefixUnwritten(named(doubles, "replaceBelowInPlaceDouble"),
                                      std::vector<double>(inside.size(), 1.5), changingDoubles);
        expectReadOnlyPrefixUnwritten(named(doubles, "replaceAboveInPlaceDouble"),
                                      std::vector<double>(inside.size(), 0.5), changingDoubles);
    }
}

// Bodies declared with TEST_P run only through an instantiation, so all tests of this fixture
// depend on this line.
INSTANTIATE_FOR_EVERY_KERNEL_SET_WITH(ElementThresholds, elementThreshold.replaceOutside);
} // namespace element_threshold_test
