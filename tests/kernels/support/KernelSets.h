#pragma once

#include "support/kernels/KernelSetDescriptor.h"
#include "tests/kernels/support/KernelTest.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>
#include <vector>

// The kernel tests over the sets' descriptors (support/kernels/KernelSetDescriptor.h).

// The set's name, for gtest's messages and test list.
void PrintTo(const KernelSetDescriptor& set, std::ostream* os);

// The set's name as the test name's parameter part.
std::string kernelSetName(const ::testing::TestParamInfo<KernelSetDescriptor>& info);

// The tests of one family over every set: a set this processor cannot run
// skips with the reason.
class KernelSetTest : public KernelTest, public ::testing::WithParamInterface<KernelSetDescriptor>
{
protected:
    void SetUp() override;

    const KernelSetDescriptor& set() const { return GetParam(); }
};

// The same over every set and each value of a second parameter (an order):
// the parameter is the pair.
template <typename Value>
class KernelSetValueTest : public KernelTest,
                           public ::testing::WithParamInterface<std::tuple<KernelSetDescriptor, Value>>
{
protected:
    void SetUp() override
    {
        KernelTest::SetUp();
        if (!set().runsHere())
            GTEST_SKIP() << "this processor does not run the " << set().name << " set";
    }

    const KernelSetDescriptor& set() const { return std::get<0>(this->GetParam()); }
    const Value& value() const { return std::get<1>(this->GetParam()); }
};

// Instantiates SUITE (a KernelSetTest) for every set that has MEMBER, named
// SUITE.Test/set.
#define INSTANTIATE_FOR_EVERY_KERNEL_SET_WITH(suite, member)                                                           \
    INSTANTIATE_TEST_SUITE_P(                                                                                          \
        , suite,                                                                                                       \
        ::testing::ValuesIn(kernelSetsWith([](const KernelSetDescriptor& set) { return set.member != nullptr; })),     \
        kernelSetName)

// The same for a KernelSetValueTest and each of VALUES (a gtest generator),
// named PREFIX/SUITE.Test/set_NAME, NAME the string that VALUE_NAME gives
// for the value.
#define INSTANTIATE_FOR_EVERY_KERNEL_SET_WITH_AND(prefix, suite, member, values, valueName)                            \
    INSTANTIATE_TEST_SUITE_P(                                                                                          \
        prefix, suite,                                                                                                 \
        ::testing::Combine(                                                                                            \
            ::testing::ValuesIn(kernelSetsWith([](const KernelSetDescriptor& set) { return set.member != nullptr; })), \
            values),                                                                                                   \
        [](const auto& info) { return std::get<0>(info.param).name + "_" + valueName(std::get<1>(info.param)); })
