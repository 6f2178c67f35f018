#pragma once

#include "kernels/common/KernelStatus.h"
#include "kernels/common/RealFftTables.h"
#include "kernels/common/SmallFftShared.h"
#include "kernels/common/StreamingThreshold.h"
#include "tests/kernels/support/KernelTest.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

// What a kernel test needs to know of a set: its name, whether this
// processor runs it, and its entry points and kernels by family. A test
// written once over these runs for every set that has the family. A test of a path only one set's
// operations take stays that set's own and says so in its name.
//
// A family's members are the rows of its list in kernels/lists/, the list
// the sets' declarations come from: a KERNEL row is a pointer to a function
// of the row's type, null in a set without the kernel; a TRAIT row a value
// in which the sets differ. kernelSets() fills them per set from the same
// rows (KernelSetFamilies.inc).
#define KERNEL(member, type, ...) std::add_pointer_t<type> member = nullptr;
#define TRAIT(member, type, ...) type member{};
#define BIT_REVERSAL(...)

struct ElementwiseFamily
{
#include "kernels/lists/Elementwise.inc"
};

struct MemoryFamily
{
#include "kernels/lists/Memory.inc"
};

struct SinCosFamily
{
#include "kernels/lists/SinCos.inc"
};

struct DivideSqrtFamily
{
#include "kernels/lists/DivideSqrt.inc"
};

struct ComplexFamily
{
#include "kernels/lists/Complex.inc"
};

struct ProductFamily
{
#include "kernels/lists/Product.inc"
};

struct SumFamily
{
#include "kernels/lists/Sum.inc"
};

struct ExtremumFamily
{
#include "kernels/lists/Extremum.inc"
};

struct RealFftFamily
{
#include "kernels/lists/RealFft.inc"
};

// Where a scaled complex codelet applies its factor: to its final values, to
// its inputs, or to the operands of its last butterflies.
enum class SmallFftScalePoint
{
    outputs,
    inputs,
    lastButterflies,
};
using SmallFftScalePoints = std::array<SmallFftScalePoint, 7>;

struct SmallFftFamily
{
#include "kernels/lists/SmallFft.inc"

    // The last real order a complex codelet of N/2 points serves; the radix
    // FFT serves the orders above it.
    int lastRealOrder() const { return lastComplexOrder + 1; }
};

struct SseSharedFamily
{
#include "kernels/lists/SseShared.inc"
};

struct ExpLogFamily
{
#include "kernels/lists/ExpLog.inc"
};

struct LogDoubleFamily
{
#include "kernels/lists/LogDouble.inc"
};

struct ElementThresholdFamily
{
#include "kernels/lists/ElementThreshold.inc"
};

// How a set's float magnitude clamps group their pairs for the estimate:
// after one pair when the source (in place, the array) sits at 8 mod 16,
// the last two or one pairs as a group of repeats; or after single pairs up
// to the destination's 16-byte boundary, the last pairs singly; or as the
// first, with the head pair where bit 3 of the source's address is set.
enum class ComplexFloatClampGroups
{
    afterSourceHead,
    afterDestinationHead,
    afterSourceBit3Head,
};

struct ComplexThresholdFamily
{
#include "kernels/lists/ComplexThreshold.inc"
};

struct LargeFftKernelFamily
{
#include "kernels/lists/LargeFftKernel.inc"
};

struct LogOutOfPlaceFamily
{
#include "kernels/lists/LogOutOfPlace.inc"
};

// Where a scaled integer logarithm keeps its two-pass blocks: every member
// in the work area, 64 bytes a block (the AVX set), or each member as its
// arrays leave room (the SSE sets: the out-of-place members keep half in
// the destination and need 32 bytes a block of work area). The in-place
// int16 member keeps a block's reduced values before its exponents (the
// SSE3 set) or, as the in-place int32 member, after them (the SSE4 set).
enum class LogScaledWork
{
    blocksInWork,
    apartWhereRoom,
    apartWhereRoomExponentsFirst,
};

struct LogScaledFamily
{
#include "kernels/lists/LogScaled.inc"
};

struct ScaledMagnitudeFamily
{
#include "kernels/lists/ScaledMagnitude.inc"
};

struct DoubleIntegerSqrtFamily
{
#include "kernels/lists/DoubleIntegerSqrt.inc"
};

struct DoubleInt16StatisticsFamily
{
#include "kernels/lists/DoubleInt16Statistics.inc"
};

struct Int16DoubleExtremaFamily
{
#include "kernels/lists/Int16DoubleExtrema.inc"
};

struct DotProductFamily
{
#include "kernels/lists/DotProduct.inc"
};

struct VectorNormFamily
{
#include "kernels/lists/VectorNorm.inc"
};

struct FloatDivisionFamily
{
#include "kernels/lists/FloatDivision.inc"
};

struct ScaledDivisionFamily
{
#include "kernels/lists/ScaledDivision.inc"
};

struct ScaledSumFamily
{
#include "kernels/lists/ScaledSum.inc"
};

// A bit-reversal permutation with its element type set aside, so that one
// test runs every member of a set: in place (inPlace) or into a distinct
// destination (copy), driven by a bit-reversal index or a swap list.
struct BitReversalKernel
{
    const char* name;
    int elementBytes;
    bool byIndex; // else by the swap list
    void (*inPlace)(void* pData, std::int64_t iLength, const std::int32_t* pTable);
    void (*copy)(const void* pSrc, void* pDst, std::int64_t iLength, const std::int32_t* pTable);
};

