// The SSE sets' byte copies, for every set that has them: the checks, exact
// copies of every small length and of 4 KiB + 13 at every alignment pair,
// the page-offset cases of aligned copies, streaming copies under an
// injected cache size; and the streaming rule from injected processor
// registers.

#include "kernels/common/CopyStreaming.h"
#include "kernels/common/StreamingThreshold.h"
#include "tests/kernels/support/GuardedBuffer.h"
#include "tests/kernels/support/KernelSets.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace byteCopyKernelsTest
{
constexpr std::int64_t kKiB = 1024;
constexpr std::int64_t kMiB = 1024 * kKiB;
constexpr unsigned char kGuard = 0xA7;
constexpr std::size_t kGuardBytes = 64;

class ByteCopyKernels : public KernelSetTest
{
};

std::vector<unsigned char> patterned(std::size_t bytes, unsigned salt)
{
    std::vector<unsigned char> values(bytes);
    for (std::size_t i = 0; i < bytes; ++i)
        values[i] = static_cast<unsigned char>((i * 131 + salt) % 251 + 1);
    return values;
}

// A destination of `bytes` at `offset` past a 16-byte boundary, with guard
// bytes on both sides.
class GuardedDestination
{
public:
    GuardedDestination(std::size_t bytes, std::size_t offset)
        : m_storage(bytes + 2 * kGuardBytes + 32, kGuard), m_bytes(bytes)
    {
        const auto address = reinterpret_cast<std::uintptr_t>(m_storage.data()) + kGuardBytes;
        m_data = m_storage.data() + kGuardBytes + ((16 - (address & 15)) & 15) + offset;
    }

    unsigned char* data() { return m_data; }

    ::testing::AssertionResult holds(const std::vector<unsigned char>& expected) const
    {
        if (std::memcmp(m_data, expected.data(), m_bytes) != 0)
            return ::testing::AssertionFailure() << "bytes differ";
        for (const unsigned char* p = m_storage.data(); p < m_data; ++p)
            if (*p != kGuard)
                return ::testing::AssertionFailure() << "written " << (m_data - p) << " bytes before";
        for (const unsigned char* p = m_data + m_bytes; p < m_storage.data() + m_storage.size(); ++p)
            if (*p != kGuard)
                return ::testing::AssertionFailure() << "written " << (p - m_data - m_bytes) << " bytes after";
        return ::testing::AssertionSuccess();
    }

private:
    std::vector<unsigned char> m_storage;
    unsigned char* m_data = nullptr;
    std::size_t m_bytes = 0;
};

TEST_P(ByteCopyKernels, ChecksThePointersThenTheLength)
{
    unsigned char src = 1;
    unsigned char dst = 2;
    EXPECT_EQ(set().largeFft.copyBytes(nullptr, &dst, 0), kernelNullPointer);
    EXPECT_EQ(set().largeFft.copyBytes(&src, nullptr, -1), kernelNullPointer);
    EXPECT_EQ(set().largeFft.copyBytes(&src, &dst, 0), kernelBadLength);
    EXPECT_EQ(set().largeFft.copyBytes(&src, &dst, -6), kernelBadLength);
    EXPECT_EQ(dst, 2);
    EXPECT_EQ(set().largeFft.copyBytes(&src, &dst, 1), kernelOk);
    EXPECT_EQ(dst, 1);
}

// Every length 1-300 (the small pieces, the heads and every tail) and 4 KiB +
// 13 (the 64-byte loops, the realigned sources 4, 8 and 12 bytes off, the
// unaligned loads of the others) from every source offset, its end against
// an inaccessible page, to every destination offset: exactly the bytes.
TEST_P(ByteCopyKernels, EveryLengthAtEveryAlignmentPair)
{
    std::vector<int> lengths;
    for (int bytes = 1; bytes <= 300; ++bytes)
        lengths.push_back(bytes);
    lengths.push_back(4096 + 13);
    for (int bytes : lengths)
    {
        const auto size = static_cast<std::size_t>(bytes);
        const std::vector<unsigned char> in = patterned(size, static_cast<unsigned>(bytes));
        for (std::size_t from = 0; from < 16; ++from)
        {
            GuardedBuffer src(size, from, GuardSide::after, 16);
            src.assign(in);
            for (std::size_t to = 0; to < 16; ++to)
            {
                GuardedDestination dst(size, to);
                ASSERT_EQ(set().largeFft.copyBytes(src.data(), dst.data(), bytes), kernelOk);
                ASSERT_TRUE(dst.holds(in)) << bytes << " bytes from offset " << from << " to " << to;
            }
        }
    }
}

// Two 16-byte aligned buffers at chosen page offsets (source minus
// destination): equal offsets and the others the SSE4 copy copies
// backward, 64 and the bounds of the forward cases; the same bytes.
TEST_P(ByteCopyKernels, AlignedCopiesAtEveryPageOffsetCase)
{
    constexpr std::size_t kPage = 4096;
    const auto release = [](unsigned char* p) { std::free(p); };
    using Pages = std::unique_ptr<unsigned char, decltype(release)>;
    const Pages srcPages(static_cast<unsigned char*>(std::aligned_alloc(kPage, 3 * kPage)), release);
    const Pages dstPages(static_cast<unsigned char*>(std::aligned_alloc(kPage, 3 * kPage)), release);
    for (std::int64_t delta : {0, 16, 64, 160, 176, 2048, -16, -3936, -3952})
        for (int bytes : {64, 255, 4096 + 45})
        {
            const auto size = static_cast<std::size_t>(bytes);
            const std::vector<unsigned char> in = patterned(size, 7u);
            unsigned char* src = srcPages.get() + (delta >= 0 ? delta : 0);
            unsigned char* dst = dstPages.get() + kPage + (delta >= 0 ? 0 : -delta);
            std::memcpy(src, in.data(), size);
            std::memset(dstPages.get(), kGuard, 3 * kPage);
            ASSERT_EQ(set().largeFft.copyBytes(src, dst, bytes), kernelOk);
            EXPECT_EQ(std::memcmp(dst, in.data(), size), 0) << "delta " << delta << ", " << bytes << " bytes";
            EXPECT_EQ(dst[-1], kGuard);
            EXPECT_EQ(dst[size], kGuard);
        }
}

// The cache size the injected rule counts with, and how often it was asked.
std::int64_t injectedCacheBytes = 0;
int cacheQueries = 0;

std::int64_t injectedCache()
{
    ++cacheQueries;
    return injectedCacheBytes;
}

// With a 1 MiB cache, copies of 2 MiB + 4 KiB + 13 stream (whole blocks of
// 256 KiB, then the rest) from aligned and misaligned sources, after a
// destination head or none: exactly the bytes, the rule asked.
TEST_P(ByteCopyKernels, StreamingCopiesAreExact)
{
    injectedCacheBytes = 1 * kMiB;
    const auto size = static_cast<std::size_t>(2 * kMiB + 4 * kKiB + 13);
    const std::vector<unsigned char> in = patterned(size, 3u);
    for (std::size_t from : {0u, 4u, 1u, 7u})
        for (std::size_t to : {0u, 9u})
        {
            SCOPED_TRACE(::testing::Message() << "from offset " << from << " to " << to);
            GuardedBuffer src(size, from, GuardSide::after, 16);
            src.assign(in);
            GuardedDestination dst(size, to);
            cacheQueries = 0;
            EXPECT_EQ(
                set().largeFft.copyBytesKernel(src.data(), dst.data(), static_cast<std::int64_t>(size), injectedCache),
                dst.data());
            EXPECT_TRUE(dst.holds(in));
            EXPECT_GT(cacheQueries, 0);
        }
}

// The cache size is asked from the set's floor on (after an aligned
// destination's no head), and not below it.
TEST_P(ByteCopyKernels, TheCacheIsAskedFromTheFloorOn)
{
    injectedCacheBytes = 0;
    const std::int64_t floor = set().largeFft.copyStreamingFloor;
    for (std::int64_t bytes : {floor - 16, floor})
    {
        const auto size = static_cast<std::size_t>(bytes);
        const std::vector<unsigned char> in = patterned(size, 5u);
        GuardedDestination dst(size, 0);
        cacheQueries = 0;
        set().largeFft.copyBytesKernel(in.data(), dst.data(), bytes, injectedCache);
        EXPECT_TRUE(dst.holds(in));
        EXPECT_EQ(cacheQueries, bytes >= floor ? 1 : 0) << bytes;
    }
}

INSTANTIATE_FOR_EVERY_KERNEL_SET_WITH(ByteCopyKernels, largeFft.copyBytes);

// A processor as cpuid describes it: its highest standard leaf, vendor,
// leaf-2 registers and cores per package.
struct Processor
{
    int maxLeaf;
    const char* vendor;
    int leaf2[4];
    int cores;
};

Processor processor{};

void processorCpuid(int out[4], int leaf, int subleaf)
{
    std::memset(out, 0, 4 * sizeof(int));
    if (leaf == 0)
    {
        out[0] = processor.maxLeaf;
        std::memcpy(&out[1], processor.vendor, 4);
        std::memcpy(&out[3], processor.vendor + 4, 4);
        std::memcpy(&out[2], processor.vendor + 8, 4);
    }
    else if (leaf == 2 && processor.maxLeaf >= 2)
    {
        std::memcpy(out, processor.leaf2, sizeof processor.leaf2);
    }
    else if (leaf == 4 && subleaf == 0 && processor.maxLeaf >= 4)
    {
        out[0] = static_cast<int>(static_cast<std::uint32_t>(processor.cores - 1) << 26);
    }
}

std::int64_t processorShare()
{
    return findCacheSharePerCore(processorCpuid);
}

std::int64_t processorWholeCache()
{
    return findStreamingThreshold(processorCpuid);
}

struct StreamingCase
{
    const char* what;
    Processor processor;
    std::int64_t floor;
    StreamingThresholdSource cache;
    std::int64_t bytes;
    bool streams;
};

// 12 MiB (descriptor 0x4C) shared by 4 cores: the SSE3 copy streams from
// 1.5 MiB, the SSE4 copy from 6 MiB; another vendor never; below leaf 4 one
// core.
TEST(CopyStreaming, DecisionsFromInjectedRegisters)
{
    const Processor intel{4, "GenuineIntel", {0x4C01, 0, 0, 0}, 4};
    const Processor amd{4, "AuthenticAMD", {0x4C01, 0, 0, 0}, 4};
    const Processor noLeaf4{2, "GenuineIntel", {0x4C01, 0, 0, 0}, 4};
    const StreamingCase cases[] = {
        {"sse3, 2 MiB", intel, kCopyStreamingFloorSse3, processorShare, 2 * kMiB, true},
        {"sse3, 1.5 MiB", intel, kCopyStreamingFloorSse3, processorShare, 3 * kMiB / 2, true},
        {"sse3, 1.5 MiB - 16", intel, kCopyStreamingFloorSse3, processorShare, 3 * kMiB / 2 - 16, false},
        {"sse4, 4 MiB", intel, kCopyStreamingFloorSse4, processorWholeCache, 4 * kMiB, false},
        {"sse4, 6 MiB - 16", intel, kCopyStreamingFloorSse4, processorWholeCache, 6 * kMiB - 16, false},
        {"sse4, 7 MiB", intel, kCopyStreamingFloorSse4, processorWholeCache, 7 * kMiB, true},
        {"sse3, another vendor", amd, kCopyStreamingFloorSse3, processorShare, 1024 * kMiB, false},
        {"sse4, another vendor", amd, kCopyStreamingFloorSse4, processorWholeCache, 1024 * kMiB, false},
        {"sse3, one core below leaf 4, 5 MiB", noLeaf4, kCopyStreamingFloorSse3, processorShare, 5 * kMiB, false},
        {"sse3, one core below leaf 4, 6 MiB", noLeaf4, kCopyStreamingFloorSse3, processorShare, 6 * kMiB, true},
    };
    for (const StreamingCase& c : cases)
    {
        processor = c.processor;
        EXPECT_EQ(copyStreams(c.bytes, c.floor, c.cache), c.streams) << c.what;
    }
    processor = intel;
    EXPECT_EQ(findCacheSharePerCore(processorCpuid), 3 * kMiB);
}

// Below the floor neither copy streams, however small the cache.
TEST(CopyStreaming, NeverBelowTheFloor)
{
    processor = {4, "GenuineIntel", {0x7F01, 0, 0, 0}, 64}; // 512 KiB for 64 cores
    EXPECT_FALSE(copyStreams(kCopyStreamingFloorSse3 - 1, kCopyStreamingFloorSse3, processorShare));
    EXPECT_TRUE(copyStreams(kCopyStreamingFloorSse3, kCopyStreamingFloorSse3, processorShare));
    EXPECT_FALSE(copyStreams(kCopyStreamingFloorSse4 - 1, kCopyStreamingFloorSse4, processorWholeCache));
    EXPECT_TRUE(copyStreams(kCopyStreamingFloorSse4, kCopyStreamingFloorSse4, processorWholeCache));
}
} // namespace byteCopyKernelsTest
