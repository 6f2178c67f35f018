#pragma once

#include "kernels/common/KernelStatus.h"
#include "tests/kernels/support/KernelTest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

// What a kernel test needs to know of a set: its name, whether this
// processor runs it, and its entry points and kernels by family. A test
// written once over these runs for every set; a set adds itself to
// kernelSets() with its families. A test of a path only one set's
// operations take stays that set's own and says so in its name.

// The inline element-wise operations and the threshold kernel behind
// replaceBelow.
struct ElementwiseFamily
{
    KernelStatus (*add)(const float* pSrc, float* pSrcDst, int iLength);
    KernelStatus (*subtract)(const float* pSrc, float* pSrcDst, int iLength);
    KernelStatus (*multiply)(const float* pSrc, float* pSrcDst, int iLength);
    KernelStatus (*addConstant)(float fValue, float* pSrcDst, int iLength);
    KernelStatus (*multiplyConstant)(float fValue, float* pSrcDst, int iLength);
    KernelStatus (*replaceAbove)(float* pSrcDst, int iLength, float fLevel, float fValue);
    KernelStatus (*replaceBelow)(float* pSrcDst, int iLength, float fLevel, float fValue);
    KernelStatus (*applyAbs)(float* pSrcDst, int iLength);
    KernelStatus (*setZero)(float* pDst, int iLength);
    void (*replaceBelowFloat)(const float* pSrc, float* pDst, int iLength, const float* pLevel, const float* pValue);
};

// The zero, fill and byte-copy kernels.
struct MemoryFamily
{
    KernelStatus (*setZeroBytes)(void* pDst, int iBytes);
    void* (*zeroBytes)(void* pDst, std::int64_t iBytes);
    void* (*zeroBytesStreaming)(void* pDst, std::int64_t iBytes);
    void* (*zeroBytesStreamingWithCache)(void* pDst, std::int64_t iBytes, int cacheStatus, int cacheBytes);
    void* (*fillInt32)(std::int32_t value, void* pDst, std::int64_t iCount);
    void* (*fillInt16)(std::int16_t value, void* pDst, std::int64_t iCount);
    void* (*fillInt8)(std::uint8_t value, void* pDst, std::int64_t iCount);
    void* (*copyBytesVector)(const void* pSrc, void* pDst, std::int64_t iBytes);
    void* (*copyBytesString)(const void* pSrc, void* pDst, std::int64_t iBytes);
};

// The array sine and cosine, its element routine and the traits in which
// the members differ.
struct SinCosFamily
{
    KernelStatus (*computeSinCos)(const float* pSrc, float* pSinDst, float* pCosDst, int iLength);
    KernelStatus (*sinCosElement)(float x, float* pSin, float* pCos);
    bool checksLengthFirst; // AVX: the length before the pointers
    bool runsInDefaultMode; // SSE: the caller's MXCSR mode set aside for the call
};

struct KernelSetDescriptor
{
    std::string name;   // the suffix without its underscore: "avx"
    bool (*runsHere)(); // whether this processor and its system run the set
    ElementwiseFamily elementwise;
    MemoryFamily memory;
    SinCosFamily sinCos;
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

// Instantiates SUITE (a KernelSetTest) for every set, named SUITE.Test/set.
#define INSTANTIATE_FOR_EVERY_KERNEL_SET(suite)                                                                        \
    INSTANTIATE_TEST_SUITE_P(, suite, ::testing::ValuesIn(kernelSets()), kernelSetName)

// Every set with the array sine and cosine: the AVX set and the two SSE
// sets, whose descriptors hold only that family so far.
const std::vector<KernelSetDescriptor>& sinCosKernelSets();

#define INSTANTIATE_FOR_EVERY_SIN_COS_SET(suite)                                                                       \
    INSTANTIATE_TEST_SUITE_P(, suite, ::testing::ValuesIn(sinCosKernelSets()), kernelSetName)
