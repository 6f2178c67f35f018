/*
 * Labels parameterised tests with their kernel set and skips those whose set the processor cannot
 * run.
 */
#include "tests/kernels/support/KernelSets.h"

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
