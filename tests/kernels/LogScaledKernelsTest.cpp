// The scaled integer logarithms of every set with them, and the multiplier
// of a scale factor: known values, the clamp and the 16-bit saturation,
// zero and negative inputs with the first bad element's code; bit for bit
// against models of the group and two-pass paths (the set's order of the
// multiplication by the multiplier), in every rounding mode the caller may
// set; which elements take the two-pass path by each member's alignment
// rule; and the work area as small as the member's layout allows, with
// what it holds afterwards.

#include "tests/kernels/support/FloatBits.h"
#include "tests/kernels/support/GuardedBuffer.h"
#include "tests/kernels/support/KernelSets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <random>
#include <utility>
#include <vector>

namespace log_scaled_test
{
constexpr std::int32_t kBadInt32 = static_cast<std::int32_t>(0x80000000u);
constexpr std::int32_t kBadInt16 = -32768;
constexpr std::int32_t kClampLimit = 2147483520;
constexpr std::uint32_t kLn2Bits = 0x3F317218u;

class LogScaled : public KernelSetTest
{
};

enum class Kind
{
    int32,
    inPlaceInt32,
    int32ToInt16,
    int16,
    inPlaceInt16,
};

struct Member
{
    Kind kind;
    const char* name;
    std::size_t inSize;
    std::size_t outSize;
    bool inPlace;
};

const Member kMembers[] = {
    {Kind::int32, "int32", 4, 4, false},
    {Kind::inPlaceInt32, "inPlaceInt32", 4, 4, true},
    {Kind::int32ToInt16, "int32ToInt16", 4, 2, false},
    {Kind::int16, "int16", 2, 2, false},
    {Kind::inPlaceInt16, "inPlaceInt16", 2, 2, true},
};

const Member& member(Kind kind)
{
    return kMembers[static_cast<int>(kind)];
}

int callMember(const LogScaledFamily& f, Kind kind, void* src, void* dst, int n, float v, int scaleFactor, void* work)
{
    switch (kind)
    {
    case Kind::int32:
        return f.int32(static_cast<const std::int32_t*>(src), static_cast<std::int32_t*>(dst), n, &v, work);
    case Kind::inPlaceInt32: return f.inPlaceInt32(static_cast<std::int32_t*>(src), n, &v, work);
    case Kind::int32ToInt16:
        return f.int32ToInt16(static_cast<const std::int32_t*>(src), static_cast<std::int16_t*>(dst), n, scaleFactor,
                              work);
    case Kind::int16:
        return f.int16(static_cast<const std::int16_t*>(src), static_cast<std::int16_t*>(dst), n, scaleFactor, work);
    case Kind::inPlaceInt16: return f.inPlaceInt16(static_cast<std::int16_t*>(src), n, scaleFactor, work);
    }
    return -1;
}

// Where the member keeps a block of the two-pass path in the work area:
// exponents then reduced values, reduced values then exponents, or only
// one of them (the other in the destination).
enum class Keeps
{
    exponentsThenReduced,
    reducedThenExponents,
    exponentsOnly,
    reducedOnly,
};

Keeps keepsOf(LogScaledWork work, Kind kind)
{
    if (work == LogScaledWork::blocksInWork)
        return Keeps::exponentsThenReduced;
    switch (kind)
    {
    case Kind::int32: return Keeps::exponentsOnly;
    case Kind::inPlaceInt32: return Keeps::exponentsThenReduced;
    case Kind::inPlaceInt16:
        return work == LogScaledWork::apartWhereRoomExponentsFirst ? Keeps::exponentsThenReduced
                                                                   : Keeps::reducedThenExponents;
    default: return Keeps::reducedOnly;
    }
}

std::size_t workBytesPerElement(Keeps keeps)
{
    return keeps == Keeps::exponentsOnly || keeps == Keeps::reducedOnly ? 4 : 8;
}

struct ScaledRun
{
    std::vector<std::int32_t> out;
    int code;
    std::vector<std::uint32_t> work; // its words after the call, 0x5C5C5C5C before
};

// The member on x with the source `srcOffset` and the destination
// `dstOffset` bytes past a 16-byte boundary, the work area exactly as large
// as its layout needs for `body` elements of the two-pass path, with a page
// after it.
ScaledRun runMember(const KernelSetDescriptor& set, const Member& m, const std::vector<std::int32_t>& x,
                    std::size_t srcOffset, std::size_t dstOffset, int scaleFactor, float v, std::size_t body)
{
    const std::size_t n = x.size();
    GuardedBuffer src(m.inSize * n, srcOffset, GuardSide::after, 16);
    for (std::size_t i = 0; i < n; ++i)
        if (m.inSize == 4)
            src.set<std::int32_t>(i, x[i]);
        else
            src.set<std::int16_t>(i, static_cast<std::int16_t>(x[i]));
    GuardedBuffer dst(m.inPlace ? 0 : m.outSize * n, dstOffset, GuardSide::after, 16);
    dst.fill(0x5C);
    GuardedBuffer work(32 + workBytesPerElement(keepsOf(set.logScaled.work, m.kind)) * body, 0, GuardSide::after, 16);
    work.fill(0x5C);
    const int code = callMember(set.logScaled, m.kind, src.data(), m.inPlace ? src.data() : dst.data(),
                                static_cast<int>(n), v, scaleFactor, work.data());
    EXPECT_TRUE(work.guardsIntact());
    const GuardedBuffer& out = m.inPlace ? src : dst;
    EXPECT_TRUE(out.guardsIntact());
    std::vector<std::int32_t> results(n);
    for (std::size_t i = 0; i < n; ++i)
        results[i] = m.outSize == 4 ? out.get<std::int32_t>(i) : out.get<std::int16_t>(i);
    if (!m.inPlace)
    {
        for (std::size_t i = 0; i < n; ++i)
            EXPECT_EQ(m.inSize == 4 ? src.get<std::int32_t>(i) : src.get<std::int16_t>(i), x[i])
                << "the source is left as it was";
    }
    return {results, code, work.values<std::uint32_t>()};
}

float multiplierOf(int scaleFactor)
{
    return std::ldexp(1.0f, -scaleFactor);
}

// ---- Models of the two paths ----

struct Reduced
{
    int e;
    float m;
};

Reduced reduceInput(std::int32_t x)
{
    const std::uint32_t b = floatBits(static_cast<float>(x));
    const int e = static_cast<std::int32_t>((b & 0xFF800000u) - 0x3F000000u) >> 23;
    const std::uint32_t f = b & 0x007FFFFFu;
    if (f < 0x3504F2u)
        return {e - 1, floatFromBits(f | 0x3F800000u)};
    return {e, floatFromBits(f | 0x3F000000u)};
}

// P(z) folded with s and v in the set's order, plus e (v ln 2), clamped,
// converted in the current rounding mode, saturated to the destination.
std::int32_t scaledResult(float s, int e, float v, std::size_t outSize, bool reducedFirst)
{
    const float z = s * s;
    float p = floatFromBits(0x3E7353DAu) * z + floatFromBits(0x3E920CCAu);
    p = p * z + floatFromBits(0x3ECCCD95u);
    p = p * z + floatFromBits(0x3F2AAAAAu);
    p = p * z + 2.0f;
    const float scaled = reducedFirst ? p * (s * v) : (s * p) * v;
    float y = scaled + static_cast<float>(e) * (v * floatFromBits(kLn2Bits));
    y = std::fmin(std::fmax(y, -2147483520.0f), 2147483520.0f);
    const std::int32_t r = static_cast<std::int32_t>(std::nearbyint(y));
    return outSize == 4 ? r : std::min(32767, std::max(-32768, r));
}

std::int32_t badResult(std::size_t outSize)
{
    return outSize == 4 ? kBadInt32 : kBadInt16;
}

struct Model
{
    float v;
    std::size_t outSize;
    bool reducedFirst;

