// The AVX set's scaled integer logarithms and the multiplier of a scale
// factor: known values, the clamp and the 16-bit saturation, zero and
// negative inputs with the first bad element's code, the result rounded in
// the caller's MXCSR mode against long double references, and which
// elements take the two-pass path for each member's alignment rule, bit
// for bit against models of both paths and of the scratch area's layout.

#include "kernels/avx/Kernels.h"
#include "tests/kernels/support/FloatBits.h"
#include "tests/kernels/support/GuardedBuffer.h"
#include "tests/kernels/support/KernelTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <random>
#include <utility>
#include <vector>

namespace logScaledKernelsAvxTest
{
namespace
{
constexpr std::int32_t kBadInt32 = static_cast<std::int32_t>(0x80000000u);
constexpr std::int32_t kBadInt16 = -32768;
constexpr std::int32_t kClampLimit = 2147483520;

class LogScaledAvx : public AvxKernelTest
{
};

// ---- The members under one signature ----

// Every member gets both: the int32 ones read v, the others the scale
// factor.
using ScaledCall = int (*)(const void* pSrc, void* pDst, int iCount, float v, int scaleFactor, void* pScratch);

struct Member
{
    const char* name;
    std::size_t inSize;
    std::size_t outSize;
    bool inPlace;
    ScaledCall call;
};

const Member kInt32{"logScaledInt32", 4, 4, false, [](const void* s, void* d, int n, float v, int, void* w) {
                        return logScaledInt32_avx(static_cast<const std::int32_t*>(s), static_cast<std::int32_t*>(d), n,
                                                  &v, w);
                    }};
const Member kInPlaceInt32{"logScaledInPlaceInt32", 4, 4, true, [](const void*, void* d, int n, float v, int, void* w) {
                               return logScaledInPlaceInt32_avx(static_cast<std::int32_t*>(d), n, &v, w);
                           }};
const Member kInt32ToInt16{
    "logScaledInt32ToInt16", 4, 2, false, [](const void* s, void* d, int n, float, int f, void* w) {
        return logScaledInt32ToInt16_avx(static_cast<const std::int32_t*>(s), static_cast<std::int16_t*>(d), n, f, w);
    }};
const Member kInt16{"logScaledInt16", 2, 2, false, [](const void* s, void* d, int n, float, int f, void* w) {
                        return logScaledInt16_avx(static_cast<const std::int16_t*>(s), static_cast<std::int16_t*>(d), n,
                                                  f, w);
                    }};
const Member kInPlaceInt16{"logScaledInPlaceInt16", 2, 2, true, [](const void*, void* d, int n, float, int f, void* w) {
                               return logScaledInPlaceInt16_avx(static_cast<std::int16_t*>(d), n, f, w);
                           }};

const Member* const kMembers[] = {&kInt32, &kInPlaceInt32, &kInt32ToInt16, &kInt16, &kInPlaceInt16};

struct ScaledRun
{
    std::vector<std::int32_t> out;
    int code;
    std::vector<std::uint32_t> scratch; // its words after the call, 0x5C5C5C5C before
};

void writeElements(GuardedBuffer& buffer, std::size_t size, const std::vector<std::int32_t>& x)
{
    for (std::size_t i = 0; i < x.size(); ++i)
        if (size == 4)
            buffer.set<std::int32_t>(i, x[i]);
        else
            buffer.set<std::int16_t>(i, static_cast<std::int16_t>(x[i]));
}

std::vector<std::int32_t> readElements(const GuardedBuffer& buffer, std::size_t size, std::size_t n)
{
    std::vector<std::int32_t> out(n);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = size == 4 ? buffer.get<std::int32_t>(i) : buffer.get<std::int16_t>(i);
    return out;
}

// The member on x with the source `srcOffset` and the destination
// `dstOffset` bytes past a 16-byte boundary, the scratch exactly as large
// as the header asks with a page after it.
ScaledRun runMember(const Member& member, const std::vector<std::int32_t>& x, std::size_t srcOffset,
                    std::size_t dstOffset, int scaleFactor, float v)
{
    const std::size_t n = x.size();
    GuardedBuffer src(member.inSize * n, srcOffset, GuardSide::after, 16);
    writeElements(src, member.inSize, x);
    GuardedBuffer dst(member.inPlace ? 0 : member.outSize * n, dstOffset, GuardSide::after, 16);
    dst.fill(0x5C);
    GuardedBuffer scratch(32 + 8 * n, 0, GuardSide::after, 16);
    scratch.fill(0x5C);
    const int code = member.call(src.data(), member.inPlace ? src.data() : dst.data(), static_cast<int>(n), v,
                                 scaleFactor, scratch.data());
    EXPECT_TRUE(scratch.guardsIntact());
    if (member.inPlace)
    {
        EXPECT_TRUE(src.guardsIntact());
        return {readElements(src, member.inSize, n), code, scratch.values<std::uint32_t>()};
    }
    EXPECT_TRUE(dst.guardsIntact());
    EXPECT_EQ(readElements(src, member.inSize, n), x) << "the source is left as it was";
    return {readElements(dst, member.outSize, n), code, scratch.values<std::uint32_t>()};
}

float multiplierOf(int scaleFactor)
{
    return std::ldexp(1.0f, -scaleFactor);
}

// ---- Models of the two paths ----

struct ScaledReduced
{
    int e;
    float m;
};

ScaledReduced reduceScaledInput(std::int32_t x)
{
    const std::uint32_t b = floatBits(static_cast<float>(x));
    const int e = static_cast<std::int32_t>((b & 0xFF800000u) - 0x3F000000u) >> 23;
    const std::uint32_t f = b & 0x007FFFFFu;
    if (f < 0x3504F2u)
        return {e - 1, floatFromBits(f | 0x3F800000u)};
    return {e, floatFromBits(f | 0x3F000000u)};
}

// (s P(s^2)) v + e (v ln 2), clamped, to the nearest integer (MXCSR's
// default), saturated to the destination.
std::int32_t scaledResult(float s, int e, float v, std::size_t outSize)
{
    const float z = s * s;
    float p = floatFromBits(0x3E7353DAu) * z + floatFromBits(0x3E920CCAu);
    p = p * z + floatFromBits(0x3ECCCD95u);
    p = p * z + floatFromBits(0x3F2AAAAAu);
    p = p * z + 2.0f;
    float y = (s * p) * v + static_cast<float>(e) * (v * floatFromBits(0x3F317218u));
    y = std::fmin(std::fmax(y, -2147483520.0f), 2147483520.0f);
    const std::int32_t r = static_cast<std::int32_t>(std::nearbyint(y));
    return outSize == 4 ? r : std::min(32767, std::max(-32768, r));
}

std::int32_t badResult(std::size_t outSize)
{
    return outSize == 4 ? kBadInt32 : kBadInt16;
}

std::int32_t groupModel(std::int32_t x, float v, std::size_t outSize)
{
    if (x <= 0)
        return badResult(outSize);
    const ScaledReduced r = reduceScaledInput(x);
    return scaledResult((r.m - 1.0f) / (r.m + 1.0f), r.e, v, outSize);
}

// The first pass over one block of 8: e and s, elements i and i + 4 sharing
// one division.
void blockReduceModel(const std::int32_t* x, std::int32_t* e, float* s)
{
    for (int i = 0; i < 4; ++i)
    {
        const ScaledReduced r1 = reduceScaledInput(x[i]);
        const ScaledReduced r2 = reduceScaledInput(x[i + 4]);
        const float a1 = r1.m + 1.0f;
        const float a2 = r2.m + 1.0f;
        const float w = 1.0f / (a1 * a2);
        s[i] = ((r1.m - 1.0f) * a2) * w;
        s[i + 4] = ((r2.m - 1.0f) * a1) * w;
        e[i] = r1.e;
        e[i + 4] = r2.e;
    }
}

void blockModel(const std::int32_t* x, std::int32_t* out, float v, std::size_t outSize)
{
    std::int32_t e[8];
    float s[8];
    blockReduceModel(x, e, s);
    for (int i = 0; i < 8; ++i)
        out[i] = x[i] <= 0 ? badResult(outSize) : scaledResult(s[i], e[i], v, outSize);
}

// The results with `head` elements by groups, then `body` by blocks, the
// rest by groups.
std::vector<std::int32_t> pathModel(const std::vector<std::int32_t>& x, std::size_t head, std::size_t body, float v,
                                    std::size_t outSize)
{
    std::vector<std::int32_t> out(x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
        out[i] = groupModel(x[i], v, outSize);
    for (std::size_t b = head; b + 8 <= head + body; b += 8)
        blockModel(x.data() + b, out.data() + b, v, outSize);
    return out;
}

// Pairs (a, b) in [1, largest] whose results differ between the paths when
// a and b share a block's division: placed in a block, they show which path
// ran.
const std::vector<std::pair<std::int32_t, std::int32_t>>& tellingPairs(std::int32_t largest, float v,
                                                                       std::size_t outSize)
{
    static std::map<std::pair<std::int32_t, float>, std::vector<std::pair<std::int32_t, std::int32_t>>> pools;
    auto& pool = pools[{largest, v}];
    std::mt19937 rng(static_cast<unsigned>(largest));
    std::uniform_int_distribution<std::int32_t> pick(1, largest);
    for (int tries = 0; pool.size() < 16 && tries < 4000000; ++tries)
    {
        std::int32_t x[8] = {pick(rng), 1, 1, 1, pick(rng), 1, 1, 1};
        std::int32_t out[8];
        blockModel(x, out, v, outSize);
        if (out[0] != groupModel(x[0], v, outSize) || out[4] != groupModel(x[4], v, outSize))
            pool.emplace_back(x[0], x[4]);
    }
    return pool;
}

// ---- Known values ----

TEST_F(LogScaledAvx, KnownValuesSaturationAndTheClampOnBothPaths)
{
    struct Case
    {
        const Member* member;
        int scaleFactor;
        float v; // the int32 members' multiplier
        std::int32_t input;
        std::int32_t expected;
        int code;
    };
    const Case cases[] = {
        {&kInt16, -10, 1024.0f, 32767, 10647, 0}, // round(1024 ln 32767)
        {&kInt16, -12, 4096.0f, 32767, 32767, 0}, // 42588 saturates
        {&kInPlaceInt16, -10, 1024.0f, 32767, 10647, 0},
        {&kInPlaceInt16, -12, 4096.0f, 32767, 32767, 0},
        {&kInt32ToInt16, -12, 4096.0f, 32767, 32767, 0},
        {&kInt32ToInt16, -10, 1024.0f, 2147483647, 22003, 0}, // 1024 ln 2^31: the input rounds to 2^31
        {&kInt32ToInt16, -11, 2048.0f, 2147483647, 32767, 0},
        {&kInt32, 0, 1.0f, 1, 0, 0},
        {&kInt32, 0, 1.0f, 3, 1, 0},
        {&kInt32, 0, 1.0f, 0, kBadInt32, 2},
        {&kInt32, 0, 1.0f, -3, kBadInt32, 4},
        {&kInt32, 0, 1.0f, kBadInt32, kBadInt32, 4},
        {&kInPlaceInt32, 0, 1.0f, 3, 1, 0},
        {&kInPlaceInt32, 0, 1.0f, 0, kBadInt32, 2},
        {&kInt32, 0, 1073741824.0f, 2147483647, kClampLimit, 0},
        {&kInt32, 0, -1073741824.0f, 2147483647, -kClampLimit, 0},
        {&kInPlaceInt32, 0, 1e30f, 2, kClampLimit, 0},
        {&kInt16, 0, 1.0f, 0, kBadInt16, 2},
        {&kInt16, 0, 1.0f, -1, kBadInt16, 4}, // 0xFFFF is -1, not 65535
        {&kInt16, 0, 1.0f, -32768, kBadInt16, 4},
        {&kInPlaceInt16, 0, 1.0f, 0, kBadInt16, 2},
        {&kInt32ToInt16, 0, 1.0f, 0, kBadInt16, 2},
        {&kInt32ToInt16, 0, 1.0f, -70000, kBadInt16, 4},
    };
    // Alone (a group) and in the body of 64 aligned elements, among twos.
    for (const Case& c : cases)
        for (std::size_t at : {std::size_t{0}, std::size_t{13}, std::size_t{40}})
        {
            SCOPED_TRACE(::testing::Message() << c.member->name << " of " << c.input << " at " << at);
            std::vector<std::int32_t> x(at == 0 ? 1 : 64, 2);
            x[at] = c.input;
            const ScaledRun run = runMember(*c.member, x, 0, 0, c.scaleFactor, c.v);
            EXPECT_EQ(run.code, c.code);
            EXPECT_EQ(run.out[at], c.expected);
        }
}

TEST_F(LogScaledAvx, TheFirstBadElementDecidesTheCodeAndEveryElementIsWritten)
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
    for (const Member* member : kMembers)
        for (std::size_t offset : {std::size_t{0}, std::size_t{2}})
            for (const Case& c : cases)
            {
                SCOPED_TRACE(::testing::Message() << member->name << " offset " << offset << ", negative at "
                                                  << c.negativeAt << ", zero at " << c.zeroAt);
                std::vector<std::int32_t> x(40, 10);
                x[c.negativeAt] = -10;
                x[c.zeroAt] = 0;
                const ScaledRun run = runMember(*member, x, offset, offset, 0, 1.0f);
                EXPECT_EQ(run.code, c.code);
                for (std::size_t i = 0; i < x.size(); ++i)
                    EXPECT_EQ(run.out[i], x[i] == 10 ? 2 : badResult(member->outSize)) << "element " << i;
            }
}

// ---- Rounding ----

TEST_F(LogScaledAvx, ResultsAreRoundedInTheCallersMode)
{
    struct Mode
    {
        const char* name;
        unsigned bits;
        long double (*round)(long double);
    };
    const Mode modes[] = {
        {"nearest", 0x0000u, [](long double y) { return std::round(y); }},
        {"down", 0x2000u, [](long double y) { return std::floor(y); }},
        {"up", 0x4000u, [](long double y) { return std::ceil(y); }},
        {"toward zero", 0x6000u, [](long double y) { return std::trunc(y); }},
    };
    std::mt19937 rng(142);
    for (const Member* member : kMembers)
        for (int scaleFactor : {0, -3, -8})
            for (const Mode& mode : modes)
            {
                SCOPED_TRACE(::testing::Message()
                             << member->name << " scale factor " << scaleFactor << ", " << mode.name);
                const float v = multiplierOf(scaleFactor);
                // Inputs whose float conversion is exact, so that the mode
                // decides the result alone; 64 of them on a boundary take
                // the body, 31 the groups.
                std::uniform_int_distribution<std::int32_t> pick(1, member->inSize == 2 ? 32767 : (1 << 24));
                for (std::size_t n : {std::size_t{64}, std::size_t{31}})
                {
                    std::vector<std::int32_t> x(n);
                    for (std::int32_t& value : x)
                        value = pick(rng);
                    x[5] = 1; // ln 1 = 0 in every mode
                    setMxcsr(kDefaultMxcsr | mode.bits);
                    const ScaledRun run = runMember(*member, x, 0, 0, scaleFactor, v);
                    const unsigned after = mxcsr();
                    setMxcsr(kDefaultMxcsr);
                    EXPECT_EQ(after & ~kMxcsrFlags, kDefaultMxcsr | mode.bits);
                    ASSERT_EQ(run.code, 0);
                    int compared = 0;
                    for (std::size_t i = 0; i < n; ++i)
                    {
                        const long double exact = v * std::log(static_cast<long double>(x[i]));
                        // The kernel's value lies within a few float ulps of
                        // the exact one: elements near the mode's boundary
                        // prove nothing.
                        const long double boundary = mode.bits == 0 ? std::floor(exact) + 0.5L : std::round(exact);
                        if (x[i] != 1 && std::fabs(exact - boundary) < 1e-5L * (std::fabs(exact) + v))
                            continue;
                        ++compared;
                        EXPECT_EQ(run.out[i], static_cast<std::int32_t>(mode.round(exact)))
                            << "element " << i << ": " << v << " ln " << x[i];
                    }
                    EXPECT_GT(compared, static_cast<int>(n) / 2);
                }
            }
}

// ---- Paths ----

TEST_F(LogScaledAvx, EachMemberTakesTheTwoPassPathByItsAlignmentRule)
{
    struct Case
    {
        const Member* member;
        int n;
        std::size_t srcOffset;
        std::size_t dstOffset;
        std::size_t head; // elements before the body
        std::size_t body; // elements in it
    };
    const Case cases[] = {
        {&kInt32, 40, 4, 4, 3, 32},        {&kInt32, 40, 0, 0, 0, 40},        {&kInt32, 32, 4, 4, 3, 24},
        {&kInt32, 31, 0, 0, 0, 0},         {&kInt32, 40, 4, 8, 0, 0},         {&kInt32, 40, 4, 0, 0, 0},
        {&kInt32, 40, 2, 2, 0, 0},         {&kInPlaceInt32, 40, 4, 0, 3, 32}, {&kInPlaceInt32, 40, 2, 0, 0, 0},
        {&kInPlaceInt32, 31, 0, 0, 0, 0},  {&kInt32ToInt16, 40, 4, 2, 3, 32}, {&kInt32ToInt16, 40, 4, 7, 3, 32},
        {&kInt32ToInt16, 40, 0, 8, 0, 40}, {&kInt32ToInt16, 40, 6, 6, 0, 0},  {&kInt16, 40, 2, 2, 7, 32},
        {&kInt16, 40, 0, 0, 0, 40},        {&kInt16, 40, 2, 4, 0, 0},         {&kInt16, 40, 1, 1, 0, 0},
        {&kInt16, 31, 0, 0, 0, 0},         {&kInPlaceInt16, 40, 2, 0, 7, 32}, {&kInPlaceInt16, 40, 14, 0, 1, 32},
        {&kInPlaceInt16, 40, 1, 0, 0, 0},  {&kInPlaceInt16, 31, 0, 0, 0, 0},
    };
    std::mt19937 rng(143);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.member->name << " of " << c.n << ", source at " << c.srcOffset
                                          << ", destination at " << c.dstOffset);
        // Scale factors whose results run to the destination's range, where
        // a last-bit difference of the two paths often changes the integer.
        const bool narrow = c.member->outSize == 2;
        const int scaleFactor = narrow ? -11 : -20;
        const float v = multiplierOf(scaleFactor);
        // From 16-bit sources the results rarely differ at all: there the
        // scratch area below shows the path.
        const std::int32_t largest = c.member->inSize == 2 ? 32767 : narrow ? 8000000 : 2147483647;
        static const std::vector<std::pair<std::int32_t, std::int32_t>> kNoPairs;
        const auto& pairs = c.member->inSize == 2 ? kNoPairs : tellingPairs(largest, v, c.member->outSize);
        if (c.member->inSize == 4)
        {
            ASSERT_GE(pairs.size(), 4u);
        }

