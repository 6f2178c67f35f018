// The kernel library's dispatch level: the table as laid out, the stubs at
// the index nothing changes, the complex add and subtract entries against
// the element-wise oracle at every count, placement and path (streaming
// included), their checks, and the magnitude and phase entries against the
// SSE3 set's bits.

#include "kernels/dispatch/LevelDispatch.h"

#include "kernels/avx/MagnitudeKernels.h"
#include "kernels/avx/PhaseKernels.h"
#include "kernels/sse3/Kernels.h"
#include "kernels/sse4/Kernels.h"

#include "tests/kernels/RealFftTestSupport.h"
#include "tests/kernels/support/KernelTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace levelDispatchTest
{
namespace
{
using realFftTest::randomValues;
using realFftTest::sameBits;

// Which processor level an entry needs to run.
enum class Needs
{
    baseline,
    sse3,
    sse4,
    avx,
};

bool runsHere(Needs needs)
{
    switch (needs)
    {
    case Needs::baseline: return true;
    case Needs::sse3: return sse3Available();
    case Needs::sse4: return sse4Available();
    case Needs::avx: return avxAvailable();
    }
    return false;
}

// Floats at a byte offset (below 32) from a 32-byte boundary, in a block
// whose other bytes hold a fill pattern, so that any write outside the
// floats shows. One block serves every offset of a count.
class PlacedFloats
{
public:
    static constexpr unsigned char kFill = 0xA5;

    explicit PlacedFloats(std::size_t count) : m_storage(count * sizeof(float) + 96), m_count(count) {}

    // Fills the block and puts values (count of them) offset bytes on.
    void place(std::size_t offset, const std::vector<float>& values)
    {
        std::fill(m_storage.begin(), m_storage.end(), kFill);
        const auto address = reinterpret_cast<std::uintptr_t>(m_storage.data());
        m_begin = ((32 - (address & 31)) & 31) + 32 + offset;
        if (!values.empty())
            std::memcpy(m_storage.data() + m_begin, values.data(), m_count * sizeof(float));
    }

    // Off the 4-byte grid too: the kernels take any address.
    float* data() { return reinterpret_cast<float*>(m_storage.data() + m_begin); }

    bool holds(const std::vector<float>& values) const
    {
        return values.size() == m_count &&
               std::memcmp(m_storage.data() + m_begin, values.data(), m_count * sizeof(float)) == 0;
    }

    bool surroundUntouched() const
    {
        const auto fill = [](unsigned char byte) { return byte == kFill; };
        const auto end = m_storage.begin() + static_cast<std::ptrdiff_t>(m_begin + m_count * sizeof(float));
        return std::all_of(m_storage.begin(), m_storage.begin() + static_cast<std::ptrdiff_t>(m_begin), fill) &&
               std::all_of(end, m_storage.end(), fill);
    }

private:
    std::vector<unsigned char> m_storage;
    std::size_t m_begin = 0;
    std::size_t m_count = 0;
};

using BinaryFunction = KernelStatus (*)(const float*, const float*, float*, int);

// One complex add or subtract: its entry (counting pairs), its checked
// function (counting floats) and what it computes.
struct BinaryCase
{
    const char* name;
    BinaryFunction entry;
    BinaryFunction checked;
    bool subtracts;
    Needs needs;
};

const BinaryCase kBinaryCases[] = {
    {"add", complexAdd_gen, complexAddChecked_gen, false, Needs::baseline},
    {"addWide", complexAddWide_gen, complexAddWideChecked_gen, false, Needs::avx},
    {"subtract", complexSubtract_gen, complexSubtractChecked_gen, true, Needs::baseline},
    {"subtractAlt", complexSubtractAlt_gen, complexSubtractAltChecked_gen, true, Needs::baseline},
    {"subtractWide", complexSubtractWide_gen, complexSubtractWideChecked_gen, true, Needs::avx},
};

// Float counts of every path: one at a time, the head and groups of eight
// with every tail, and past 10922 groups the streaming stores.
std::vector<int> floatCounts()
{
    std::vector<int> counts;
    for (int n = 1; n <= 70; ++n)
        counts.push_back(n);
    counts.push_back(87400);
    return counts;
}

// The sources of a count, their sum and difference, and the arrays every
// placement of them uses.
struct Scene
{
    std::vector<float> a;
    std::vector<float> b;
    std::vector<float> sum;
    std::vector<float> difference;
    PlacedFloats src1;
    PlacedFloats src2;
    PlacedFloats dst;

    explicit Scene(std::size_t count)
        : a(randomValues(count, 11u + static_cast<unsigned>(count))),
          b(randomValues(count, 23u + static_cast<unsigned>(count))), sum(count), difference(count), src1(count),
          src2(count), dst(count)
    {
        for (std::size_t i = 0; i < count; ++i)
        {
            sum[i] = a[i] + b[i];
            difference[i] = b[i] - a[i];
        }
    }
};

// Runs f (entry or checked function) on the scene's sources with the
// destination offset bytes from a 32-byte boundary and the sources at
// other offsets; checks the element-wise result, the sources and the bytes
// around the destination. iArgument is what f is given as its count.
void expectElementwise(const BinaryCase& c, BinaryFunction f, Scene& scene, int iArgument, std::size_t offset)
{
    scene.src1.place((offset + 4) % 16, scene.a);
    scene.src2.place((offset + 9) % 16, scene.b);
    scene.dst.place(offset, {});
    ASSERT_EQ(f(scene.src1.data(), scene.src2.data(), scene.dst.data(), iArgument), kernelOk);
    EXPECT_TRUE(scene.dst.holds(c.subtracts ? scene.difference : scene.sum));
    EXPECT_TRUE(scene.dst.surroundUntouched());
    EXPECT_TRUE(scene.src1.holds(scene.a));
    EXPECT_TRUE(scene.src2.holds(scene.b));
}

class LevelDispatch : public KernelTest
{
};

TEST_F(LevelDispatch, TableHoldsEachRowsEntryForEveryLevel)
{
    const LevelDispatchTable& t = levelDispatchTable;
    const BinaryFunction add[kDispatchLevels] = {complexAdd_gen, complexAdd_gen, complexAdd_gen,
                                                 complexAdd_gen, complexAdd_gen, complexAddWide_gen};
    const BinaryFunction subtract[kDispatchLevels] = {complexSubtract_gen,    complexSubtract_gen,
                                                      complexSubtractAlt_gen, complexSubtractAlt_gen,
                                                      complexSubtract_gen,    complexSubtractWide_gen};
    const ComplexUnaryEntry magnitude[kDispatchLevels] = {computeMagnitude_sse3, computeMagnitude_sse3,
                                                          computeMagnitude_gen,  computeMagnitude_gen,
                                                          computeMagnitude_sse4, computeMagnitude_avx};
    const ComplexUnaryEntry phase[kDispatchLevels] = {computePhase_sse3, computePhase_sse3, computePhase_gen,
                                                      computePhase_gen,  computePhase_sse4, computePhase_avx};
    for (int level = 0; level < kDispatchLevels; ++level)
    {
        SCOPED_TRACE(level);
        EXPECT_EQ(t.complexAdd[level], add[level]);
        EXPECT_EQ(t.complexSubtract[level], subtract[level]);
        EXPECT_EQ(t.computeMagnitude[level], magnitude[level]);
        EXPECT_EQ(t.computePhase[level], phase[level]);
    }
}

TEST_F(LevelDispatch, StubsAtTheUnchangedIndexReachColumnZero)
{
    ASSERT_EQ(dispatchLevelIndex, 0);
    const float src1[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    const float src2[4] = {10.0f, 20.0f, 30.0f, 40.0f};
    float sum[4] = {};
    float difference[4] = {};
    EXPECT_EQ(complexAddDispatch(src1, src2, sum, 2), kernelOk);
    EXPECT_EQ(complexSubtractDispatch(src1, src2, difference, 2), kernelOk);
    EXPECT_TRUE(sameBits(std::vector<float>(sum, sum + 4), {11.0f, 22.0f, 33.0f, 44.0f}));
    EXPECT_TRUE(sameBits(std::vector<float>(difference, difference + 4), {9.0f, 18.0f, 27.0f, 36.0f}));
    // The generic entries test the count before the pointers, the SSE3
    // magnitude and phase the pointers first.
    EXPECT_EQ(complexAddDispatch(nullptr, nullptr, nullptr, 0), kernelBadLength);
    EXPECT_EQ(complexSubtractDispatch(nullptr, nullptr, nullptr, 0), kernelBadLength);
    EXPECT_EQ(computeMagnitudeDispatch(nullptr, nullptr, 0), kernelNullPointer);
    EXPECT_EQ(computePhaseDispatch(nullptr, nullptr, 0), kernelNullPointer);

    if (!sse3Available())
        return;
    const std::vector<float> pairs = randomValues(2 * 37, 7u);
    std::vector<float> viaStub(37);
    std::vector<float> direct(37);
    EXPECT_EQ(computeMagnitudeDispatch(pairs.data(), viaStub.data(), 37), kernelOk);
    EXPECT_EQ(computeMagnitude_sse3(pairs.data(), direct.data(), 37), kernelOk);
    EXPECT_TRUE(sameBits(viaStub, direct));
    EXPECT_EQ(computePhaseDispatch(pairs.data(), viaStub.data(), 37), kernelOk);
    EXPECT_EQ(computePhase_sse3(pairs.data(), direct.data(), 37), kernelOk);
    EXPECT_TRUE(sameBits(viaStub, direct));
}

TEST_F(LevelDispatch, SubtractTakesTheFirstSourceFromTheSecond)
{
    const float src1[2] = {1.0f, 2.0f};
    const float src2[2] = {10.0f, 20.0f};
    float dst[2] = {};
    EXPECT_EQ(complexSubtract_gen(src1, src2, dst, 1), kernelOk);
    EXPECT_EQ(dst[0], 9.0f);
    EXPECT_EQ(dst[1], 18.0f);
}

TEST_F(LevelDispatch, AddAndSubtractEntriesCheckTheCountFirstThenThePointers)
{
    float a[2] = {1.0f, 2.0f};
    float b[2] = {3.0f, 4.0f};
    float d[2] = {5.0f, 6.0f};
    for (const BinaryCase& c : kBinaryCases)
    {
        SCOPED_TRACE(c.name);
        if (!runsHere(c.needs))
            continue;
        // Entries: the pair count before any pointer; 2^30 pairs and more
        // would overflow the float count and are refused untouched.
        for (int n : {0, -1, std::numeric_limits<int>::min(), 1 << 30, std::numeric_limits<int>::max()})
        {
            SCOPED_TRACE(n);
            EXPECT_EQ(c.entry(nullptr, nullptr, nullptr, n), kernelBadLength);
            EXPECT_EQ(c.entry(a, b, d, n), kernelBadLength);
        }
        EXPECT_EQ(c.entry(a, nullptr, d, 1), kernelNullPointer);
        EXPECT_EQ(c.entry(nullptr, b, d, 1), kernelNullPointer);
        EXPECT_EQ(c.entry(a, b, nullptr, 1), kernelNullPointer);
        // Checked functions: the pointers first.
        EXPECT_EQ(c.checked(nullptr, b, d, 0), kernelNullPointer);
        EXPECT_EQ(c.checked(a, nullptr, d, 2), kernelNullPointer);
        EXPECT_EQ(c.checked(a, b, nullptr, 2), kernelNullPointer);
        EXPECT_EQ(c.checked(a, b, d, 0), kernelBadLength);
        EXPECT_EQ(c.checked(a, b, d, -2), kernelBadLength);
        EXPECT_EQ(d[0], 5.0f);
        EXPECT_EQ(d[1], 6.0f);
    }
}

TEST_F(LevelDispatch, AddAndSubtractCheckedFunctionsAtEveryCountAndPlacement)
{
    for (const BinaryCase& c : kBinaryCases)
    {
        SCOPED_TRACE(c.name);
        if (!runsHere(c.needs))
            continue;
        for (int count : floatCounts())
        {
            SCOPED_TRACE(count);
            Scene scene(static_cast<std::size_t>(count));
            for (std::size_t offset = 0; offset < 32; ++offset)
            {
                SCOPED_TRACE("offset " + std::to_string(offset));
                expectElementwise(c, c.checked, scene, count, offset);
            }
        }
    }
}

TEST_F(LevelDispatch, AddAndSubtractEntriesWorkOnBothPartsOfEveryPair)
{
    for (const BinaryCase& c : kBinaryCases)
    {
        SCOPED_TRACE(c.name);
        if (!runsHere(c.needs))
            continue;
        std::vector<int> pairs;
        for (int n = 1; n <= 35; ++n)
            pairs.push_back(n);
        pairs.push_back(87400 / 2);
        for (int n : pairs)
        {
            SCOPED_TRACE(n);
            Scene scene(2 * static_cast<std::size_t>(n));
            for (std::size_t offset : {0u, 2u, 4u, 12u, 28u})
                expectElementwise(c, c.entry, scene, n, offset);
        }
    }
}

using UnaryFunction = KernelStatus (*)(const float*, float*, int);

struct UnaryCase
{
    const char* name;
    UnaryFunction entry;
    UnaryFunction reference; // the SSE3 set's, whose bits every entry of the row gives
    Needs needs;
};

const UnaryCase kUnaryCases[] = {
    {"computeMagnitude_gen", computeMagnitude_gen, computeMagnitude_sse3, Needs::sse4},
    {"computeMagnitude_sse4", computeMagnitude_sse4, computeMagnitude_sse3, Needs::sse4},
    {"computeMagnitude_avx", computeMagnitude_avx, computeMagnitude_sse3, Needs::avx},
    {"computePhase_gen", computePhase_gen, computePhase_sse3, Needs::sse4},
    {"computePhase_sse4", computePhase_sse4, computePhase_sse3, Needs::sse4},
    {"computePhase_avx", computePhase_avx, computePhase_sse3, Needs::avx},
};

TEST_F(LevelDispatch, MagnitudeAndPhaseEntriesGiveTheSse3Bits)
{
    if (!sse3Available())
        GTEST_SKIP() << "this processor does not run the SSE3 level";
    for (const UnaryCase& c : kUnaryCases)
    {
        SCOPED_TRACE(c.name);
        if (!runsHere(c.needs))
            continue;
        for (int n = 1; n <= 70; ++n)
        {
            SCOPED_TRACE(n);
            const std::vector<float> pairs = randomValues(2 * static_cast<std::size_t>(n), 31u + n);
            std::vector<float> expected(static_cast<std::size_t>(n));
            ASSERT_EQ(c.reference(pairs.data(), expected.data(), n), kernelOk);
            PlacedFloats src(pairs.size());
            PlacedFloats dst(expected.size());
            for (std::size_t offset : {0u, 4u, 8u, 12u})
            {
                src.place(offset, pairs);
                dst.place((offset + 4) % 16, {});
                ASSERT_EQ(c.entry(src.data(), dst.data(), n), kernelOk);
                EXPECT_TRUE(dst.holds(expected));
                EXPECT_TRUE(dst.surroundUntouched());
            }
        }
    }
}

TEST_F(LevelDispatch, MagnitudeAndPhaseEntriesCheckThePointersFirst)
{
    const float pairs[2] = {3.0f, 4.0f};
    float out[1] = {};
    for (UnaryFunction f : {computeMagnitude_gen, computePhase_gen})
    {
        EXPECT_EQ(f(nullptr, out, 1), kernelNullPointer);
        EXPECT_EQ(f(pairs, nullptr, 0), kernelNullPointer);
        EXPECT_EQ(f(pairs, out, 0), kernelBadLength);
        EXPECT_EQ(f(pairs, out, -1), kernelBadLength);
    }
}
} // namespace
} // namespace levelDispatchTest
