// Kernels that two sets build from the same steps give the same bits on the
// same inputs: what the call leaves in every array, its result and, where
// the sweep says so, MXCSR after it. One table, a row per kernel: the
// family member (each set's entry from the descriptors), the set under test
// and the set whose bits it gives, its arrays and the sweep of its inputs:
// counts, the arrays' placements, MXCSR at entry and random values with the
// special ones the kernels' paths turn on.
//
// The SSE4 set's complex magnitudes and phases, norm, dot and spectrum
// products are the AVX set's steps in 16-byte vectors; the SSE3 set builds
// the SSE4 set's bodies of the shared element-wise routines, sums,
// deviations and extremes, the divisions and square roots of other element
// types, the sums of doubles and integers and the scaled conversions.

#include "tests/kernels/support/FloatBits.h"
#include "tests/kernels/support/GuardedBuffer.h"
#include "tests/kernels/support/KernelSets.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace sameBitsAcrossSetsTest
{
namespace
{
// Each array's offset past a boundary of the sweep's grid (arrays beyond a
// row's count take none).
using Placement = std::array<std::size_t, 3>;

// Counts, each at every placement.
struct Stage
{
    std::vector<int> counts;
    std::vector<Placement> placements;
};

// Fills an array's bytes, elementBytes a value.
using Values = void (*)(std::mt19937& rng, std::vector<unsigned char>& bytes, std::size_t elementBytes);

struct Sweep
{
    std::vector<Stage> stages;
    std::size_t grid;
    std::vector<unsigned> entryModes; // MXCSR at each call's entry
    bool flagsCompared;               // MXCSR after the call too
    bool anyNan;                      // float arrays, every NaN counted as one
    bool inputsPerPlacement;          // else one set of inputs per count
    Values values;
};

// An array of a call: bytesPerElement for each of the n elements plus
// fixedBytes (a result the kernel writes through a pointer).
struct Array
{
    std::size_t bytesPerElement;
    std::size_t fixedBytes;
};

Array elements(std::size_t bytes)
{
    return {bytes, 0};
}

Array result(std::size_t bytes)
{
    return {0, bytes};
}

// A row's scale factor and constant; rows without them take one {0, 0}.
struct Arguments
{
    int scale;
    int value;
};

// One call: the arrays at their placements, the count and the row's
// arguments.
struct Call
{
    std::array<void*, 3> arrays;
    int n;
    Arguments arguments;

    template <typename T = float>
    T* at(std::size_t k) const
    {
        return static_cast<T*>(arrays[k]);
    }

    unsigned count() const { return static_cast<unsigned>(n); }
};

// A call's answer beside its arrays: a status, a value's bits, a value and
// an index, or nothing.
using Answer = std::array<std::uint64_t, 2>;

using Runner = Answer (*)(const KernelSetDescriptor& set, const Call& call);

// The set under test and the set whose bits it gives.
struct SetPair
{
    const char* set;
    const char* reference;
};

struct Row
{
    const char* member;                      // family.member in the descriptor
    bool (*has)(const KernelSetDescriptor&); // whether a set has an entry
    const char* variant;                     // tells two rows of one member apart
    SetPair sets;
    const Sweep* sweep;
    std::vector<Array> arrays;
    Runner run;
    std::vector<Arguments> arguments = {{0, 0}};
};

// A row's member: its path in the descriptor, and whether a set has it.
#define MEMBER(path) #path, [](const KernelSetDescriptor& s) { return s.path != nullptr; }

void PrintTo(const Row& row, std::ostream* os)
{
    *os << row.member << ' ' << row.variant << ", " << row.sets.set << " against " << row.sets.reference;
}

std::string rowName(const ::testing::TestParamInfo<Row>& info)
{
    std::string name = std::string(info.param.member) + (*info.param.variant != '\0' ? "_" : "") + info.param.variant +
                       "_" + info.param.sets.set + "_" + info.param.sets.reference;
    for (char& c : name)
        if (c == '.')
            c = '_';
    return name;
}

// Entry points succeed on every input the rows give them.
Answer succeeded(KernelStatus status)
{
    EXPECT_EQ(status, kernelOk);
    return {static_cast<std::uint64_t>(status), 0};
}

// ---- Values ----

// One float in eight special: zeros, infinities, NaN, a subnormal and the
// edges of the magnitude's, the phase's and the division's paths; the
// others of either sign from 2^-24 to 2^24.
float mixedFloat(std::mt19937& rng)
{
    const float specials[] = {0.0f,
                              -0.0f,
                              std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::quiet_NaN(),
                              2.0e36f,
                              1.0e-40f,
                              0x1p-63f,
                              2.0e19f};
    std::uniform_int_distribution<int> pick(0, 71);
    std::uniform_real_distribution<float> exponent(-24.0f, 24.0f);
    const int p = pick(rng);
    return p < 9 ? specials[p] : std::exp2(exponent(rng)) * (p % 2 == 0 ? 1.0f : -1.0f);
}

void mixedFloats(std::mt19937& rng, std::vector<unsigned char>& bytes, std::size_t)
{
    for (std::size_t k = 0; k + sizeof(float) <= bytes.size(); k += sizeof(float))
    {
        const float x = mixedFloat(rng);
        std::memcpy(&bytes[k], &x, sizeof x);
    }
}

// Random bytes, with doubles and 16-bit values of special meaning written
// over some elements: zeros, negatives, infinities, NaN, subnormals, the
// int16 extremes. Half of the 8-byte elements are doubles, half integers.
void mixedElements(std::mt19937& rng, std::vector<unsigned char>& bytes, std::size_t elementBytes)
{
    for (unsigned char& b : bytes)
        b = static_cast<unsigned char>(rng());
    const std::size_t count = bytes.size() / elementBytes;
    if (elementBytes == 8)
    {
        std::uniform_real_distribution<double> exponent(-40.0, 40.0);
        const double specials[] = {0.0,
                                   -0.0,
                                   -2.5,
                                   std::numeric_limits<double>::infinity(),
                                   std::numeric_limits<double>::quiet_NaN(),
                                   0x1p-1060,
                                   0x1p-1022};
        for (std::size_t k = 0; k < count; ++k)
        {
            double v = std::exp2(exponent(rng)) * ((rng() & 3) == 0 ? -1.0 : 1.0);
            if (rng() % 8 == 0)
                v = specials[rng() % 7];
            if ((rng() & 1) == 0)
                std::memcpy(&bytes[k * 8], &v, 8);
        }
    }
    if (elementBytes == 2)
    {
        const std::int16_t specials[] = {0, -1, 32767, -32768, 1, 2};
        for (std::size_t k = 0; k < count; ++k)
            if (rng() % 8 == 0)
                std::memcpy(&bytes[k * 2], &specials[rng() % 6], 2);
    }
}

// Random bytes with one element in eight zero (zero divisors and zero
// constants' rules).
void bytesWithZeroElements(std::mt19937& rng, std::vector<unsigned char>& bytes, std::size_t elementBytes)
{
    for (unsigned char& b : bytes)
        b = static_cast<unsigned char>(rng());
    for (std::size_t k = 0; k + elementBytes <= bytes.size(); k += elementBytes)
        if (rng() % 8 == 0)
            std::memset(&bytes[k], 0, elementBytes);
}

// ---- Sweeps ----

std::vector<int> countsFromTo(int first, int last, std::vector<int> more = {})
{
    std::vector<int> counts;
    for (int n = first; n <= last; ++n)
        counts.push_back(n);
    counts.insert(counts.end(), more.begin(), more.end());
    return counts;
}

// The AVX set's comparison: every count to 70, on and off the 4-byte grid
// of a 32-byte boundary, at the default MXCSR.
const std::size_t kAvxOffsets[] = {0, 4, 8, 12, 2};

std::vector<Placement> avxPlacements(int arrays)
{
    std::vector<Placement> placements;
    for (std::size_t first : kAvxOffsets)
    {
        if (arrays == 1)
            placements.push_back({first, 0, 0});
        else
            for (std::size_t second : kAvxOffsets)
                placements.push_back({first, second, 0});
    }
    return placements;
}

Sweep avxSweep(std::vector<Placement> placements)
{
    return {.stages = {{countsFromTo(1, 70), std::move(placements)}},
            .grid = 32,
            .entryModes = {0x1F80},
            .flagsCompared = false,
            .anyNan = true,
            .inputsPerPlacement = false,
            .values = mixedFloats};
}

// Source and destination at every pair of offsets (the results last).
const Sweep kAvxTwoArrays = avxSweep(avxPlacements(2));
// The source at every offset, its result at the boundary.
const Sweep kAvxOneArray = avxSweep(avxPlacements(1));
// Three arrays at the boundary.
const Sweep kAvxAligned = avxSweep({{0, 0, 0}});

// The shared SSE routines: every count to 70 and the block edges, at every
// byte offset of a 16-byte boundary (the second and third array elsewhere),
// under several entry MXCSR values: default; every flag already raised;
// round toward zero; flush to zero with denormals as zero.
std::vector<Placement> sharedPlacements(std::vector<std::size_t> offsets)
{
    std::vector<Placement> placements;
    for (std::size_t offset : offsets)
        placements.push_back({offset, (offset + 4) % 16, (offset * 5) % 16});
    return placements;
}

Sweep sharedSweep(std::vector<Stage> stages, std::vector<unsigned> entryModes)
{
    return {.stages = std::move(stages),
            .grid = 16,
            .entryModes = std::move(entryModes),
            .flagsCompared = true,
            .anyNan = false,
            .inputsPerPlacement = false,
            .values = mixedFloats};
}

const Stage kSharedCounts = {countsFromTo(1, 70, {127, 128, 129, 1023, 1024, 1025, 2047, 2048, 2049, 4103}),
                             sharedPlacements({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15})};
const std::vector<unsigned> kSharedModes = {0x1F80, 0x1FBF, 0x7F80, 0x9FC0};

const Sweep kShared = sharedSweep({kSharedCounts}, kSharedModes);
// The sums, deviations and extremes also over the summation blocks' edges,
// at a few offsets: their blocks are what they add.
const Sweep kSharedLong =
    sharedSweep({kSharedCounts, {{32767, 32768, 32769, 40000}, sharedPlacements({0, 5, 10, 15})}}, kSharedModes);
// The square root with an exception unmasked at entry: both builds mask
// everything for the call and give the caller back its masks.
const Sweep kSharedUnmasked = sharedSweep({{{1, 5, 16, 17, 40, 70}, sharedPlacements({0, 4, 2})}}, {0x1D80});

// The square roots and statistics of other element types: every count to
// 40 and a few long ones (from 2 for complex data, which takes two
// elements a value, and deviations), source and destination at offsets of
// a 16-byte boundary, under the shared routines' entry values and round
// down.
Sweep otherTypesSweep(int firstCount)
{
    return {.stages = {{countsFromTo(firstCount, 40, {127, 1001}),
                        {{0, 0, 0}, {8, 8, 0}, {0, 8, 0}, {8, 0, 0}, {2, 6, 0}, {4, 12, 0}, {1, 3, 0}}}},
            .grid = 16,
            .entryModes = {0x1F80, 0x1FBF, 0x7F80, 0x3F80, 0x9FC0},
            .flagsCompared = true,
            .anyNan = false,
            .inputsPerPlacement = false,
            .values = mixedElements};
}

const Sweep kOtherTypes = otherTypesSweep(1);
const Sweep kOtherTypesFromTwo = otherTypesSweep(2);

// The divisions, sums and conversions: every count to 70 at every offset of
// a 16-byte boundary on the elements' grid of `part` bytes (array k at
// (k + 1) times it), fresh inputs at each, at the default MXCSR.
Sweep divisionSweep(std::size_t part)
{
    std::vector<Placement> placements;
    for (std::size_t offset = 0; offset < 16; offset += part)
        placements.push_back({offset, offset * 2 % 16, offset * 3 % 16});
    return {.stages = {{countsFromTo(1, 70), placements}},
            .grid = 16,
            .entryModes = {0x1F80},
            .flagsCompared = false,
            .anyNan = false,
            .inputsPerPlacement = true,
            .values = bytesWithZeroElements};
}

const Sweep kDivisionBytes = divisionSweep(1);
const Sweep kDivisionWords = divisionSweep(2);
const Sweep kDivisionFloats = divisionSweep(4);
const Sweep kDivisionDoubles = divisionSweep(8);

std::vector<Arguments> scalesAndValues(std::vector<int> scales, std::vector<int> values)
{
    std::vector<Arguments> arguments;
    for (int scale : scales)
        for (int value : values)
            arguments.push_back({scale, value});
    return arguments;
}

const std::vector<int> kDivisionScales = {0, 5, -3, -6, -17, 18};

// ---- The rows ----

using Set = const KernelSetDescriptor&;
using I16 = std::int16_t;
using U16 = std::uint16_t;
using I32 = std::int32_t;
using I64 = std::int64_t;
using U8 = std::uint8_t;

const SetPair kSse4GivesAvx = {"sse4", "avx"};
const SetPair kSse3GivesSse4 = {"sse3", "sse4"};

// The shared routines' arrays a, b (sources) and d (written, and the source
// of the in-place routines), of floats or of complex floats.
const std::vector<Array> kFloats = {elements(4), elements(4), elements(4)};
const std::vector<Array> kComplex = {elements(8), elements(8), elements(8)};

const float kLevel = 0.25f;
const float kValue = -3.0f;
const float kNan = std::numeric_limits<float>::quiet_NaN();

const std::uint8_t* lookupTable()
{
    static const std::vector<std::uint8_t> table = [] {
        std::vector<std::uint8_t> t(256);
        for (int k = 0; k < 256; ++k)
            t[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(k * 37 + 11);
        return t;
    }();
    return table.data();
}

// The constant's word of the complex division: the real part low, the
// imaginary part high.
std::uint32_t complexWord(int value)
{
    return static_cast<std::uint16_t>(value) | (value == 77 ? 0x80000000u : 0x00050000u);
}

template <typename T>
std::uint64_t number(T value)
{
    return static_cast<std::uint64_t>(value);
}

// clang-format off
const Row kRows[] = {
    // The SSE4 set gives the AVX set's bits; each alignment branch of the dot
    // product, the spectrum product in place.
    {MEMBER(complex.computeMagnitude), "", kSse4GivesAvx, &kAvxTwoArrays, {elements(8), elements(4)},
     [](Set s, const Call& c) { return succeeded(s.complex.computeMagnitude(c.at(0), c.at(1), c.n)); }},
    {MEMBER(complex.computePhase), "", kSse4GivesAvx, &kAvxTwoArrays, {elements(8), elements(4)},
     [](Set s, const Call& c) { return succeeded(s.complex.computePhase(c.at(0), c.at(1), c.n)); }},
    {MEMBER(complex.phaseSplitFloat), "", kSse4GivesAvx, &kAvxAligned, kFloats,
     [](Set s, const Call& c) -> Answer { s.complex.phaseSplitFloat(c.at(0), c.at(1), c.at(2), c.n); return {}; }},
    {MEMBER(sum.computeNorm), "", kSse4GivesAvx, &kAvxOneArray, {elements(4), result(4)},
     [](Set s, const Call& c) { return succeeded(s.sum.computeNorm(c.at(0), c.n, c.at(1))); }},
    {MEMBER(product.dotProduct), "", kSse4GivesAvx, &kAvxTwoArrays, {elements(4), elements(4), result(4)},
     [](Set s, const Call& c) { return succeeded(s.product.dotProduct(c.at(0), c.at(1), c.n, c.at(2))); }},
    {MEMBER(product.multiplySpectrum), "", kSse4GivesAvx, &kAvxTwoArrays, {elements(4), elements(4)},
     [](Set s, const Call& c) { return succeeded(s.product.multiplySpectrum(c.at(0), c.at(1), c.n)); }},

    // The SSE3 set's builds of the shared routines give the SSE4 set's bits.
    {MEMBER(elementwise.replaceBelowKernel), "", kSse3GivesSse4, &kShared, kFloats,
     [](Set s, const Call& c) -> Answer {
         s.elementwise.replaceBelowKernel(c.at(0), c.at(2), c.n, &kLevel, &kValue);
         return {};
     }},
    {MEMBER(elementwise.replaceAboveKernel), "", kSse3GivesSse4, &kShared, kFloats,
     [](Set s, const Call& c) -> Answer {
         s.elementwise.replaceAboveKernel(c.at(0), c.at(2), c.n, &kLevel, &kValue);
         return {};
     }},
    {MEMBER(elementwise.absKernel), "", kSse3GivesSse4, &kShared, kFloats,
     [](Set s, const Call& c) -> Answer { s.elementwise.absKernel(c.at(0), c.at(2), c.n); return {}; }},
    {MEMBER(elementwise.scaleInPlaceKernel), "", kSse3GivesSse4, &kShared, kFloats,
     [](Set s, const Call& c) -> Answer { s.elementwise.scaleInPlaceKernel(-1.5f, c.at(2), c.n); return {}; }},
    {MEMBER(elementwise.multiplyConstant), "", kSse3GivesSse4, &kShared, kFloats,
     [](Set s, const Call& c) -> Answer { return {number(s.elementwise.multiplyConstant(kNan, c.at(2), c.n))}; }},
    {MEMBER(memory.zeroFillKernel), "", kSse3GivesSse4, &kShared, kFloats,
     [](Set s, const Call& c) -> Answer { s.memory.zeroFillKernel(c.at(2), I64{c.n} * 4 - 1); return {}; }},
    {MEMBER(extremum.takeMaxFloat), "", kSse3GivesSse4, &kShared, kFloats,
     [](Set s, const Call& c) -> Answer { s.extremum.takeMaxFloat(c.at(0), c.at(2), c.count()); return {}; }},
    {MEMBER(extremum.takeMinFloat), "", kSse3GivesSse4, &kShared, kFloats,
     [](Set s, const Call& c) -> Answer { s.extremum.takeMinFloat(c.at(0), c.at(2), c.count()); return {}; }},
    {MEMBER(sseShared.divideLoop), "", kSse3GivesSse4, &kShared, kFloats,
     [](Set s, const Call& c) -> Answer { return {number(s.sseShared.divideLoop(c.at(0), c.at(1), c.at(2), c.n))}; }},
    {MEMBER(sseShared.applySqrtLoop), "", kSse3GivesSse4, &kShared, kFloats,
     [](Set s, const Call& c) -> Answer { return {number(s.sseShared.applySqrtLoop(c.at(0), c.at(2), c.n))}; }},
    {MEMBER(sseShared.applySqrtLoop), "inPlace", kSse3GivesSse4, &kShared, kFloats,
     [](Set s, const Call& c) -> Answer { return {number(s.sseShared.applySqrtLoop(c.at(2), c.at(2), c.n))}; }},
    {MEMBER(sseShared.applySqrtLoop), "unmaskedExceptions", kSse3GivesSse4, &kSharedUnmasked, kFloats,
     [](Set s, const Call& c) -> Answer { return {number(s.sseShared.applySqrtLoop(c.at(0), c.at(2), c.n))}; }},
    {MEMBER(complex.computeMagnitudeKernel), "", kSse3GivesSse4, &kShared, kComplex,
     [](Set s, const Call& c) -> Answer { s.complex.computeMagnitudeKernel(c.at(0), c.at(2), c.n); return {}; }},
    {MEMBER(complex.computePhaseKernel), "", kSse3GivesSse4, &kShared, kComplex,
     [](Set s, const Call& c) -> Answer { s.complex.computePhaseKernel(c.at(0), c.at(2), c.n); return {}; }},
    {MEMBER(complex.phaseSplitFloat), "", kSse3GivesSse4, &kShared, kFloats,
     [](Set s, const Call& c) -> Answer { s.complex.phaseSplitFloat(c.at(0), c.at(1), c.at(2), c.n); return {}; }},
    {MEMBER(sseShared.sumByHint), "hint1", kSse3GivesSse4, &kSharedLong, kFloats,
     [](Set s, const Call& c) -> Answer { return {doubleBits(s.sseShared.sumByHint(c.at(0), c.n, 1))}; }},
    {MEMBER(sseShared.sumByHint), "hint0", kSse3GivesSse4, &kSharedLong, kFloats,
     [](Set s, const Call& c) -> Answer { return {doubleBits(s.sseShared.sumByHint(c.at(0), c.n, 0))}; }},
    {MEMBER(sseShared.stdDevBlocked), "", kSse3GivesSse4, &kSharedLong, kFloats,
     [](Set s, const Call& c) -> Answer {
         float r = 0;
         s.sseShared.stdDevBlocked(c.at(0), c.n, &r);
         return {floatBits(r)};
     }},
    {MEMBER(sseShared.stdDevDoubleSums), "", kSse3GivesSse4, &kSharedLong, kFloats,
     [](Set s, const Call& c) -> Answer {
         float r = 0;
         s.sseShared.stdDevDoubleSums(c.at(0), c.n, &r);
         return {floatBits(r)};
     }},
    {MEMBER(sseShared.maxValue), "", kSse3GivesSse4, &kSharedLong, kFloats,
     [](Set s, const Call& c) -> Answer {
         float r = 0;
         s.sseShared.maxValue(c.at(0), c.n, &r);
         return {floatBits(r)};
     }},
    {MEMBER(sseShared.minValue), "", kSse3GivesSse4, &kSharedLong, kFloats,
     [](Set s, const Call& c) -> Answer {
         float r = 0;
         s.sseShared.minValue(c.at(0), c.n, &r);
         return {floatBits(r)};
     }},
    {MEMBER(extremum.findMax), "", kSse3GivesSse4, &kSharedLong, kFloats,
     [](Set s, const Call& c) -> Answer {
         float r = 0;
         int i = -1;
         s.extremum.findMax(c.at(0), c.n, &r, &i);
         return {floatBits(r), number(i)};
     }},
    {MEMBER(extremum.findMin), "", kSse3GivesSse4, &kSharedLong, kFloats,
     [](Set s, const Call& c) -> Answer {
         float r = 0;
         int i = -1;
         s.extremum.findMin(c.at(0), c.n, &r, &i);
         return {floatBits(r), number(i)};
     }},
    {MEMBER(sum.sumSquaresFloat), "", kSse3GivesSse4, &kShared, kFloats,
     [](Set s, const Call& c) -> Answer {
         float r = 0;
         s.sum.sumSquaresFloat(c.at(0), c.count(), &r);
         return {floatBits(r)};
     }},
    {MEMBER(product.multiplyInPlaceComplexFloat), "", kSse3GivesSse4, &kShared, kComplex,
     [](Set s, const Call& c) -> Answer {
         s.product.multiplyInPlaceComplexFloat(c.at(0), c.at(2), c.count());
         return {};
     }},
    {MEMBER(product.multiplyComplexFloat), "", kSse3GivesSse4, &kShared, kComplex,
     [](Set s, const Call& c) -> Answer {
         s.product.multiplyComplexFloat(c.at(0), c.at(1), c.at(2), c.count());
         return {};
     }},
    {MEMBER(product.multiplySpectrum), "", kSse3GivesSse4, &kShared, kComplex,
     [](Set s, const Call& c) -> Answer { return {number(s.product.multiplySpectrum(c.at(0), c.at(2), 2 * c.n))}; }},
    {MEMBER(sseShared.sumComplexFloatBlocked), "", kSse3GivesSse4, &kShared, kComplex,
     [](Set s, const Call& c) -> Answer {
         double r[2] = {};
         s.sseShared.sumComplexFloatBlocked(c.at(0), c.n, r);
         return {doubleBits(r[0]), doubleBits(r[1])};
     }},
    {MEMBER(sseShared.sumComplexFloatDouble), "", kSse3GivesSse4, &kShared, kComplex,
     [](Set s, const Call& c) -> Answer {
         double r[2] = {};
         s.sseShared.sumComplexFloatDouble(c.at(0), c.n, r);
         return {doubleBits(r[0]), doubleBits(r[1])};
     }},

    // The square roots, deviations, extremes and lookup of other element
    // types: source, then destination.
    {MEMBER(doubleIntegerSqrt.applySqrtDouble), "", kSse3GivesSse4, &kOtherTypes, {elements(8), elements(8)},
     [](Set s, const Call& c) -> Answer {
         return {number(s.doubleIntegerSqrt.applySqrtDouble(c.at<double>(0), c.at<double>(1), c.n))};
     }},
    {MEMBER(doubleIntegerSqrt.applySqrtComplexDouble), "", kSse3GivesSse4, &kOtherTypesFromTwo,
     {elements(8), elements(8)},
     [](Set s, const Call& c) -> Answer {
         s.doubleIntegerSqrt.applySqrtComplexDouble(c.at<double>(0), c.at<double>(1), c.n / 2);
         return {};
     }},
    {MEMBER(doubleIntegerSqrt.applySqrtInt16Scaled), "", kSse3GivesSse4, &kOtherTypes, {elements(2), elements(2)},
     [](Set s, const Call& c) -> Answer {
         return {number(s.doubleIntegerSqrt.applySqrtInt16Scaled(c.at<I16>(0), c.at<I16>(1), c.n, c.arguments.scale))};
     },
     scalesAndValues({0, 1, 3, -2, -3, -6, -12}, {0})},
    {MEMBER(doubleIntegerSqrt.applySqrtUInt16Scaled), "", kSse3GivesSse4, &kOtherTypes, {elements(2), elements(2)},
     [](Set s, const Call& c) -> Answer {
         s.doubleIntegerSqrt.applySqrtUInt16Scaled(c.at<U16>(0), c.at<U16>(1), c.n, -3);
         return {};
     }},
    {MEMBER(doubleIntegerSqrt.applySqrtInt32ToInt16Scaled), "", kSse3GivesSse4, &kOtherTypes,
     {elements(4), elements(2)},
     [](Set s, const Call& c) -> Answer {
         return {number(s.doubleIntegerSqrt.applySqrtInt32ToInt16Scaled(c.at<I32>(0), c.at<I16>(1), c.n, 5))};
     }},
    {MEMBER(doubleIntegerSqrt.applySqrtInt64ToInt16Scaled), "", kSse3GivesSse4, &kOtherTypes,
     {elements(8), elements(2)},
     [](Set s, const Call& c) -> Answer {
         return {number(s.doubleIntegerSqrt.applySqrtInt64ToInt16Scaled(c.at<I64>(0), c.at<I16>(1), c.n, -4))};
     }},
    {MEMBER(doubleIntegerSqrt.applySqrtComplexInt16), "", kSse3GivesSse4, &kOtherTypesFromTwo,
     {elements(2), elements(2)},
     [](Set s, const Call& c) -> Answer {
         s.doubleIntegerSqrt.applySqrtComplexInt16(c.at<I16>(0), c.at<I16>(1), c.n / 2);
         return {};
     }},
    {MEMBER(doubleIntegerSqrt.applySqrtComplexInt16Scaled), "", kSse3GivesSse4, &kOtherTypesFromTwo,
     {elements(2), elements(2)},
     [](Set s, const Call& c) -> Answer {
         s.doubleIntegerSqrt.applySqrtComplexInt16Scaled(c.at<I16>(0), c.at<I16>(1), c.n / 2, -3);
         return {};
     }},
    {MEMBER(doubleIntegerSqrt.applySqrtComplexInt16ScaledClamped), "", kSse3GivesSse4, &kOtherTypesFromTwo,
     {elements(2), elements(2)},
     [](Set s, const Call& c) -> Answer {
         s.doubleIntegerSqrt.applySqrtComplexInt16ScaledClamped(c.at<I16>(0), c.at<I16>(1), c.n / 2, 2);
         return {};
     }},
    {MEMBER(doubleInt16Statistics.computeStdDevDouble), "", kSse3GivesSse4, &kOtherTypesFromTwo, {elements(8)},
     [](Set s, const Call& c) -> Answer {
         double r = 0;
         s.doubleInt16Statistics.computeStdDevDouble(c.at<double>(0), c.n, &r);
         return {doubleBits(r)};
     }},
    {MEMBER(doubleInt16Statistics.computeStdDevInt16Scaled), "", kSse3GivesSse4, &kOtherTypesFromTwo, {elements(2)},
     [](Set s, const Call& c) -> Answer {
         I32 r = 0;
         const I32 returned = s.doubleInt16Statistics.computeStdDevInt16Scaled(c.at<I16>(0), c.n, &r, -3);
         return {number(returned), number(r)};
     }},
    {MEMBER(doubleInt16Statistics.findMaxValueDouble), "", kSse3GivesSse4, &kOtherTypes, {elements(8)},
     [](Set s, const Call& c) -> Answer {
         double r = 0;
         s.doubleInt16Statistics.findMaxValueDouble(c.at<double>(0), c.n, &r);
         return {doubleBits(r)};
     }},
    {MEMBER(doubleInt16Statistics.findMinValueDouble), "", kSse3GivesSse4, &kOtherTypes, {elements(8)},
     [](Set s, const Call& c) -> Answer {
         double r = 0;
         s.doubleInt16Statistics.findMinValueDouble(c.at<double>(0), c.n, &r);
         return {doubleBits(r)};
     }},
    {MEMBER(doubleInt16Statistics.findMaxValueInt16), "", kSse3GivesSse4, &kOtherTypes, {elements(2)},
     [](Set s, const Call& c) -> Answer {
         I16 r = 0;
         s.doubleInt16Statistics.findMaxValueInt16(c.at<I16>(0), c.n, &r);
         return {number(r)};
     }},
    {MEMBER(doubleInt16Statistics.findMinValueInt16), "", kSse3GivesSse4, &kOtherTypes, {elements(2)},
     [](Set s, const Call& c) -> Answer {
         I16 r = 0;
         s.doubleInt16Statistics.findMinValueInt16(c.at<I16>(0), c.n, &r);
         return {number(r)};
     }},
    {MEMBER(doubleInt16Statistics.applyLookupTableUInt8), "", kSse3GivesSse4, &kOtherTypes, {elements(1), elements(1)},
     [](Set s, const Call& c) -> Answer {
         s.doubleInt16Statistics.applyLookupTableUInt8(c.at<U8>(0), c.at<U8>(1), c.n, lookupTable());
         return {};
     }},

    // The divisions of floating-point and scaled integer forms (the byte
    // division by a constant, widened by a byte shuffle in the SSE4 set,
    // included), the sums of doubles and integers and the scaled
    // conversions: sources, then the destination.
    {MEMBER(floatDivision.divideConstantBy), "", kSse3GivesSse4, &kDivisionFloats, {elements(4), elements(4)},
     [](Set s, const Call& c) -> Answer {
         const float value = 3.5f;
         return {number(s.floatDivision.divideConstantBy(c.at(0), &value, c.at(1), c.n))};
     }},
    {MEMBER(floatDivision.divideComplexFloat), "", kSse3GivesSse4, &kDivisionFloats, kComplex,
     [](Set s, const Call& c) -> Answer {
         return {number(s.floatDivision.divideComplexFloat(c.at(0), c.at(1), c.at(2), c.n))};
     }},
    {MEMBER(floatDivision.divideDouble), "", kSse3GivesSse4, &kDivisionDoubles, {elements(8), elements(8), elements(8)},
     [](Set s, const Call& c) -> Answer {
         return {number(s.floatDivision.divideDouble(c.at<double>(0), c.at<double>(1), c.at<double>(2), c.n))};
     }},
    {MEMBER(floatDivision.divideComplexDouble), "", kSse3GivesSse4, &kDivisionDoubles,
     {elements(16), elements(16), elements(16)},
     [](Set s, const Call& c) -> Answer {
         return {number(s.floatDivision.divideComplexDouble(c.at<double>(0), c.at<double>(1), c.at<double>(2), c.n))};
     }},
    {MEMBER(scaledDivision.divideInt32Scaled), "", kSse3GivesSse4, &kDivisionFloats,
     {elements(4), elements(4), elements(4)},
     [](Set s, const Call& c) -> Answer {
         return {number(s.scaledDivision.divideInt32Scaled(c.at<I32>(0), c.at<I32>(1), c.at<I32>(2), c.n,
                                                           c.arguments.scale))};
     },
     scalesAndValues(kDivisionScales, {0})},
    {MEMBER(scaledDivision.divideComplexInt16Scaled), "", kSse3GivesSse4, &kDivisionWords,
     {elements(4), elements(4), elements(4)},
     [](Set s, const Call& c) -> Answer {
         return {number(s.scaledDivision.divideComplexInt16Scaled(c.at<I16>(0), c.at<I16>(1), c.at<I16>(2), c.n,
                                                                  c.arguments.scale))};
     },
     scalesAndValues(kDivisionScales, {0})},
    {MEMBER(scaledDivision.divideUInt8Scaled), "", kSse3GivesSse4, &kDivisionBytes,
     {elements(1), elements(1), elements(1)},
     [](Set s, const Call& c) -> Answer {
         return {number(s.scaledDivision.divideUInt8Scaled(c.at<U8>(0), c.at<U8>(1), c.at<U8>(2), c.n,
                                                           c.arguments.scale))};
     },
     scalesAndValues(kDivisionScales, {0})},
    {MEMBER(scaledDivision.divideInt32ByInt16Scaled), "", kSse3GivesSse4, &kDivisionWords,
     {elements(2), elements(4), elements(2)},
     [](Set s, const Call& c) -> Answer {
         return {number(s.scaledDivision.divideInt32ByInt16Scaled(c.at<I16>(0), c.at<I32>(1), c.at<I16>(2), c.n,
                                                                  c.arguments.scale))};
     },
     scalesAndValues(kDivisionScales, {0})},
    {MEMBER(scaledDivision.divideByConstantInt16Scaled), "", kSse3GivesSse4, &kDivisionWords,
     {elements(2), elements(2)},
     [](Set s, const Call& c) -> Answer {
         s.scaledDivision.divideByConstantInt16Scaled(c.at<I16>(0), static_cast<I16>(c.arguments.value), c.at<I16>(1),
                                                      c.n, c.arguments.scale);
         return {};
     },
     scalesAndValues(kDivisionScales, {0, -1, 77, -32768})},
    {MEMBER(scaledDivision.divideByConstantComplexInt16Scaled), "", kSse3GivesSse4, &kDivisionWords,
     {elements(4), elements(4)},
     [](Set s, const Call& c) -> Answer {
         s.scaledDivision.divideByConstantComplexInt16Scaled(c.at<I16>(0), complexWord(c.arguments.value),
                                                             c.at<I16>(1), c.n, c.arguments.scale);
         return {};
     },
     scalesAndValues(kDivisionScales, {0, -1, 77, -32768})},
    {MEMBER(scaledDivision.divideByConstantUInt8Scaled), "", kSse3GivesSse4, &kDivisionBytes,
     {elements(1), elements(1)},
     [](Set s, const Call& c) -> Answer {
         s.scaledDivision.divideByConstantUInt8Scaled(c.at<U8>(0), static_cast<U8>(c.arguments.value), c.at<U8>(1),
                                                      c.n, c.arguments.scale);
         return {};
     },
     scalesAndValues(kDivisionScales, {0, 1, 3, 200})},
    {MEMBER(scaledDivision.divideConstantByUInt16), "", kSse3GivesSse4, &kDivisionWords, {elements(2), elements(2)},
     [](Set s, const Call& c) -> Answer {
         return {number(s.scaledDivision.divideConstantByUInt16(c.at<U16>(0), static_cast<U16>(c.arguments.value),
                                                                c.at<U16>(1), c.n))};
     },
     scalesAndValues({0}, {65535, 1000, 0})},
    {MEMBER(scaledSum.sumDouble), "", kSse3GivesSse4, &kDivisionDoubles, {elements(8), result(8)},
     [](Set s, const Call& c) -> Answer { s.scaledSum.sumDouble(c.at<double>(0), c.n, c.at<double>(1)); return {}; }},
    {MEMBER(scaledSum.sumInt16), "", kSse3GivesSse4, &kDivisionWords, {elements(2), result(8)},
     [](Set s, const Call& c) -> Answer { s.scaledSum.sumInt16(c.at<I16>(0), c.at<double>(1), c.n); return {}; }},
    {MEMBER(scaledSum.sumComplexInt16), "", kSse3GivesSse4, &kDivisionWords, {elements(4), result(16)},
     [](Set s, const Call& c) -> Answer {
         s.scaledSum.sumComplexInt16(c.at<I16>(0), c.at<double>(1), c.n);
         return {};
     }},
    // One pair (one double) of the source, the count setting the scale factor.
    {MEMBER(scaledSum.roundPairToInt32Scaled), "", kSse3GivesSse4, &kDivisionDoubles, {elements(16), elements(8)},
     [](Set s, const Call& c) -> Answer {
         s.scaledSum.roundPairToInt32Scaled(c.at<double>(0), c.at<I32>(1), c.n - 35);
         return {};
     }},
    {MEMBER(scaledSum.roundToInt32Scaled), "", kSse3GivesSse4, &kDivisionDoubles, {elements(16)},
     [](Set s, const Call& c) -> Answer {
         return {number(s.scaledSum.roundToInt32Scaled(c.at<double>(0), c.n - 35))};
     }},
};
// clang-format on

#undef MEMBER

// ---- The comparison ----

const KernelSetDescriptor& setNamed(const std::string& name)
{
    for (const KernelSetDescriptor& set : kernelSets())
        if (set.name == name)
            return set;
    throw std::invalid_argument("no kernel set " + name);
}

struct Outcome
{
    std::vector<std::vector<unsigned char>> arrays;
    Answer answer;
    unsigned mxcsr;
};

// A set's arrays for the calls at one count and placement.
struct Placed
{
    std::vector<GuardedBuffer> buffers;
    Call call;
};

Placed placedArrays(const std::vector<std::vector<unsigned char>>& inputs, const Placement& placement, std::size_t grid,
                    int n, const Arguments& arguments)
{
    Placed arrays{{}, {{}, n, arguments}};
    for (std::size_t k = 0; k < inputs.size(); ++k)
    {
        arrays.buffers.emplace_back(inputs[k].size(), placement[k], GuardSide::after, grid);
        arrays.call.arrays[k] = arrays.buffers.back().data();
    }
    return arrays;
}

// The set's kernel on the inputs, copied into its arrays, under the entry
// mode; MXCSR back at its default afterwards.
Outcome runOnce(const KernelSetDescriptor& set, const Row& row, const std::vector<std::vector<unsigned char>>& inputs,
                Placed& arrays, unsigned entryMode, unsigned (*readMxcsr)(), void (*writeMxcsr)(unsigned))
{
    for (std::size_t k = 0; k < inputs.size(); ++k)
        arrays.buffers[k].assign(inputs[k]);
    writeMxcsr(entryMode);
    const Answer answer = row.run(set, arrays.call);
    const unsigned after = readMxcsr();
    writeMxcsr(0x1F80);
    Outcome outcome{{}, answer, after};
    for (const GuardedBuffer& buffer : arrays.buffers)
        outcome.arrays.push_back(buffer.values<unsigned char>());
    return outcome;
}

// The first difference of the arrays' bytes, read as floats with every NaN
// as one where anyNan.
::testing::AssertionResult sameArrays(const Outcome& mine, const Outcome& theirs, bool anyNan)
{
    const std::size_t step = anyNan ? sizeof(float) : 1;
    for (std::size_t k = 0; k < mine.arrays.size(); ++k)
    {
        const std::vector<unsigned char>& a = mine.arrays[k];
        const std::vector<unsigned char>& b = theirs.arrays[k];
        for (std::size_t i = 0; i + step <= a.size(); i += step)
        {
            if (anyNan)
            {
                float x;
                float y;
                std::memcpy(&x, &a[i], sizeof x);
                std::memcpy(&y, &b[i], sizeof y);
                if (floatBits(x) != floatBits(y) && !(std::isnan(x) && std::isnan(y)))
                    return ::testing::AssertionFailure()
                           << "array " << k << ", float " << i / step << ": " << x << " and " << y;
            }
            else if (a[i] != b[i])
                return ::testing::AssertionFailure()
                       << "array " << k << ", byte " << i << ": " << int{a[i]} << " and " << int{b[i]};
        }
    }
    return ::testing::AssertionSuccess();
}
} // namespace

class SameBitsAcrossSets : public KernelTest, public ::testing::WithParamInterface<Row>
{
};

TEST_P(SameBitsAcrossSets, OnTheSameInputs)
{
    const Row& row = GetParam();
    const Sweep& sweep = *row.sweep;
    const KernelSetDescriptor& set = setNamed(row.sets.set);
    const KernelSetDescriptor& reference = setNamed(row.sets.reference);
    for (const KernelSetDescriptor* s : {&set, &reference})
    {
        if (!s->runsHere())
            GTEST_SKIP() << "this processor does not run the " << s->name << " set";
        ASSERT_TRUE(row.has(*s)) << "the " << s->name << " set has no " << row.member;
    }
    std::mt19937 rng(5801);
    const auto makeInputs = [&](int n) {
        std::vector<std::vector<unsigned char>> inputs;
        for (const Array& array : row.arrays)
        {
            inputs.emplace_back(array.bytesPerElement * static_cast<std::size_t>(n) + array.fixedBytes);
            sweep.values(rng, inputs.back(), array.bytesPerElement != 0 ? array.bytesPerElement : array.fixedBytes);
        }
        return inputs;
    };
    for (const Arguments& arguments : row.arguments)
        for (const Stage& stage : sweep.stages)
            for (int n : stage.counts)
            {
                std::vector<std::vector<unsigned char>> inputs = makeInputs(n);
                for (const Placement& placement : stage.placements)
                {
                    if (sweep.inputsPerPlacement)
                        inputs = makeInputs(n);
                    Placed mine = placedArrays(inputs, placement, sweep.grid, n, arguments);
                    Placed theirs = placedArrays(inputs, placement, sweep.grid, n, arguments);
                    const auto where = [&](unsigned mode) {
                        return ::testing::Message()
                               << n << " elements at offsets " << placement[0] << ", " << placement[1] << ", "
                               << placement[2] << ", scale " << arguments.scale << ", value " << arguments.value
                               << ", entry MXCSR 0x" << std::hex << mode << std::dec;
                    };
                    for (unsigned mode : sweep.entryModes)
                    {
                        const Outcome a = runOnce(set, row, inputs, mine, mode, mxcsr, setMxcsr);
                        const Outcome b = runOnce(reference, row, inputs, theirs, mode, mxcsr, setMxcsr);
                        ASSERT_TRUE(sameArrays(a, b, sweep.anyNan)) << where(mode);
                        ASSERT_EQ(a.answer, b.answer) << where(mode);
                        if (sweep.flagsCompared)
                        {
                            ASSERT_EQ(a.mxcsr, b.mxcsr) << where(mode);
                        }
                    }
                    // Once for all the calls in the arrays: what a call
                    // wrote past them stays.
                    for (const Placed* arrays : {&mine, &theirs})
                        for (const GuardedBuffer& buffer : arrays->buffers)
                            ASSERT_TRUE(buffer.guardsIntact())
                                << "the " << (arrays == &mine ? set.name : reference.name) << " set, "
                                << where(sweep.entryModes.back());
                }
            }
}

INSTANTIATE_TEST_SUITE_P(, SameBitsAcrossSets, ::testing::ValuesIn(kRows), rowName);

// The SSE4 set's own int16 division at the sizes that take its partial
// groups and its body, every scale factor from -30 to 30: the exactly
// rounded quotient, zero divisors by their rule, the flag zero or not.
class ScaledDivisionSse4 : public Sse4KernelTest
{
};

TEST_F(ScaledDivisionSse4, OwnInt16DivisionGivesExactQuotients)
{
    const auto divideInt16Scaled = setNamed("sse4").scaledDivision.divideInt16Scaled;
    std::mt19937 rng(78);
    struct Shape
    {
        int count;
        std::size_t offset;
    };
    for (const Shape shape : {Shape{17, 0}, Shape{16, 0}, Shape{3, 2}, Shape{40, 6}, Shape{33, 14}})
        for (int s = -30; s <= 30; ++s)
            for (int trial = 0; trial < 20; ++trial)
            {
                std::vector<std::int16_t> a(static_cast<std::size_t>(shape.count));
                std::vector<std::int16_t> b(a.size());
                bool zero = false;
                for (std::size_t k = 0; k < a.size(); ++k)
                {
                    a[k] = static_cast<std::int16_t>(trial % 2 == 0 ? rng() : rng() % 61 - 30);
                    b[k] = static_cast<std::int16_t>(trial % 3 == 0 ? rng() % 9 - 4 : rng());
                    if (trial == 1 && k % 5 == 0)
                        a[k] = 0;
                    if (trial == 2)
                        b[k] = 0;
                    zero = zero || a[k] == 0;
                }
                GuardedBuffer divisor(a.size() * 2, 0, GuardSide::after, 16);
                GuardedBuffer dividend(a.size() * 2, 4, GuardSide::after, 16);
                GuardedBuffer dst(a.size() * 2, shape.offset, GuardSide::after, 16);
                divisor.assign(a);
                dividend.assign(b);
                const int flag = divideInt16Scaled(divisor.as<std::int16_t>(), dividend.as<std::int16_t>(),
                                                   dst.as<std::int16_t>(), shape.count, s);
                ASSERT_EQ(flag != 0, zero) << "count " << shape.count << ", s " << s;
                const std::vector<std::int16_t> q = dst.values<std::int16_t>();
                for (std::size_t k = 0; k < a.size(); ++k)
                {
                    std::int64_t expected;
                    if (a[k] == 0)
                        expected = b[k] == 0 ? 0 : (b[k] > 0 ? 32767 : -32768);
                    else
                    {
                        // b / a * 2^-s to nearest, ties to even, saturated.
                        const long double exact = std::ldexp(static_cast<long double>(b[k]) / a[k], -s);
                        const long double rounded = std::nearbyint(exact);
                        expected =
                            rounded > 32767 ? 32767 : (rounded < -32768 ? -32768 : static_cast<std::int64_t>(rounded));
                    }
                    ASSERT_EQ(q[k], expected)
                        << b[k] << " / " << a[k] << ", s " << s << ", count " << shape.count << ", element " << k;
                }
                ASSERT_TRUE(dst.guardsIntact());
            }
}
} // namespace sameBitsAcrossSetsTest
