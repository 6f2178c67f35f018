// The order of the argument checks of the element-wise entry points: a null
// pointer is reported before a bad length, and an error touches nothing.

#include "kernels/avx/DivideSqrtKernels.h"
#include "kernels/avx/ElementwiseKernels.h"
#include "kernels/avx/ExtremumKernels.h"
#include "kernels/avx/MagnitudeKernels.h"
#include "kernels/avx/MultiplyAccumulateKernels.h"
#include "kernels/avx/NormKernels.h"
#include "kernels/avx/PhaseKernels.h"
#include "kernels/avx/ProductKernels.h"
#include "kernels/avx/SumKernels.h"
#include "kernels/avx/TakeMaxMinKernels.h"

#include "tests/kernels/support/GuardedBuffer.h"
#include "tests/kernels/support/KernelTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
constexpr int kFloats = 16;
constexpr unsigned char kOldByte = 0x5C;

// An entry point with its array arguments as a list, in argument order.
struct Entry
{
    std::string name;
    int arrays;
    std::function<KernelStatus(float* const* arrays, int length)> call;
};

std::vector<Entry> entries()
{
    return {
        {"setZero_avx", 1, [](float* const* a, int n) { return setZero_avx(a[0], n); }},
        {"replaceBelow_avx", 1, [](float* const* a, int n) { return replaceBelow_avx(a[0], n, 0.5f, 1.0f); }},
        {"replaceAbove_avx", 1, [](float* const* a, int n) { return replaceAbove_avx(a[0], n, 0.5f, 1.0f); }},
        {"addConstant_avx", 1, [](float* const* a, int n) { return addConstant_avx(2.0f, a[0], n); }},
        {"addConstant_avx zero", 1, [](float* const* a, int n) { return addConstant_avx(0.0f, a[0], n); }},
        {"multiplyConstant_avx", 1, [](float* const* a, int n) { return multiplyConstant_avx(2.0f, a[0], n); }},
        {"multiplyConstant_avx one", 1, [](float* const* a, int n) { return multiplyConstant_avx(1.0f, a[0], n); }},
        {"multiplyConstant_avx zero", 1, [](float* const* a, int n) { return multiplyConstant_avx(-0.0f, a[0], n); }},
        {"add_avx", 2, [](float* const* a, int n) { return add_avx(a[0], a[1], n); }},
        {"subtract_avx", 2, [](float* const* a, int n) { return subtract_avx(a[0], a[1], n); }},
        {"multiply_avx", 2, [](float* const* a, int n) { return multiply_avx(a[0], a[1], n); }},
        {"multiplyAccumulate_avx", 3, [](float* const* a, int n) { return multiplyAccumulate_avx(a[0], a[1], a[2], n); }},
        {"divide_avx", 2, [](float* const* a, int n) { return divide_avx(a[0], a[1], n); }},
        {"divideFloat_avx", 3, [](float* const* a, int n) { return divideFloat_avx(a[0], a[1], a[2], n); }},
        {"applySqrt_avx", 1, [](float* const* a, int n) { return applySqrt_avx(a[0], n); }},
        {"applyAbs_avx", 1, [](float* const* a, int n) { return applyAbs_avx(a[0], n); }},
        {"computeMagnitude_avx", 2, [](float* const* a, int n) { return computeMagnitude_avx(a[0], a[1], n); }},
        {"computePhase_avx", 2, [](float* const* a, int n) { return computePhase_avx(a[0], a[1], n); }},
        {"computeMean_avx", 2, [](float* const* a, int n) { return computeMean_avx(a[0], n, a[1], 1); }},
        {"computeStdDev_avx", 2, [](float* const* a, int n) { return computeStdDev_avx(a[0], n, a[1], 1); }},
        // The index pointer may be null (a value-only search): a valid one here.
        {"findMax_avx", 2, [](float* const* a, int n) { int index = -1; return findMax_avx(a[0], n, a[1], &index); }},
        {"findMin_avx", 2, [](float* const* a, int n) { int index = -1; return findMin_avx(a[0], n, a[1], &index); }},
        {"findMax_avx value only", 2, [](float* const* a, int n) { return findMax_avx(a[0], n, a[1], nullptr); }},
        {"findMaxValueFloat_avx", 2, [](float* const* a, int n) { return findMaxValueFloat_avx(a[0], n, a[1]); }},
        {"findMinValueFloat_avx", 2, [](float* const* a, int n) { return findMinValueFloat_avx(a[0], n, a[1]); }},
        {"takeMax_avx", 2, [](float* const* a, int n) { return takeMax_avx(a[0], a[1], n); }},
        {"dotProduct_avx", 3, [](float* const* a, int n) { return dotProduct_avx(a[0], a[1], n, a[2]); }},
        {"multiplySpectrum_avx", 2, [](float* const* a, int n) { return multiplySpectrum_avx(a[0], a[1], n); }},
        {"computeNorm_avx", 2, [](float* const* a, int n) { return computeNorm_avx(a[0], n, a[1]); }},
    };
}

