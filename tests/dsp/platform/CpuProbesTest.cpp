/*
 * Checks the cpuid-based probes and the CpuInfo record they agree with. Most tests load register
 * values into FakeCpu, pass FakeCpu::cpuid to the probe and compare the answer; the rows put data
 * into leaves that are out of range, so a probe that skips the range check gives a wrong result.
 * CpuInfo is compared as an array of 32-bit words, which lets one loop name each differing field.
 * The last test reads the real processor and compares getCpuInfo with the separately computed
 * feature mask.
 */
#include "dsp/platform/CpuProbes.h"

#include "dsp/platform/CpuFeatures.h"

#include "FakeCpu.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>

namespace
{
// Indices into the four words that cpuid returns in the order EAX, EBX, ECX, EDX.
constexpr int kEcxRegister = 2;
constexpr int kEdxRegister = 3;
// FakeCpu keys its leaves by int, so the extended leaf numbers are cast and become negative
// values.
constexpr int kExtendedLeafRange = static_cast<int>(0x80000000u);
constexpr int kExtendedFeatureLeaf = static_cast<int>(0x80000001u);

int bitValue(int bit)
{
    return static_cast<int>(1u << bit);
}

struct Leaf1ProbeCase
{
    const char* name;
    bool (*probe)(CpuidFunction);
    int reg;
    int bit;
};

const Leaf1ProbeCase kLeaf1ProbeCases[] = {
    {"hasTsc", hasTsc, kEdxRegister, 4},      {"hasMmx", hasMmx, kEdxRegister, 23},
    {"hasSse", hasSse, kEdxRegister, 25},     {"hasSse2", hasSse2, kEdxRegister, 26},
    {"hasSse3", hasSse3, kEcxRegister, 0},    {"hasSsse3", hasSsse3, kEcxRegister, 9},
    {"hasSse41", hasSse41, kEcxRegister, 19}, {"hasSse42", hasSse42, kEcxRegister, 20},
    {"hasMovbe", hasMovbe, kEcxRegister, 22},
};

class CpuProbesTest : public ::testing::Test
{
protected:
    // The leaves are static and would otherwise carry over from one test to the next in the same
    // process.
    void SetUp() override { FakeCpu::reset(); }
};

// The fields of CpuInfo in their order, for messages.
constexpr const char* kCpuInfoFieldNames[] = {
    "family", "stepping",       "model",          "processorType", "leaf1Edx", "leaf2Eax", "leaf2Edx",        "mmx",
    "sse",    "sse2",           "hyperThreading", "sse3",          "longMode", "ssse3",    "coresPerPackage", "sse41",
    "sse42",  "extendedFamily", "extendedModel",  "movbe",         "avx",      "osxsave",
};
using CpuInfoWords = std::array<std::int32_t, std::size(kCpuInfoFieldNames)>;
// The copy in cpuInfoWords needs equal sizes: 22 words of 4 bytes are 88. Only the size is checked
// here; a reordered CpuInfo still compiles and needs the name table and the expected arrays
// reordered by hand.
static_assert(sizeof(CpuInfo) == sizeof(CpuInfoWords), "CpuInfo is 22 fields of 32 bits");

// getCpuInfo into a record filled with a pattern first, so that a field it
// leaves unwritten shows.
CpuInfoWords cpuInfoWords(CpuidFunction cpuid)
{
    CpuInfo info;
    // An unwritten field reads back as 0x5A5A5A5A, which none of the expected arrays contains.
    std::memset(&info, 0x5A, sizeof(info));
    getCpuInfo(info, cpuid);
    CpuInfoWords words;
    std::memcpy(words.data(), &info, sizeof(info));
    return words;
}

// Goes on after a mismatch, so a single run names each field that differs.
void expectCpuInfoWords(const CpuInfoWords& actual, const CpuInfoWords& expected)
{
    for (std::size_t i = 0; i < actual.size(); ++i)
        EXPECT_EQ(actual[i], expected[i]) << kCpuInfoFieldNames[i];
}
} // namespace

// Five register states pin each probe to one bit of one register. A wrong bit number fails on "its
// bit alone", a test for any nonzero value fails on "every bit but its own", and a mix-up of ECX
// and EDX fails on the last state.
TEST_F(CpuProbesTest, EachLeafOneProbeAnswersItsOwnBit)
{
    for (const Leaf1ProbeCase& c : kLeaf1ProbeCases)
    {
        const int otherRegister = c.reg == kEcxRegister ? kEdxRegister : kEcxRegister;
        FakeCpu::Registers regs = {};
        FakeCpu::set(1, 0, regs);
        EXPECT_FALSE(c.probe(FakeCpu::cpuid)) << c.name << ", no bit set";

        regs[c.reg] = bitValue(c.bit);
        FakeCpu::set(1, 0, regs);
        EXPECT_TRUE(c.probe(FakeCpu::cpuid)) << c.name << ", its bit alone";

        // The other three registers stay all ones, so the probe must answer no although they hold
        // its bit.
        regs = {-1, -1, -1, -1};
        regs[c.reg] = ~bitValue(c.bit);
        FakeCpu::set(1, 0, regs);
        EXPECT_FALSE(c.probe(FakeCpu::cpuid)) << c.name << ", every bit but its own";

        regs[c.reg] = -1;
        FakeCpu::set(1, 0, regs);
        EXPECT_TRUE(c.probe(FakeCpu::cpuid)) << c.name << ", every bit";

        regs = {};
        regs[otherRegister] = bitValue(c.bit);
        FakeCpu::set(1, 0, regs);
        EXPECT_FALSE(c.probe(FakeCpu::cpuid)) << c.name << ", the same bit of the other register";
    }
}