    std::int32_t group(std::int32_t x) const
    {
        if (x <= 0)
            return badResult(outSize);
        const Reduced r = reduceInput(x);
        return scaledResult((r.m - 1.0f) / (r.m + 1.0f), r.e, v, outSize, reducedFirst);
    }

    // The first pass over one block of 8: e and s, elements i and i + 4
    // sharing one division.
    static void reduceBlock(const std::int32_t* x, std::int32_t* e, float* s)
    {
        for (int i = 0; i < 4; ++i)
        {
            const Reduced r1 = reduceInput(x[i]);
            const Reduced r2 = reduceInput(x[i + 4]);
            const float a1 = r1.m + 1.0f;
            const float a2 = r2.m + 1.0f;
            const float w = 1.0f / (a1 * a2);
            s[i] = ((r1.m - 1.0f) * a2) * w;
            s[i + 4] = ((r2.m - 1.0f) * a1) * w;
            e[i] = r1.e;
            e[i + 4] = r2.e;
        }
    }

    void block(const std::int32_t* x, std::int32_t* out) const
    {
        std::int32_t e[8];
        float s[8];
        reduceBlock(x, e, s);
        for (int i = 0; i < 8; ++i)
            out[i] = x[i] <= 0 ? badResult(outSize) : scaledResult(s[i], e[i], v, outSize, reducedFirst);
    }

