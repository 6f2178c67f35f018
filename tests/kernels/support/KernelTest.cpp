/*
 * Gives each test a known MXCSR state and skips levels the processor lacks.
 */
#include "tests/kernels/support/KernelTest.h"

#include <xmmintrin.h>

void KernelTest::SetUp()
{
    m_saved = _mm_getcsr();
    _mm_setcsr(kDefaultMxcsr);
}

void KernelTest::TearDown()
{
    _mm_setcsr(m_saved);
}

unsigned KernelTest::mxcsr()
{
    return _mm_getcsr();
}

void KernelTest::setMxcsr(unsigned value)
{
    _mm_setcsr(value);
}

void AvxKernelTest::SetUp()
{
    // Must precede the skip: gtest still calls TearDown then, which writes m_saved back.
    KernelTest::SetUp();
    if (!avxAvailable())
        GTEST_SKIP() << "this processor does not run the AVX level";
}

void Sse4KernelTest::SetUp()
{
    KernelTest::SetUp();
    if (!sse4Available())
        GTEST_SKIP() << "this processor does not run the SSE4 level";
}
