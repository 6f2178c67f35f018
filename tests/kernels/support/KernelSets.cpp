#include "tests/kernels/support/KernelSets.h"

#include "kernels/avx/Kernels.h"

namespace
{
KernelSetDescriptor avxSet()
{
    KernelSetDescriptor set;
    set.name = "avx";
    set.runsHere = avxAvailable;
    set.elementwise = {add_avx,          subtract_avx,     multiply_avx, addConstant_avx, multiplyConstant_avx,
                       replaceAbove_avx, replaceBelow_avx, applyAbs_avx, setZero_avx,     replaceBelowFloat_avx};
    set.memory = {setZeroBytes_avx, zeroBytes_avx, zeroBytesStreaming_avx, zeroBytesStreaming_avx, fillInt32_avx,
                  fillInt16_avx,    fillInt8_avx,  copyBytesVector_avx,    copyBytesString_avx};
    return set;
}
} // namespace

const std::vector<KernelSetDescriptor>& kernelSets()
{
    static const std::vector<KernelSetDescriptor> sets = {avxSet()};
    return sets;
}

void PrintTo(const KernelSetDescriptor& set, std::ostream* os)
{
    *os << set.name;
}

std::string kernelSetName(const ::testing::TestParamInfo<KernelSetDescriptor>& info)
{
    return info.param.name;
}

void KernelSetTest::SetUp()
{
    KernelTest::SetUp();
    if (!set().runsHere())
        GTEST_SKIP() << "this processor does not run the " << set().name << " set";
}