// Every bit-reversal permutation of a set (kernels/lists/BitReversal.inc).
struct BitReversalFamily
{
    const BitReversalKernel* kernels;
    int count;
};

struct SplitRowCopyFamily
{
#include "kernels/lists/SplitRowCopy.inc"
};

using SplitFft = void(const float* pSrcRe, const float* pSrcIm, float* pDstRe, float* pDstIm, std::int32_t iNumComplex,
                      const float* pTwiddles, const std::int32_t* pBitReversal, float* pWork);
using InterleavedFft = void(const float* pSrc, float* pDst, std::int64_t iNumComplex, const float* pTwiddles,
                            const std::int32_t* pBitReversal, float* pWork);
using SplitCoreFft = void(float* pRe, float* pIm, std::int64_t iNumComplex, const float* pTwiddles, float* pWork);
using InterleavedCoreFft = void(float* pSrcDst, std::int64_t iNumComplex, const float* pTwiddles, float* pWork,
                                int bInterleave);

struct ComplexFftSplitFamily
{
    using Split = SplitFft*;
    using SplitCore = SplitCoreFft*;
    using Interleaved = InterleavedFft*;
    using InterleavedCore = InterleavedCoreFft*;

#include "kernels/lists/ComplexFftSplit.inc"
};

#undef KERNEL
#undef TRAIT
#undef BIT_REVERSAL

struct KernelSetDescriptor
{
    std::string name;   // the suffix without its underscore: "avx"
    bool (*runsHere)(); // whether this processor and its system run the set
    ElementwiseFamily elementwise;
    MemoryFamily memory;
    SinCosFamily sinCos;
    DivideSqrtFamily divideSqrt;
    ComplexFamily complex;
    ProductFamily product;
    SumFamily sum;
    ExtremumFamily extremum;
    RealFftFamily realFft;
    SmallFftFamily smallFft;
    SseSharedFamily sseShared;
    ExpLogFamily expLog;
    LogDoubleFamily logDouble;
    ElementThresholdFamily elementThreshold;
    ComplexThresholdFamily complexThreshold;
    LargeFftKernelFamily largeFft;
    LogOutOfPlaceFamily logOutOfPlace;
    LogScaledFamily logScaled;
    ScaledMagnitudeFamily scaledMagnitude;
    DoubleIntegerSqrtFamily doubleIntegerSqrt;
    DoubleInt16StatisticsFamily doubleInt16Statistics;
    Int16DoubleExtremaFamily int16DoubleExtrema;
    DotProductFamily dotProducts;
    VectorNormFamily vectorNorm;
    FloatDivisionFamily floatDivision;
    ScaledDivisionFamily scaledDivision;
    ScaledSumFamily scaledSum;
    BitReversalFamily bitReversal;
    SplitRowCopyFamily splitRowCopy;
    ComplexFftSplitFamily complexFftSplit;
};

// The set's name, for gtest's messages and test list.
void PrintTo(const KernelSetDescriptor& set, std::ostream* os);

// Every set the tests know, highest level first.
const std::vector<KernelSetDescriptor>& kernelSets();

// The set's name as the test name's parameter part.
std::string kernelSetName(const ::testing::TestParamInfo<KernelSetDescriptor>& info);

// The tests of one family over every set: a set this processor cannot run
// skips with the reason.
class KernelSetTest : public KernelTest, public ::testing::WithParamInterface<KernelSetDescriptor>
{
protected:
    void SetUp() override;

    const KernelSetDescriptor& set() const { return GetParam(); }
};

// The same over every set and each value of a second parameter (an order):
// the parameter is the pair.
template <typename Value>
class KernelSetValueTest : public KernelTest,
                           public ::testing::WithParamInterface<std::tuple<KernelSetDescriptor, Value>>
{
protected:
    void SetUp() override
    {
        KernelTest::SetUp();
        if (!set().runsHere())
            GTEST_SKIP() << "this processor does not run the " << set().name << " set";
    }

    const KernelSetDescriptor& set() const { return std::get<0>(this->GetParam()); }
    const Value& value() const { return std::get<1>(this->GetParam()); }
};

// The sets with a member (as set.elementwise.add): the ones that have the
// family a suite tests.
std::vector<KernelSetDescriptor> kernelSetsWith(bool (*has)(const KernelSetDescriptor& set));

// Instantiates SUITE (a KernelSetTest) for every set that has MEMBER, named
// SUITE.Test/set.
#define INSTANTIATE_FOR_EVERY_KERNEL_SET_WITH(suite, member)                                                           \
    INSTANTIATE_TEST_SUITE_P(                                                                                          \
        , suite,                                                                                                       \
        ::testing::ValuesIn(kernelSetsWith([](const KernelSetDescriptor& set) { return set.member != nullptr; })),     \
        kernelSetName)

// The same for a KernelSetValueTest and each of VALUES (a gtest generator),
// named PREFIX/SUITE.Test/set_NAME, NAME the string that VALUE_NAME gives
// for the value.
#define INSTANTIATE_FOR_EVERY_KERNEL_SET_WITH_AND(prefix, suite, member, values, valueName)                            \
    INSTANTIATE_TEST_SUITE_P(                                                                                          \
        prefix, suite,                                                                                                 \
        ::testing::Combine(                                                                                            \
            ::testing::ValuesIn(kernelSetsWith([](const KernelSetDescriptor& set) { return set.member != nullptr; })), \
            values),                                                                                                   \
        [](const auto& info) { return std::get<0>(info.param).name + "_" + valueName(std::get<1>(info.param)); })