        // Telling pairs in every block the body would form from the
        // source's 16-byte boundary, whether or not it runs.
        std::uniform_int_distribution<std::int32_t> pick(1, largest);
        std::vector<std::int32_t> x(static_cast<std::size_t>(c.n));
        for (std::int32_t& value : x)
            value = pick(rng);
        const bool onGrid = c.srcOffset % c.member->inSize == 0;
        const std::size_t wouldBeHead = onGrid ? (16 - c.srcOffset % 16) % 16 / c.member->inSize : x.size();
        std::size_t next = 0;
        for (std::size_t b = wouldBeHead; !pairs.empty() && b + 8 <= x.size(); b += 8)
            for (std::size_t lane = 0; lane < 4; ++lane, ++next)
            {
                x[b + lane] = pairs[next % pairs.size()].first;
                x[b + lane + 4] = pairs[next % pairs.size()].second;
            }

        const std::vector<std::int32_t> expected = pathModel(x, c.head, c.body, v, c.member->outSize);
        const ScaledRun run = runMember(*c.member, x, c.srcOffset, c.dstOffset, scaleFactor, v);
        EXPECT_EQ(run.code, 0);
        for (std::size_t i = 0; i < x.size(); ++i)
            EXPECT_EQ(run.out[i], expected[i]) << "element " << i << " of " << x[i];