TEST_F(CpuProbesTest, HyperThreadingNeedsTheBitAndTwoLogicalProcessors)
{
    struct Case
    {
        const char* name;
        bool bit28;
        // The count sits in EBX bits 16 to 23, so 2 gives 0xFF02FFFF. 255 fills the eight bits,
        // and 0 or 1 means no hyper-threading even with bit 28 set.
        int logical;
        bool expected;
    };
    const Case cases[] = {
        {"bit 28 with 1 logical processor", true, 1, false},
        {"bit 28 with 2", true, 2, true},
        {"bit 28 with 255", true, 255, true},
        {"bit 28 with none counted", true, 0, false},
        {"2 logical processors without bit 28", false, 2, false},
    };
    for (const Case& c : cases)
    {
        // The APIC id above and the other fields below the count are all ones.
        const int ebx = static_cast<int>(0xFF00FFFFu | (static_cast<std::uint32_t>(c.logical) << 16));
        // Without the bit, all the other EDX bits are set, so a neighbour read by mistake would
        // show.
        const int edx = c.bit28 ? bitValue(28) : ~bitValue(28);
        FakeCpu::set(1, 0, {0, ebx, -1, edx});
        EXPECT_EQ(hasHyperThreading(FakeCpu::cpuid), c.expected) << c.name;
    }
}

TEST_F(CpuProbesTest, LongModeOnlyWhenTheExtendedLeafExists)
{
    struct Case
    {
        const char* name;
        // Has to be compared as unsigned. As signed ints, 0 is greater than 0x80000001, which is
        // negative, and the row with no extended leaves would wrongly pass the range check.
        std::uint32_t highestExtended;
        int edx;
        bool expected;
    };
    const Case cases[] = {
        {"leaf 0x80000001 absent", 0x80000000u, bitValue(29), false},
        {"no extended leaves at all", 0, bitValue(29), false},
        {"present with bit 29", 0x80000001u, bitValue(29), true},
        {"present with bit 29 among others", 0x80000008u, -1, true},
        {"present without bit 29", 0x80000008u, ~bitValue(29), false},
    };
    for (const Case& c : cases)
    {
        // Leaf 0x80000001 is filled in below whatever the range says; in the first two rows bit 29
        // is there and must be ignored.
        FakeCpu::set(kExtendedLeafRange, 0, {static_cast<int>(c.highestExtended), 0, 0, 0});
        FakeCpu::set(kExtendedFeatureLeaf, 0, {0, 0, 0, c.edx});
        EXPECT_EQ(hasLongMode(FakeCpu::cpuid), c.expected) << c.name;
    }
}

TEST_F(CpuProbesTest, CoresPerPackageFromLeafFour)
{
    struct Case
    {
        const char* name;
        int highestLeaf;
        // The field holds the number of cores minus one in the top six bits of EAX. 63 sets bit 31
        // as well: an arithmetic shift would give -1 and a count of 0 instead of 64.
        std::uint32_t cores;
        int expected;
    };
    const Case cases[] = {
        {"highest leaf 3", 3, 3, 1},
        {"field 0", 4, 0, 1},
        {"field 3", 4, 3, 4},
        {"field 63, an unsigned field", 0x16, 63, 64},
    };
    for (const Case& c : cases)
    {
        // With highest leaf 3 the answer must be 1, although leaf 4 is set below to a field of 3,
        // which would give 4.
        FakeCpu::setVendor("GenuineIntel", c.highestLeaf);
        // A unified level-3 cache description below the count.
        FakeCpu::set(4, 0, {static_cast<int>((c.cores << 26) | 0x163u), -1, -1, -1});
        EXPECT_EQ(getCoresPerPackage(FakeCpu::cpuid), c.expected) << c.name;
    }
}

