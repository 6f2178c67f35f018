#include "dsp/platform/CpuProbes.h"
#include "kernels/common/CacheBypass.h"
#include "tests/kernels/support/GuardedBuffer.h"
#include "tests/kernels/support/KernelSets.h"
#include "tests/kernels/support/Sweep.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace memoryKernelsTest
{
namespace
{
constexpr std::int64_t kMiB = 1024 * 1024;
constexpr unsigned char kOldByte = 0x5C;

// The sizes around every threshold of the routines (256 bytes, the 32768
// bytes of the backwards zeroing loop, 2 MB) and the ladder's every bit.
std::vector<std::int64_t> zeroSizes()
{
    std::vector<std::int64_t> sizes;
    for (std::int64_t n = 1; n <= 300; ++n)
        sizes.push_back(n);
    for (std::int64_t n : {511, 512, 513, 32767, 32768, 32769, 32768 + 63, 32768 + 64, 100000})
        sizes.push_back(n);
    for (std::int64_t n : {4 * kMiB, 4 * kMiB + 7})
        sizes.push_back(n);
    return sizes;
}

// Every offset within 32 bytes for the small sizes, a few for the large.
std::vector<std::size_t> offsetsFor(std::int64_t bytes)
{
    if (bytes <= 1024)
    {
        std::vector<std::size_t> all;
        for (std::size_t offset = 0; offset < kSweepOffsets; ++offset)
            all.push_back(offset);
        return all;
    }
    return {0, 1, 4, 31};
}

// The first byte of the block that is not `byte`, or -1.
std::int64_t firstByteOtherThan(const GuardedBuffer& buffer, unsigned char byte)
{
    const auto* p = static_cast<const unsigned char*>(buffer.data());
    for (std::size_t i = 0; i < buffer.size(); ++i)
    {
        if (p[i] != byte)
            return static_cast<std::int64_t>(i);
    }
    return -1;
}

std::string where(std::int64_t bytes, std::size_t offset, GuardSide side)
{
    return std::to_string(bytes) + " bytes at offset " + std::to_string(offset) + ", page " +
           (side == GuardSide::after ? "after" : "before");
}

using ZeroRoutine = std::function<void(void* p, std::int64_t bytes)>;

// Zeroes every size at its offsets with the page on either side: exactly the
// block must turn to zero.
void expectZeroesExactly(const ZeroRoutine& zero)
{
    for (std::int64_t bytes : zeroSizes())
    {
        for (GuardSide side : {GuardSide::after, GuardSide::before})
        {
            for (std::size_t offset : offsetsFor(bytes))
            {
                GuardedBuffer buffer(static_cast<std::size_t>(bytes), offset, side);
                buffer.fill(kOldByte);
                zero(buffer.data(), bytes);
                ASSERT_EQ(firstByteOtherThan(buffer, 0), -1) << where(bytes, offset, side);
                ASSERT_TRUE(buffer.guardsIntact()) << where(bytes, offset, side);
            }
        }
    }
}

// Every set's zeroing: the same bytes whatever the stores.
class ZeroBytes : public KernelSetTest
{
};

// The checked zeroing of every set that has one.
class CheckedZeroBytes : public KernelSetTest
{
};

TEST_P(CheckedZeroBytes, ChecksPointerBeforeLengthAndWritesNothingOnError)
{
    const MemoryFamily& memory = set().memory;
    GuardedBuffer buffer(64, 0);
    buffer.fill(kOldByte);
    EXPECT_EQ(memory.setZeroBytes(nullptr, 64), kernelNullPointer);
    EXPECT_EQ(memory.setZeroBytes(nullptr, 0), kernelNullPointer);
    EXPECT_EQ(memory.setZeroBytes(nullptr, -1), kernelNullPointer);
    EXPECT_EQ(memory.setZeroBytes(buffer.data(), 0), kernelBadLength);
    EXPECT_EQ(memory.setZeroBytes(buffer.data(), -1), kernelBadLength);
    EXPECT_EQ(memory.setZeroBytes(buffer.data(), INT32_MIN), kernelBadLength);
    EXPECT_EQ(firstByteOtherThan(buffer, kOldByte), -1);
    EXPECT_TRUE(buffer.guardsIntact());
}

TEST_P(CheckedZeroBytes, ZeroesExactlyTheRange)
{
    const MemoryFamily& memory = set().memory;
    expectZeroesExactly([&memory](void* p, std::int64_t bytes) {
        ASSERT_EQ(memory.setZeroBytes(p, static_cast<int>(bytes)), kernelOk);
    });
}

TEST_P(ZeroBytes, PlainStoresZeroExactlyTheRange)
{
    const MemoryFamily& memory = set().memory;
    expectZeroesExactly([&memory](void* p, std::int64_t bytes) { EXPECT_EQ(memory.zeroBytes(p, bytes), p); });
}

// Every set's zero fill behind setZero, whatever rule picks its stores on
// this processor.
class ZeroFill : public KernelSetTest
{
};

TEST_P(ZeroFill, ZeroesExactlyTheRange)
{
    expectZeroesExactly(set().memory.zeroFillKernel);
}

// A 3 MB cache sends ranges above 3 MB through the non-temporal stores on
// any processor; with no cache known the plain stores run. Both must give
// the same bytes.
TEST_P(ZeroBytes, StreamingStoresZeroExactlyTheRange)
{
    const MemoryFamily& memory = set().memory;
    expectZeroesExactly([&memory](void* p, std::int64_t bytes) {
        EXPECT_EQ(memory.zeroBytesStreamingWithCache(p, bytes, kCpuQuerySuccess, static_cast<int>(3 * kMiB)), p);
    });
}

TEST_P(ZeroBytes, StreamingWithoutKnownCacheZeroesExactlyTheRange)
{
    const MemoryFamily& memory = set().memory;
    expectZeroesExactly([&memory](void* p, std::int64_t bytes) {
        EXPECT_EQ(memory.zeroBytesStreamingWithCache(p, bytes, kCpuQueryNoCpuid, 0), p);
    });
}

TEST_P(ZeroBytes, StreamingForThisProcessorZeroesTheRange)
{
    const MemoryFamily& memory = set().memory;
    GuardedBuffer buffer(static_cast<std::size_t>(4 * kMiB + 3), 5);
    buffer.fill(kOldByte);
    EXPECT_EQ(memory.zeroBytesStreaming(buffer.data(), 4 * kMiB + 3), buffer.data());
    EXPECT_EQ(firstByteOtherThan(buffer, 0), -1);
    EXPECT_TRUE(buffer.guardsIntact());
}

// The decision depends on the size and on the cache answer only.
TEST(ZeroingBypassesCache, OnlyAboveTwoMegabytesAndAboveAKnownLargestCache)
{
    struct Case
    {
        std::int64_t bytes;
        int status;
        int cacheBytes;
        bool bypass;
    };
    const Case cases[] = {
        {4 * kMiB, kCpuQuerySuccess, static_cast<int>(3 * kMiB), true},
        {4 * kMiB, kCpuQueryNoCpuid, 0, false}, // not an Intel processor
        {4 * kMiB, kCpuQueryNothingFound, 0, false},
        {4 * kMiB, kCpuQuerySuccess, 0, false},
        {4 * kMiB, kCpuQuerySuccess, static_cast<int>(4 * kMiB), false}, // must exceed the cache
        {4 * kMiB, kCpuQuerySuccess, static_cast<int>(8 * kMiB), false},
        {2 * kMiB, kCpuQuerySuccess, static_cast<int>(kMiB), false}, // must exceed 2 MB
        {2 * kMiB + 1, kCpuQuerySuccess, static_cast<int>(kMiB), true},
        {std::int64_t{1} << 33, kCpuQuerySuccess, static_cast<int>(32 * kMiB), true}, // counted in 64 bits
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(zeroingBypassesCache(c.bytes, c.status, c.cacheBytes), c.bypass)
            << c.bytes << " bytes, status " << c.status << ", cache " << c.cacheBytes;
    }
}

// Counts around the 256-byte and 32768-byte thresholds in elements of
// `elementBytes`, and a large one.
std::vector<std::int64_t> fillCounts(std::int64_t elementBytes)
{
    std::vector<std::int64_t> counts;
    for (std::int64_t n = 1; n <= 300 / elementBytes + 8; ++n)
        counts.push_back(n);
    for (std::int64_t bytes : {32768 - 64, 32768 - 8, 32768, 32768 + 8, 32768 + 64})
    {
        counts.push_back(bytes / elementBytes - 1);
        counts.push_back(bytes / elementBytes);
        counts.push_back(bytes / elementBytes + 1);
    }
    counts.push_back(100003);
    return counts;
}

template <typename T>
using FillRoutine = void* (*)(T value, void* pDst, std::int64_t iCount);

// Fills at every byte offset within 32 (so destinations off the element
// grid too) with values whose bytes all differ: every element must hold
// the value (the pattern stays in phase), and nothing around may change.
template <typename T>
void expectFillsExactly(FillRoutine<T> fill, const std::vector<T>& values)
{
    for (T value : values)
    {
        for (std::int64_t count : fillCounts(sizeof(T)))
        {
            for (GuardSide side : {GuardSide::after, GuardSide::before})
            {
                for (std::size_t offset : offsetsFor(count * static_cast<std::int64_t>(sizeof(T))))
                {
                    GuardedBuffer buffer(static_cast<std::size_t>(count) * sizeof(T), offset, side);
                    buffer.fill(kOldByte);
                    ASSERT_EQ(fill(value, buffer.data(), count), buffer.data());
                    const std::vector<T> filled = buffer.values<T>();
                    for (std::size_t i = 0; i < filled.size(); ++i)
                        ASSERT_EQ(filled[i], value) << "element " << i << " of " << where(count, offset, side);
                    ASSERT_TRUE(buffer.guardsIntact()) << where(count, offset, side);
                }
            }
        }
    }
}

class Fill : public KernelSetTest
{
};

TEST_P(Fill, Int32FillsExactlyTheElementsInPhase)
{
    const MemoryFamily& memory = set().memory;
    expectFillsExactly<std::int32_t>(memory.fillInt32, {0x1A2B3C4D, -0x0EDCBA99});
}

TEST_P(Fill, Int16FillsExactlyTheElementsInPhase)
{
    const MemoryFamily& memory = set().memory;
    expectFillsExactly<std::int16_t>(memory.fillInt16, {0x3C5A, -0x1235});
}

TEST_P(Fill, Int8FillsExactlyTheBytes)
{
    const MemoryFamily& memory = set().memory;
    expectFillsExactly<std::uint8_t>(memory.fillInt8, {0x3E, 0xC1});
}

using CopyRoutine = void* (*)(const void* pSrc, void* pDst, std::int64_t iBytes);

// Every set's byte copies, vector and string loop alike.
class Copy : public KernelSetTest
{
};

std::vector<std::int64_t> copySizes()
{
    std::vector<std::int64_t> sizes;
    for (std::int64_t n = 1; n <= 300; ++n)
        sizes.push_back(n);
    for (std::int64_t n : {16383, 16384, 32767, 32768, 100000})
        sizes.push_back(n);
    return sizes;
}

// Source and destination at every relative offset 0..8 and source offsets
// that are odd, even, and 32-byte aligned: the destination must equal
// memcpy's, the source stay unchanged, nothing around either change.
void expectEqualsMemcpyForEveryRelativeAlignment(CopyRoutine copy)
{
    std::mt19937 rng(39u);
    std::uniform_int_distribution<int> byte(0, 255);
    for (std::int64_t bytes : copySizes())
    {
        std::vector<unsigned char> source(static_cast<std::size_t>(bytes));
        for (unsigned char& b : source)
            b = static_cast<unsigned char>(byte(rng));
        for (std::size_t sourceOffset : {0u, 1u, 6u, 31u})
        {
            for (std::size_t relative = 0; relative <= 8; ++relative)
            {
                const std::size_t destinationOffset = (sourceOffset + relative) % kSweepOffsets;
                GuardedBuffer src(source.size(), sourceOffset, GuardSide::after);
                GuardedBuffer dst(source.size(), destinationOffset, GuardSide::after);
                src.assign(source);
                dst.fill(kOldByte);
                ASSERT_EQ(copy(src.data(), dst.data(), bytes), dst.data());
                const std::string context = where(bytes, destinationOffset, GuardSide::after) + ", source offset " +
                                            std::to_string(sourceOffset);
                ASSERT_EQ(dst.values<unsigned char>(), source) << context;
                ASSERT_EQ(src.values<unsigned char>(), source) << context;
                ASSERT_TRUE(dst.guardsIntact()) << context;
            }
        }
    }
}

TEST_P(Copy, VectorEqualsMemcpyForEveryRelativeAlignment)
{
    expectEqualsMemcpyForEveryRelativeAlignment(set().memory.copyBytesVector);
}

TEST_P(Copy, StringEqualsMemcpyForEveryRelativeAlignment)
{
    expectEqualsMemcpyForEveryRelativeAlignment(set().memory.copyBytesString);
}

INSTANTIATE_FOR_EVERY_KERNEL_SET_WITH(ZeroBytes, memory.zeroBytes);
INSTANTIATE_FOR_EVERY_KERNEL_SET_WITH(CheckedZeroBytes, memory.setZeroBytes);
INSTANTIATE_FOR_EVERY_KERNEL_SET_WITH(ZeroFill, memory.zeroFillKernel);
INSTANTIATE_FOR_EVERY_KERNEL_SET_WITH(Fill, memory.fillInt32);
INSTANTIATE_FOR_EVERY_KERNEL_SET_WITH(Copy, memory.copyBytesVector);
} // namespace
} // namespace memoryKernelsTest