        // The scratch area as its layout has it: v and v ln 2 four times
        // each, then per block of the body the eight exponents and the eight
        // reduced values of its elements; nothing further written.
        const std::vector<std::uint32_t>& words = run.scratch;
        for (std::size_t i = 0; i < 4; ++i)
        {
            EXPECT_EQ(words[i], floatBits(v));
            EXPECT_EQ(words[4 + i], floatBits(v * floatFromBits(0x3F317218u)));
        }
        std::size_t word = 8;
        for (std::size_t b = c.head; b < c.head + c.body; b += 8)
        {
            std::int32_t e[8];
            float s[8];
            blockReduceModel(x.data() + b, e, s);
            for (std::size_t j = 0; j < 8; ++j)
                EXPECT_EQ(static_cast<std::int32_t>(words[word + j]), e[j]) << "exponent of element " << b + j;
            for (std::size_t j = 0; j < 8; ++j)
                EXPECT_EQ(words[word + 8 + j], floatBits(s[j])) << "reduced value of element " << b + j;
            word += 16;
        }
        for (; word < words.size(); ++word)
            ASSERT_EQ(words[word], 0x5C5C5C5Cu) << "scratch word " << word;

        // Where the results alone tell the paths apart, they do so here.
        if (!pairs.empty() && onGrid && x.size() >= wouldBeHead + 8)
        {
            const std::size_t otherBody = c.body == 0 ? (x.size() - wouldBeHead) / 8 * 8 : 0;
            const std::vector<std::int32_t> other =
                pathModel(x, c.body == 0 ? wouldBeHead : 0, otherBody, v, c.member->outSize);
            EXPECT_NE(other, expected);
        }
    }
}

// ---- The multiplier ----

TEST(ScaleFactorMultiplierAvx, GivesTwoToTheMinusScaleFactorOverTheFloatExponents)
{
    if (!avxAvailable())
        GTEST_SKIP() << "this processor does not run the AVX level";
    for (int scaleFactor = -127; scaleFactor <= 126; ++scaleFactor)
    {
        float v = 0.0f;
        scaleFactorMultiplier_avx(scaleFactor, &v);
        EXPECT_EQ(floatBits(v), floatBits(std::ldexp(1.0f, -scaleFactor))) << "scale factor " << scaleFactor;
    }
    const std::pair<int, std::uint32_t> patterns[] = {
        {0, 0x3F800000u}, {1, 0x3F000000u}, {-1, 0x40000000u}, {126, 0x00800000u}, {-127, 0x7F000000u}};
    for (const auto& [scaleFactor, bits] : patterns)
    {
        float v = 0.0f;
        scaleFactorMultiplier_avx(scaleFactor, &v);
        EXPECT_EQ(floatBits(v), bits) << "scale factor " << scaleFactor;
    }
}
} // namespace
} // namespace logScaledKernelsAvxTest