TEST_F(CpuProbesTest, CpuInfoOfAFakeProcessorFieldByField)
{
    FakeCpu::setVendor("GenuineIntel", 0x16);
    // Family 6, model 0xE, stepping 0xA, extended model 9; 16 logical
    // processors; ECX: SSE3, SSSE3, SSE4.2, MOVBE, OSXSAVE (no SSE4.1, no
    // AVX); EDX: TSC, MMX, SSE, hyper-threading (no SSE2).
    const int edx = bitValue(4) | bitValue(23) | bitValue(25) | bitValue(28);
    const int ecx = bitValue(0) | bitValue(9) | bitValue(20) | bitValue(22) | bitValue(27);
    FakeCpu::set(1, 0, {0x000906EA, 0x02100800, ecx, edx});
    FakeCpu::set(2, 0, {0x00FEFF01, 0x000000F0, 0, static_cast<int>(0x80C30000u)});
    FakeCpu::set(4, 0, {static_cast<int>((7u << 26) | 0x121u), 0x01C0003F, 0x3F, 0});
    FakeCpu::set(kExtendedLeafRange, 0, {static_cast<int>(0x80000008u), 0, 0, 0});
    FakeCpu::set(kExtendedFeatureLeaf, 0, {0, 0, 0x121, bitValue(29) | bitValue(20)});

    // Model and extended model are expected as the separate raw fields 0xE and 9, not joined into
    // 0x9E. The 8 cores come from leaf 4, whose field is 7, and not from the 16 logical
    // processors.
    const CpuInfoWords expected = {
        6,                             // family
        0xA,                           // stepping
        0xE,                           // model
        0,                             // processor type
        edx,                           // leaf-1 EDX
        0x00FEFF01,                    // leaf-2 EAX
        static_cast<int>(0x80C30000u), // leaf-2 EDX
        1,                             // MMX
        1,                             // SSE
        0,                             // SSE2
        1,                             // hyper-threading
        1,                             // SSE3
        1,                             // long mode
        1,                             // SSSE3
        8,                             // cores per package
        0,                             // SSE4.1
        1,                             // SSE4.2
        0,                             // extended family
        9,                             // extended model
        1,                             // MOVBE
        0,                             // AVX
        1,                             // OSXSAVE
    };
    expectCpuInfoWords(cpuInfoWords(FakeCpu::cpuid), expected);
}

TEST_F(CpuProbesTest, CpuInfoKeepsTheRawFieldsAndSkipsMissingLeaves)
{
    // Highest leaf 1: leaf 2 and leaf 4 are not read, whatever they hold.
    // Family 0xF with extended family 0xA and extended model 5, type 2; the
    // complementary flags of the test above.
    FakeCpu::setVendor("AuthenticAMD", 1);
    // SSE2, SSE4.1 and AVX are the flags the previous test leaves clear, so between the two tests
    // a flag field stuck at 0 or 1 shows.
    const int edx = bitValue(26);
    const int ecx = bitValue(19) | bitValue(28);
    FakeCpu::set(1, 0, {0x00A52F13, 0x00010800, ecx, edx});
    FakeCpu::set(2, 0, {0x00FEFF01, 0, 0, 0x00C30000});
    FakeCpu::set(4, 0, {static_cast<int>(7u << 26), 0, 0, 0});
    FakeCpu::set(kExtendedLeafRange, 0, {static_cast<int>(0x80000000u), 0, 0, 0});
    // Bit 29 is set, but the highest extended leaf is 0x80000000, so long mode must come out as 0.
    FakeCpu::set(kExtendedFeatureLeaf, 0, {0, 0, 0, bitValue(29)});

    const CpuInfoWords expected = {
        0xF, 3, 1, 2, edx, 0, 0, // identity and raw words
        0,   0, 1,               // MMX, SSE, SSE2
        0,   0, 0, 0,            // HT, SSE3, long mode, SSSE3
        1,                       // cores per package
        1,   0,                  // SSE4.1, SSE4.2
        0xA, 5,                  // extended family and model
        0,   1, 0,               // MOVBE, AVX, OSXSAVE
    };
    expectCpuInfoWords(cpuInfoWords(FakeCpu::cpuid), expected);
}

TEST(CpuProbes, CpuInfoOfThisProcessorAgreesWithTheFeatureMask)
{
    CpuInfo info;
    getCpuInfo(info);
    const std::uint64_t mask = computeCpuFeatureMask(readCpuid, readXcr0);
    // Turns a mask bit into 0 or 1, the form in which CpuInfo holds its flags; the bare masked
    // value would differ for any feature above bit 0.
    const auto has = [mask](CpuFeature feature) { return (mask & feature) != 0 ? 1 : 0; };

    EXPECT_EQ(info.mmx, has(kCpuFeatureMmx));
    EXPECT_EQ(info.sse, has(kCpuFeatureSse));
    EXPECT_EQ(info.sse2, has(kCpuFeatureSse2));
    EXPECT_EQ(info.sse3, has(kCpuFeatureSse3));
    EXPECT_EQ(info.ssse3, has(kCpuFeatureSsse3));
    EXPECT_EQ(info.sse41, has(kCpuFeatureSse41));
    EXPECT_EQ(info.sse42, has(kCpuFeatureSse42));
    EXPECT_EQ(info.movbe, has(kCpuFeatureMovbe));
    EXPECT_EQ(info.avx, has(kCpuFeatureAvx));
    // Checked in one direction only: usable AVX state implies OSXSAVE, but an operating system can
    // set OSXSAVE without enabling the AVX state.
    if (has(kCpuFeatureOsAvx) != 0)
    {
        EXPECT_EQ(info.osxsave, 1);
    }
    EXPECT_EQ(info.longMode, 1); // every x86-64 processor
    EXPECT_GE(info.coresPerPackage, 1);
    // The six-bit field plus one cannot exceed 64.
    EXPECT_LE(info.coresPerPackage, 64);
}
