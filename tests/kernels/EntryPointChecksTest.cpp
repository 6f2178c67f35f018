// The order of the argument checks of the element-wise entry points: a null
// pointer is reported before a bad length, and an error touches nothing.

#include "kernels/avx/DivideSqrtKernels.h"
#include "kernels/avx/ElementwiseKernels.h"
#include "kernels/avx/MagnitudeKernels.h"
#include "kernels/avx/MultiplyAccumulateKernels.h"
#include "kernels/avx/PhaseKernels.h"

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
} // namespace
