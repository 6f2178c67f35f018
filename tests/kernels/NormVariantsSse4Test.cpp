// The SSE4 set's own norm signatures: the shared norm tests reach these
// kernels through the descriptor's types, so here the values are read
// through the kernels' own result types (the infinity norm also returned),
// and the element-wise minimum of the reduction family is checked by its
// name.

#include "dsp/platform/CpuLevel.h"
#include "dsp/platform/CpuProbes.h"
#include "kernels/sse4/Kernels.h"

#include "tests/kernels/support/FloatBits.h"
#include "tests/kernels/support/KernelTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace norm_variants_sse4_test
{
using Int16s = std::vector<std::int16_t>;

class NormVariantsSse4 : public KernelTest
{
protected:
    void SetUp() override
    {
        KernelTest::SetUp();
        if (detectCpuLevel(kCpuLevelSse4) < kCpuLevelSse4)
            GTEST_SKIP() << "this processor does not run the sse4 set";
    }
};

// Results start as all ones, so a kernel that wrote only part of its type
// shows.
TEST_F(NormVariantsSse4, Int16NormsFillTheirWholeResultTypes)
{
    unsigned inf = ~0u;
    EXPECT_EQ(normInfInt16_sse4(Int16s{-32768, 5}.data(), 2, &inf), 32768u);
    EXPECT_EQ(inf, 32768u);

    int l1 = -1;
    normL1Int16_sse4(Int16s{-32768, -1}.data(), 2, &l1);
    EXPECT_EQ(l1, 32769);

    std::int64_t l2 = -1;
    normL2SquaredInt16_sse4(Int16s{-32768, -32768}.data(), 2, &l2);
    EXPECT_EQ(l2, 2147483648);

    std::uint64_t diffInf = ~std::uint64_t{0};
    normDiffInfInt16_sse4(Int16s{32767}.data(), Int16s{-32768}.data(), 1, &diffInf);
    EXPECT_EQ(diffInf, 65535u);

    std::int64_t diffL1 = -1;
    normDiffL1Int16_sse4(Int16s(9, 32767).data(), Int16s(9, -32768).data(), 9, &diffL1);
    EXPECT_EQ(diffL1, 9 * 65535);

    std::int64_t diffL2 = -1;
    normDiffL2SquaredInt16_sse4(Int16s{32767, 0, -32768}.data(), Int16s{-32768, 0, 32767}.data(), 3, &diffL2);
    EXPECT_EQ(diffL2, 2 * std::int64_t{65535} * 65535);
}

TEST_F(NormVariantsSse4, FloatAndDoubleNormsOfKnownArrays)
{
    float f = -1.0f;
    normInfFloat_sse4(std::vector<float>{-7.0f, 2.0f}.data(), 2, &f);
    EXPECT_EQ(f, 7.0f);
    normDiffL2SquaredFloat_sse4(std::vector<float>{4.0f, 0.0f}.data(), std::vector<float>{1.0f, -4.0f}.data(), 2, &f);
    EXPECT_EQ(f, 25.0f);
    double d = -1.0;
    normL1Double_sse4(std::vector<double>{-1.5, 2.5}.data(), 2, &d);
    EXPECT_EQ(d, 4.0);
    normL2SquaredDouble_sse4(std::vector<double>{3.0, -4.0}.data(), 2, &d);
    EXPECT_EQ(d, 25.0);
}

// The destination's value unless the source's is strictly smaller: a NaN on
// either side keeps the destination.
TEST_F(NormVariantsSse4, MinimumKeepsTheDestinationBesideNans)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<float> src{nan, 1.0f};
    std::vector<float> dst{2.0f, nan};
    takeMinKernel_sse4(src.data(), dst.data(), 2);
    EXPECT_EQ(floatBits(dst[0]), floatBits(2.0f));
    EXPECT_TRUE(std::isnan(dst[1]));
}
} // namespace norm_variants_sse4_test
