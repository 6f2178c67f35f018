/*
 * Feeds made-up cpuid answers to the cache size lookup, then compares the public call with the
 * real processor. FakeCpu keeps its registers in static state: the fixture clears it before each
 * test, the test fills in vendor, highest leaf and leaves, and passes FakeCpu::cpuid to the
 * function under test. Leaves that must not be consulted are filled with tempting values, so that
 * a wrong read changes the answer.
 */
#include "dsp/platform/CacheSize.h"

#include "FakeCpu.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{
constexpr int kKiB = 1024;
constexpr int kMiB = 1024 * 1024;

class CacheSizeTest : public ::testing::Test
{
protected:
    void SetUp() override { FakeCpu::reset(); }
};

// A leaf-4 subleaf: type, line size, partitions, ways and sets.
FakeCpu::Registers cacheLevel(int type, int line, int partitions, int ways, int sets)
{
    // cpuid stores each of these fields minus one, and the size is the product of all four: 64 * 1
    // * 8 * 64 is 32 KB, with 63 in the low bits of EBX, 7 from bit 22 up and 63 in ECX.
    const auto ebx = static_cast<std::uint32_t>(line - 1) | (static_cast<std::uint32_t>(partitions - 1) << 12) |
                     (static_cast<std::uint32_t>(ways - 1) << 22);
    return {type, static_cast<int>(ebx), sets - 1, 0};
}

struct DescriptorCase
{
    const char* name;
    FakeCpu::Registers leaf2;
    int expected;
};

// The low byte of EAX is not a descriptor but has to be 1 for the rest to count. The casts are
// there because values with bit 31 set do not fit an int literal. An expected -1 means that no
// size was found.
const DescriptorCase kDescriptorCases[] = {
    {"one descriptor in each register", {0x00004101, 0x00000043, 0x0000003A, 0x00000000}, 512 * kKiB},
    {"the largest wins wherever it stands", {0x2C434101, 0x00000000, 0x00000000, 0x007D0000}, 2 * kMiB},
    {"largest of all", {0x00EC0001, 0x41000000, 0, 0}, 24 * kMiB},
    {"odd sizes", {0x003D3A01, 0, 0, 0x00000048}, 3 * kMiB},
    {"18 MB", {0x0000EB01, 0, 0x00000029, 0}, 18 * kMiB},
    {"384 KB", {0x00003D01, 0, 0, 0}, 384 * kKiB},
    {"a register with bit 31 set is empty",
     {0x00004101, static_cast<int>(0x800000EC), 0, static_cast<int>(0x80EB0000)},
     128 * kKiB},
    {"EAX with bit 31 set is empty too", {static_cast<int>(0x80EC0001), 0x00000079, 0, 0}, 128 * kKiB},
    {"AL other than 1", {0x00EC0002, 0, 0, 0}, -1},
    {"only unknown descriptors", {0x00FF2C01, 0x00000030, 0, 0}, -1},
    {"no descriptors", {0x00000001, 0, 0, 0}, -1},
};
} // namespace

TEST_F(CacheSizeTest, DescriptorLookupReportsTheLargestKnownCache)
{
    for (const DescriptorCase& c : kDescriptorCases)
    {
        FakeCpu::set(2, 0, c.leaf2);
        EXPECT_EQ(lookupCacheDescriptor(FakeCpu::cpuid), c.expected) << c.name;
    }
}

TEST_F(CacheSizeTest, IntelWithoutLeafFourUsesTheDescriptors)
{
    FakeCpu::setVendor("GenuineIntel", 3);
    FakeCpu::set(2, 0, {0x00437D01, 0, 0, 0});
    // This would be 64 * 16 * 8192 = 8 MB, so the 2 MB answer shows that leaf 4 was left alone.
    FakeCpu::set(4, 0, cacheLevel(3, 64, 1, 16, 8192)); // beyond the highest leaf: not asked
    const CacheSizeAnswer found = findLargestCacheSize(FakeCpu::cpuid);
    EXPECT_EQ(found.status, kCpuQuerySuccess);
    EXPECT_EQ(found.bytes, 2 * kMiB);

    // The lookup's -1 must not leak out as a size: the caller gets a status and 0 bytes.
    FakeCpu::set(2, 0, {0x00EC0002, 0, 0, 0});
    const CacheSizeAnswer none = findLargestCacheSize(FakeCpu::cpuid);
    EXPECT_EQ(none.status, kCpuQueryNothingFound);
    EXPECT_EQ(none.bytes, 0);
}

