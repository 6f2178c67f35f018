// The SSE sets' streaming rule: the threshold from the processor's cache
// descriptors, asked only above 512 KiB, and streaming fills around it that
// clear exactly their range.

#include "dsp/platform/CpuProbes.h"
#include "kernels/common/StreamingThreshold.h"
#include "kernels/sse4/Kernels.h"

#include "tests/kernels/support/GuardedBuffer.h"
#include "tests/kernels/support/KernelSets.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace zeroFillSse4Test
{
namespace
{
constexpr std::int64_t kKiB = 1024;
constexpr std::int64_t kMiB = 1024 * kKiB;
constexpr unsigned char kOldByte = 0x5C;

// A processor as cpuid describes it: its vendor and its leaf-2 registers.
struct Processor
{
    const char* vendor;
    int leaf2[4];
};

// The processor the injected cpuid answers for, and how often it was asked.
Processor injected{};
int cpuidCalls = 0;

void injectedCpuid(int out[4], int leaf, int)
{
    ++cpuidCalls;
    std::memset(out, 0, 4 * sizeof(int));
    if (leaf == 0)
    {
        out[0] = 2;
        std::memcpy(&out[1], injected.vendor, 4);
        std::memcpy(&out[3], injected.vendor + 4, 4);
        std::memcpy(&out[2], injected.vendor + 8, 4);
    }
    else if (leaf == 2)
        std::memcpy(out, injected.leaf2, sizeof injected.leaf2);
}

std::int64_t injectedThreshold()
{
    return findStreamingThreshold(injectedCpuid);
}

struct ThresholdCase
{
    const char* what;
    Processor processor;
    std::int64_t threshold;
};

TEST(StreamingThreshold, FromTheInjectedRegisters)
{
    const ThresholdCase cases[] = {
        {"0x49 in EBX", {"GenuineIntel", {0x01, 0x49, 0, 0}}, 4 * kMiB},
        {"0x43 and 0xEC", {"GenuineIntel", {0x4301, 0, 0xEC00, 0}}, 24 * kMiB},
        {"only 0x42, 256 KiB", {"GenuineIntel", {0x4201, 0, 0, 0}}, 0},
        {"512 KiB, the smallest listed", {"GenuineIntel", {0x01, 0, 0, 0x7F}}, 512 * kKiB},
        {"AL of 2", {"GenuineIntel", {0x02, 0x49, 0, 0}}, 0},
        {"bit 31 set in the register holding 0x49", {"GenuineIntel", {0x01, 0, 0, static_cast<int>(0x80000049u)}}, 0},
        {"bit 31 set elsewhere", {"GenuineIntel", {0x01, static_cast<int>(0x80004900u), 0x49, 0}}, 4 * kMiB},
        {"AuthenticAMD", {"AuthenticAMD", {0x01, 0x49, 0, 0}}, 0},
        {"no descriptor", {"GenuineIntel", {0x01, 0, 0, 0}}, 0},
    };
    for (const ThresholdCase& c : cases)
    {
        injected = c.processor;
        EXPECT_EQ(findStreamingThreshold(injectedCpuid), c.threshold) << c.what;
    }
}

// The SSE4 set's zero fill with the injected processor's threshold.
class ZeroFillSse4 : public KernelTest
{
protected:
    void SetUp() override
    {
        KernelTest::SetUp();
        if (!hasSse41() || !hasSse42())
            GTEST_SKIP() << "this processor does not run the sse4 set";
        injected = {"GenuineIntel", {0x01, 0x49, 0, 0}};
        cpuidCalls = 0;
    }
};

// Asks the processor only above 512 KiB after the head.
TEST_F(ZeroFillSse4, AsksForTheThresholdOnlyAbove512KiB)
{
    GuardedBuffer buffer(static_cast<std::size_t>(512 * kKiB + 1), 0, GuardSide::after, 64);
    zeroFillKernel_sse4(buffer.data(), 512 * kKiB, injectedThreshold);
    EXPECT_EQ(cpuidCalls, 0);
    zeroFillKernel_sse4(buffer.data(), 512 * kKiB + 1, injectedThreshold);
    EXPECT_GT(cpuidCalls, 0);
}

// Ranges of the threshold and one byte either side (streaming from the
// threshold on) after every head of 0 to 15 bytes: exactly the range.
TEST_F(ZeroFillSse4, StreamingFillsAroundTheThresholdClearExactlyTheRange)
{
    const std::int64_t threshold = injectedThreshold();
    ASSERT_EQ(threshold, 4 * kMiB);
    for (std::int64_t head = 0; head < 16; ++head)
    {
        for (std::int64_t rest : {threshold - 1, threshold, threshold + 1})
        {
            const std::int64_t bytes = head + rest;
            const auto offset = static_cast<std::size_t>((16 - head) % 16);
            GuardedBuffer buffer(static_cast<std::size_t>(bytes), offset, GuardSide::after, 16);
            buffer.fill(kOldByte);
            zeroFillKernel_sse4(buffer.data(), bytes, injectedThreshold);
            const std::vector<unsigned char> values = buffer.values<unsigned char>();
            std::size_t firstNonZero = 0;
            while (firstNonZero < values.size() && values[firstNonZero] == 0)
                ++firstNonZero;
            EXPECT_EQ(firstNonZero, values.size()) << "head " << head << ", rest " << rest;
            EXPECT_TRUE(buffer.guardsIntact()) << "head " << head << ", rest " << rest;
        }
    }
}
} // namespace
} // namespace zeroFillSse4Test
