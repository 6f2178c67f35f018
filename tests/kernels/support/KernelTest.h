#pragma once

#include "support/kernels/KernelSetLevels.h"

#include <gtest/gtest.h>

// Fixtures of the kernel tests.
//
// KernelTest saves MXCSR (the SSE control and status register) before each
// test and restores it afterwards; the test itself starts from the default
// state: every exception masked, round to nearest, no flag raised, no
// flush-to-zero. So a kernel that leaves the register changed cannot
// disturb the tests after it, and a test can read the flags its kernel
// raised, or check that the control bits came back.
class KernelTest : public ::testing::Test
{
protected:
    static constexpr unsigned kDefaultMxcsr = 0x1F80;
    static constexpr unsigned kMxcsrFlags = 0x3F; // the six exception flags

    void SetUp() override;
    void TearDown() override;

    static unsigned mxcsr();
    static void setMxcsr(unsigned value);

private:
    unsigned m_saved = 0;
};

// The tests of the AVX set: skipped on a processor without the AVX level.
class AvxKernelTest : public KernelTest
{
protected:
    void SetUp() override;
};

// The same for value-parameterised tests.
template <typename Param>
class AvxKernelParamTest : public AvxKernelTest, public ::testing::WithParamInterface<Param>
{
};

// The tests of the SSE4 set's own paths: skipped on a processor without the
// SSE4 level.
class Sse4KernelTest : public KernelTest
{
protected:
    void SetUp() override;
};

template <typename Param>
class Sse4KernelParamTest : public Sse4KernelTest, public ::testing::WithParamInterface<Param>
{
};