    // `head` elements by groups, then `body` by blocks, the rest by groups.
    std::vector<std::int32_t> paths(const std::vector<std::int32_t>& x, std::size_t head, std::size_t body) const
    {
        std::vector<std::int32_t> out(x.size());
        for (std::size_t i = 0; i < x.size(); ++i)
            out[i] = group(x[i]);
        for (std::size_t b = head; b + 8 <= head + body; b += 8)
            block(x.data() + b, out.data() + b);
        return out;
    }
};

Model modelFor(const KernelSetDescriptor& set, const Member& m, float v)
{
    return {v, m.outSize, set.logScaled.multipliesReducedFirst};
}

// Pairs (a, b) in [1, largest] whose results differ between the paths when
// a and b share a block's division: placed in a block, they show which path
// ran.
std::vector<std::pair<std::int32_t, std::int32_t>> tellingPairs(const Model& model, std::int32_t largest)
{
    std::vector<std::pair<std::int32_t, std::int32_t>> pool;
    std::mt19937 rng(static_cast<unsigned>(largest));
    std::uniform_int_distribution<std::int32_t> pick(1, largest);
    for (int tries = 0; pool.size() < 16 && tries < 4000000; ++tries)
    {
        std::int32_t x[8] = {pick(rng), 1, 1, 1, pick(rng), 1, 1, 1};
        std::int32_t out[8];
        model.block(x, out);
        if (out[0] != model.group(x[0]) || out[4] != model.group(x[4]))
            pool.emplace_back(x[0], x[4]);
    }
    return pool;
}

// ---- Known values ----

TEST_P(LogScaled, KnownValuesSaturationAndTheClampOnBothPaths)
{
    struct Case
    {
        Kind kind;
        int scaleFactor;
        float v; // the int32 members' multiplier
        std::int32_t input;
        std::int32_t expected;
        int code;
    };
    const Case cases[] = {
        {Kind::int32, 0, 1000.0f, 10, 2303, 0}, // round(1000 ln 10)
        {Kind::inPlaceInt32, 0, 1000.0f, 10, 2303, 0},
        {Kind::int32, 0, 1.0f, 1, 0, 0},
        {Kind::int32, 0, 1.0f, 3, 1, 0},
        {Kind::int32, 0, 1.0f, 0, kBadInt32, 2},
        {Kind::int32, 0, 1.0f, -3, kBadInt32, 4},
        {Kind::int32, 0, 1.0f, kBadInt32, kBadInt32, 4},
        {Kind::inPlaceInt32, 0, 1.0f, 3, 1, 0},
        {Kind::inPlaceInt32, 0, 1.0f, 0, kBadInt32, 2},
        {Kind::inPlaceInt32, 0, 1.0f, -1, kBadInt32, 4},
        {Kind::int32, 0, 1073741824.0f, 2147483647, kClampLimit, 0},
        {Kind::int32, 0, -1073741824.0f, 2147483647, -kClampLimit, 0},
        {Kind::inPlaceInt32, 0, 1e30f, 2, kClampLimit, 0},
        {Kind::int16, 0, 1.0f, 1, 0, 0},
        {Kind::int16, -10, 1024.0f, 32767, 10647, 0}, // round(1024 ln 32767)
        {Kind::int16, -12, 4096.0f, 32767, 32767, 0}, // 42588 saturates
        {Kind::int16, -10, 1024.0f, 30000, 10556, 0}, // 10556.37
        {Kind::inPlaceInt16, -10, 1024.0f, 32767, 10647, 0},
        {Kind::inPlaceInt16, -12, 4096.0f, 32767, 32767, 0},
        {Kind::int32ToInt16, -10, 1024.0f, 2147483647, 22003, 0}, // the input rounds to 2^31
        {Kind::int32ToInt16, -11, 2048.0f, 2147483647, 32767, 0},
        {Kind::int32ToInt16, -12, 4096.0f, 32767, 32767, 0},
        {Kind::int32ToInt16, 3, 0.125f, 1000000, 2, 0}, // 1.727
        {Kind::int16, 0, 1.0f, 0, kBadInt16, 2},
        {Kind::int16, 0, 1.0f, -1, kBadInt16, 4},
        {Kind::int16, 0, 1.0f, -32768, kBadInt16, 4},
        {Kind::inPlaceInt16, 0, 1.0f, 0, kBadInt16, 2},
        {Kind::int32ToInt16, 0, 1.0f, 0, kBadInt16, 2},
        {Kind::int32ToInt16, 0, 1.0f, -70000, kBadInt16, 4},
    };
    // Alone (a group) and in the body of 64 aligned elements, among twos.
    for (const Case& c : cases)
        for (std::size_t at : {std::size_t{0}, std::size_t{13}, std::size_t{40}})
        {
            const Member& m = member(c.kind);
            SCOPED_TRACE(::testing::Message() << m.name << " of " << c.input << " at " << at);
            std::vector<std::int32_t> x(at == 0 ? 1 : 64, 2);
            x[at] = c.input;
            const ScaledRun run = runMember(set(), m, x, 0, 0, c.scaleFactor, c.v, at == 0 ? 0 : 64);
            EXPECT_EQ(run.code, c.code);
            EXPECT_EQ(run.out[at], c.expected);
        }
}

TEST_P(LogScaled, TheFirstBadElementDecidesTheCodeAndEveryElementIsWritten)
{
    struct Case
    {
        std::size_t negativeAt;
        std::size_t zeroAt;
        int code;
    };
    // 40 elements on a 16-byte boundary: all in the body of every member;
    // 2 bytes off it: all in groups for the 32-bit sources, a head of 7
    // before the body for the 16-bit ones.
    const Case cases[] = {{3, 9, 4}, {9, 3, 2}, {36, 37, 4}, {38, 37, 2}, {0, 39, 4}, {7, 5, 2}};
    for (const Member& m : kMembers)
        for (std::size_t offset : {std::size_t{0}, std::size_t{2}})
            for (const Case& c : cases)
            {
                SCOPED_TRACE(::testing::Message() << m.name << " offset " << offset << ", negative at " << c.negativeAt
                                                  << ", zero at " << c.zeroAt);
                std::vector<std::int32_t> x(40, 10);
                x[c.negativeAt] = -10;
                x[c.zeroAt] = 0;
                const ScaledRun run = runMember(set(), m, x, offset, offset, 0, 1.0f, 40);
                EXPECT_EQ(run.code, c.code);
                for (std::size_t i = 0; i < x.size(); ++i)
                    EXPECT_EQ(run.out[i], x[i] == 10 ? 2 : badResult(m.outSize)) << "element " << i;
            }
}

// ---- Rounding ----

TEST_P(LogScaled, FollowsThePathModelsInEveryRoundingModeTheCallerSets)
{
    // The kernels leave MXCSR alone: every step, the conversion included,
    // rounds in the caller's mode, as the model's do under the same mode.
    const int modes[] = {FE_TONEAREST, FE_DOWNWARD, FE_UPWARD, FE_TOWARDZERO};
    std::mt19937 rng(1693);
    for (const Member& m : kMembers)
        for (int mode : modes)
        {
            SCOPED_TRACE(::testing::Message() << m.name << " rounding mode " << mode);
            const int scaleFactor = m.outSize == 2 ? -10 : -20;
            const float v = multiplierOf(scaleFactor);
            std::uniform_int_distribution<std::int32_t> pick(-3, m.inSize == 2 ? 32767 : 2147483647);
            // 64 elements on a boundary take the body, 31 the groups.
            for (std::size_t n : {std::size_t{64}, std::size_t{31}})
            {
                std::vector<std::int32_t> x(n);
                for (std::int32_t& value : x)
                    value = pick(rng);
                std::fesetround(mode);
                const std::vector<std::int32_t> expected = modelFor(set(), m, v).paths(x, 0, n == 64 ? 64 : 0);
                const unsigned before = mxcsr();
                const ScaledRun run = runMember(set(), m, x, 0, 0, scaleFactor, v, n);
                const unsigned after = mxcsr();
                std::fesetround(FE_TONEAREST);
                EXPECT_EQ(after & ~kMxcsrFlags, before & ~kMxcsrFlags);
                EXPECT_EQ(run.out, expected);
            }
        }
}

// ---- Paths and work areas ----

TEST_P(LogScaled, EachMemberTakesTheTwoPassPathByItsAlignmentRuleInItsWorkArea)
{
    struct Case
    {
        Kind kind;
        int n;
        std::size_t srcOffset;
        std::size_t dstOffset;
        std::size_t head; // elements before the body
        std::size_t body; // elements in it
    };
    const Case cases[] = {
        {Kind::int32, 40, 4, 4, 3, 32},         {Kind::int32, 40, 0, 0, 0, 40},
        {Kind::int32, 32, 4, 4, 3, 24},         {Kind::int32, 31, 0, 0, 0, 0},
        {Kind::int32, 40, 4, 8, 0, 0},          {Kind::int32, 40, 4, 0, 0, 0},
        {Kind::int32, 40, 2, 2, 0, 0},          {Kind::inPlaceInt32, 40, 4, 0, 3, 32},
        {Kind::inPlaceInt32, 40, 2, 0, 0, 0},   {Kind::inPlaceInt32, 31, 0, 0, 0, 0},
        {Kind::int32ToInt16, 40, 4, 2, 3, 32},  {Kind::int32ToInt16, 40, 4, 7, 3, 32},
        {Kind::int32ToInt16, 40, 0, 8, 0, 40},  {Kind::int32ToInt16, 40, 6, 6, 0, 0},
        {Kind::int16, 40, 2, 2, 7, 32},         {Kind::int16, 40, 0, 0, 0, 40},
        {Kind::int16, 40, 2, 4, 0, 0},          {Kind::int16, 40, 1, 1, 0, 0},
        {Kind::int16, 31, 0, 0, 0, 0},          {Kind::inPlaceInt16, 40, 2, 0, 7, 32},
        {Kind::inPlaceInt16, 40, 14, 0, 1, 32}, {Kind::inPlaceInt16, 40, 1, 0, 0, 0},
        {Kind::inPlaceInt16, 31, 0, 0, 0, 0},
    };
    std::mt19937 rng(1694);
    std::map<std::pair<int, std::int32_t>, std::vector<std::pair<std::int32_t, std::int32_t>>> pools;
    for (const Case& c : cases)
    {
        const Member& m = member(c.kind);
        SCOPED_TRACE(::testing::Message()
                     << m.name << " of " << c.n << ", source at " << c.srcOffset << ", destination at " << c.dstOffset);
        // Scale factors whose results run to the destination's range, where
        // a last-bit difference of the two paths often changes the integer.
        const bool narrow = m.outSize == 2;
        const int scaleFactor = narrow ? -11 : -20;
        const float v = multiplierOf(scaleFactor);
        const Model model = modelFor(set(), m, v);
        // From 16-bit sources the results rarely differ at all: there the
        // work area below shows the path.
        const std::int32_t largest = m.inSize == 2 ? 32767 : narrow ? 8000000 : 2147483647;
        auto& pairs = pools[{static_cast<int>(m.outSize), largest}];
        if (m.inSize == 4 && pairs.empty())
            pairs = tellingPairs(model, largest);
        if (m.inSize == 4)
        {
            ASSERT_GE(pairs.size(), 4u);
        }

        // Telling pairs in every block the body would form from the
        // source's 16-byte boundary, whether or not it runs.
        std::uniform_int_distribution<std::int32_t> pick(1, largest);
        std::vector<std::int32_t> x(static_cast<std::size_t>(c.n));
        for (std::int32_t& value : x)
            value = pick(rng);
        const bool onGrid = c.srcOffset % m.inSize == 0;
        const std::size_t wouldBeHead = onGrid ? (16 - c.srcOffset % 16) % 16 / m.inSize : x.size();
        std::size_t next = 0;
        if (m.inSize == 4)
            for (std::size_t b = wouldBeHead; b + 8 <= x.size(); b += 8)
                for (std::size_t lane = 0; lane < 4; ++lane, ++next)
                {
                    x[b + lane] = pairs[next % pairs.size()].first;
                    x[b + lane + 4] = pairs[next % pairs.size()].second;
                }

        const std::vector<std::int32_t> expected = model.paths(x, c.head, c.body);
        const ScaledRun run = runMember(set(), m, x, c.srcOffset, c.dstOffset, scaleFactor, v, c.body);
        EXPECT_EQ(run.code, 0);
        for (std::size_t i = 0; i < x.size(); ++i)
            EXPECT_EQ(run.out[i], expected[i]) << "element " << i << " of " << x[i];

        // The work area as the member's layout has it: v and v ln 2 four
        // times each, then per block of the body what the member keeps
        // there; nothing further written.
        const std::vector<std::uint32_t>& words = run.work;
        for (std::size_t i = 0; i < 4; ++i)
        {
            EXPECT_EQ(words[i], floatBits(v));
            EXPECT_EQ(words[4 + i], floatBits(v * floatFromBits(kLn2Bits)));
        }
        const Keeps keeps = keepsOf(set().logScaled.work, m.kind);
        std::size_t word = 8;
        for (std::size_t b = c.head; b < c.head + c.body; b += 8)
        {
            std::int32_t e[8];
            float s[8];
            Model::reduceBlock(x.data() + b, e, s);
            std::vector<std::uint32_t> block;
            const auto addExponents = [&] {
                for (std::int32_t value : e)
                    block.push_back(static_cast<std::uint32_t>(value));
            };
            const auto addReduced = [&] {
                for (float value : s)
                    block.push_back(floatBits(value));
            };
            if (keeps == Keeps::exponentsThenReduced || keeps == Keeps::exponentsOnly)
                addExponents();
            if (keeps != Keeps::exponentsOnly)
                addReduced();
            if (keeps == Keeps::reducedThenExponents)
                addExponents();
            for (std::uint32_t expectedWord : block)
            {
                ASSERT_LT(word, words.size());
                EXPECT_EQ(words[word], expectedWord) << "work word " << word << ", block at " << b;
                ++word;
            }
        }
        for (; word < words.size(); ++word)
            ASSERT_EQ(words[word], 0x5C5C5C5Cu) << "work word " << word;

        // Where the results alone tell the paths apart, they do so here.
        if (!pairs.empty() && onGrid && x.size() >= wouldBeHead + 8)
        {
            const std::size_t otherBody = c.body == 0 ? (x.size() - wouldBeHead) / 8 * 8 : 0;
            EXPECT_NE(model.paths(x, c.body == 0 ? wouldBeHead : 0, otherBody), expected);
        }
    }
}

// ---- The multiplier ----

TEST_P(LogScaled, ScaleFactorToFloatGivesTwoToTheMinusScaleFactor)
{
    for (int scaleFactor = -127; scaleFactor <= 126; ++scaleFactor)
    {
        float v = 0.0f;
        set().logScaled.scaleFactorToFloat(scaleFactor, &v);
        EXPECT_EQ(floatBits(v), floatBits(std::ldexp(1.0f, -scaleFactor))) << "scale factor " << scaleFactor;
    }
    const std::pair<int, float> values[] = {{0, 1.0f}, {3, 0.125f}, {-2, 4.0f}};
    for (const auto& [scaleFactor, expected] : values)
    {
        float v = 0.0f;
        set().logScaled.scaleFactorToFloat(scaleFactor, &v);
        EXPECT_EQ(v, expected) << "scale factor " << scaleFactor;
    }
}

INSTANTIATE_FOR_EVERY_KERNEL_SET_WITH(LogScaled, logScaled.int32);
} // namespace log_scaled_test
