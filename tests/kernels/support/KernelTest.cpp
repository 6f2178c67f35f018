#include "tests/kernels/support/KernelTest.h"

#include "dsp/platform/CpuLevel.h"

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

bool avxAvailable()
{
    static const bool available = detectCpuLevel(kCpuLevelAvx) == kCpuLevelAvx;
    return available;
}

bool sse4Available()
{
    static const bool available = detectCpuLevel(kCpuLevelSse4) >= kCpuLevelSse4;
    return available;
}

bool sse3Available()
{
    static const bool available = detectCpuLevel(kCpuLevelSse3) >= kCpuLevelSse3;
    return available;
}

void AvxKernelTest::SetUp()
{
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