TEST_F(CacheSizeTest, LeafFourWalkSkipsInstructionCachesAndStopsAtTypeZero)
{
    FakeCpu::setVendor("GenuineIntel", 0x16);
    FakeCpu::set(2, 0, {0x00EC0001, 0, 0, 0});           // not asked once leaf 4 exists
    FakeCpu::set(4, 0, cacheLevel(1, 64, 1, 8, 64));     // 32 KB data
    FakeCpu::set(4, 1, cacheLevel(2, 64, 1, 16, 4096));  // 4 MB instruction
    FakeCpu::set(4, 2, cacheLevel(3, 64, 2, 16, 512));   // 1 MB unified
    FakeCpu::set(4, 3, cacheLevel(3, 64, 1, 12, 1024));  // 768 KB unified
    // Subleaf 4 is left unset and ends the walk, so these 16 MB must not count. The largest size,
    // 1 MB, is neither the first nor the last one seen, which rules out simply keeping either.
    FakeCpu::set(4, 5, cacheLevel(3, 64, 1, 16, 16384)); // after the end
    const CacheSizeAnswer found = findLargestCacheSize(FakeCpu::cpuid);
    EXPECT_EQ(found.status, kCpuQuerySuccess);
    EXPECT_EQ(found.bytes, 1 * kMiB);
}

TEST_F(CacheSizeTest, LeafFourWithOnlyInstructionCachesFindsNothing)
{
    // 4 is the lowest highest-leaf value at which leaf 4 may be asked.
    FakeCpu::setVendor("GenuineIntel", 4);
    FakeCpu::set(4, 0, cacheLevel(2, 64, 1, 8, 64));
    const CacheSizeAnswer found = findLargestCacheSize(FakeCpu::cpuid);
    EXPECT_EQ(found.status, kCpuQueryNothingFound);
    EXPECT_EQ(found.bytes, 0);
}

TEST_F(CacheSizeTest, OnlyIntelProcessorsWithLeafTwoAreAsked)
{
    FakeCpu::set(2, 0, {0x00EC0001, 0, 0, 0});
    FakeCpu::set(4, 0, cacheLevel(3, 64, 1, 16, 1024));
    const struct
    {
        const char* vendor;
        // The cases fail for different reasons: another vendor, a name wrong only in its last four
        // letters, which cpuid returns in a register of their own, and a highest leaf below 2.
        int maxLeaf;
    } cases[] = {{"AuthenticAMD", 0x10}, {"GenuineIotel", 0x10}, {"GenuineIntel", 1}};
    for (const auto& c : cases)
    {
        FakeCpu::setVendor(c.vendor, c.maxLeaf);
        const CacheSizeAnswer found = findLargestCacheSize(FakeCpu::cpuid);
        EXPECT_EQ(found.status, kCpuQueryNoCpuid) << c.vendor << " " << c.maxLeaf;
        EXPECT_EQ(found.bytes, 0) << c.vendor;
    }
}

TEST(CacheSize, ThisProcessorAnswersTheSameOnEveryCall)
{
    EXPECT_EQ(getLargestCacheSize(nullptr), kCpuQueryNullPointer);

    const CacheSizeAnswer expected = findLargestCacheSize(readCpuid);
    for (int call = 0; call < 2; ++call)
    {
        // Starts at -1 so that a call which leaves bytes unwritten is noticed, even when the right
        // answer is 0.
        int bytes = -1;
        EXPECT_EQ(getLargestCacheSize(&bytes), expected.status);
        EXPECT_EQ(bytes, expected.bytes);
    }
    // Only this direction is checked: an Intel processor without leaf 2 gives the same status.
    if (!isGenuineIntel())
    {
        EXPECT_EQ(expected.status, kCpuQueryNoCpuid);
    }
}