class EntryPointChecksTest : public AvxKernelTest
{
};

TEST_F(EntryPointChecksTest, NullBeforeLengthAndNothingTouchedOnError)
{
    for (const Entry& entry : entries())
    {
        SCOPED_TRACE(entry.name);
        std::vector<GuardedBuffer> buffers;
        for (int k = 0; k < entry.arrays; ++k)
        {
            buffers.emplace_back(sizeof(float) * kFloats, 4u * static_cast<unsigned>(k));
            buffers.back().fill(kOldByte);
        }
        std::vector<float*> valid;
        for (const GuardedBuffer& buffer : buffers)
            valid.push_back(buffer.as<float>());

        for (int length : {kFloats, 0, -1})
        {
            // Each pointer null in turn: -8 whatever the length.
            for (int k = 0; k < entry.arrays; ++k)
            {
                std::vector<float*> pointers = valid;
                pointers[static_cast<std::size_t>(k)] = nullptr;
                EXPECT_EQ(entry.call(pointers.data(), length), kernelNullPointer) << "array " << k << " null, length " << length;
            }
        }
        for (int length : {0, -1, -2147483647 - 1})
            EXPECT_EQ(entry.call(valid.data(), length), kernelBadLength) << "length " << length;

        for (const GuardedBuffer& buffer : buffers)
        {
            const std::vector<unsigned char> bytes = buffer.values<unsigned char>();
            EXPECT_EQ(bytes, std::vector<unsigned char>(bytes.size(), kOldByte));
            EXPECT_TRUE(buffer.guardsIntact());
        }
    }
}
// The standard deviation needs two elements; with a null index pointer
// the search writes the value only.
TEST_F(EntryPointChecksTest, StandardDeviationOfOneAndSearchWithoutIndex)
{
    GuardedBuffer src(sizeof(float) * 3, 0);
    src.assign(std::vector<float>{4.0f, 9.0f, 1.0f});
    GuardedBuffer out(sizeof(float) * 2, 0);
    out.fill(kOldByte);
    EXPECT_EQ(computeStdDev_avx(src.as<float>(), 1, out.as<float>(), 1), kernelBadLength);
    EXPECT_EQ(out.values<unsigned char>(), std::vector<unsigned char>(out.size(), kOldByte));

    EXPECT_EQ(findMax_avx(src.as<float>(), 3, out.as<float>(), nullptr), kernelOk);
    EXPECT_EQ(out.get<float>(0), 9.0f);
    const std::vector<unsigned char> rest = out.values<unsigned char>();
    EXPECT_EQ(std::vector<unsigned char>(rest.begin() + 4, rest.end()), std::vector<unsigned char>(4, kOldByte));
    EXPECT_TRUE(out.guardsIntact());
}
} // namespace
