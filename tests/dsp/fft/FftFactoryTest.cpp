#include "dsp/base/StatusCodes.h"
#include "dsp/fft/CorvfFFTGen.h"

#include "tests/dsp/CountingMemoryHooks.h"

#include <gtest/gtest.h>

#include <new>

namespace
{
// Another class of the FFT family, which CorvfFFTGen must not destroy.
class CForeignFft final : public CorvfFFT_If
{
public:
    CForeignFft() : CorvfFFT_If(8, 1) {}
    void forward(float*, const float*) override {}
    void inverse(float*, const float*) override {}
    int prepareKernel() override { return 0; }
    void releaseKernel() override {}
    void init() override {}
};

CorvfFFT_If* stalePointer()
{
    static CForeignFft stale;
    return &stale;
}
} // namespace

TEST(FftFactory, AcceptsAndRefusesShapes)
{
    struct Case
    {
        int blockSize;
        int padFactor;
        int windowType;
        bool accepted;
    };
    const Case cases[] = {
        {4, 1, 0, true},
        {4, 1, 7, true},
        {1024, 4, 4, true},
        {2, 1, 0, false},
        {6, 1, 0, false},
        {12, 1, 0, false},
        {0, 1, 0, false},
        {-4, 1, 0, false},
        {8, 0, 0, false},
        {8, 3, 0, false},
        {8, -2, 0, false},
        {1 << 28, 4, 0, false},       // N = 2^30
        {1 << 16, 1 << 16, 0, false}, // N = 2^32, 0 in 32 bits
        {8, 1, -1, false},
        {8, 1, 8, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.blockSize << " x " << c.padFactor << " window " << c.windowType);
        CorvfFFT_If* fft = stalePointer();
        const int status = CorvfFFTGen::createInstance(&fft, c.blockSize, c.padFactor, c.windowType);
        if (!c.accepted)
        {
            EXPECT_EQ(status, kDspInvalidArgument);
            EXPECT_EQ(fft, nullptr);
            continue;
        }
        ASSERT_EQ(status, kDspSuccess);
        ASSERT_NE(fft, nullptr);
        EXPECT_EQ(fft->getWindow(nullptr), c.blockSize);
        EXPECT_EQ(CorvfFFTGen::destroyInstance(&fft), kDspSuccess);
        EXPECT_EQ(fft, nullptr);
    }
}

// The largest length passes the checks and then needs memory; one step more
// is refused before anything is allocated.
TEST(FftFactory, LengthLimitIsTwoToTheTwentyNinth)
{
    CountingMemoryHooks memory(1);
    CorvfFFT_If* fft = stalePointer();
    EXPECT_THROW(CorvfFFTGen::createInstance(&fft, 1 << 27, 4, 0), std::bad_alloc);
    EXPECT_EQ(fft, nullptr);
    EXPECT_EQ(CorvfFFTGen::createInstance(&fft, 1 << 28, 4, 0), kDspInvalidArgument);
    EXPECT_EQ(memory.allocations(), 1);
}

TEST(FftFactory, DestroyRefusesNullAndForeignObjects)
{
    EXPECT_EQ(CorvfFFTGen::destroyInstance(nullptr), kDspInvalidArgument);
    CorvfFFT_If* none = nullptr;
    EXPECT_EQ(CorvfFFTGen::destroyInstance(&none), kDspInvalidArgument);

    CorvfFFT_If* foreign = new CForeignFft;
    CorvfFFT_If* const kept = foreign;
    EXPECT_EQ(CorvfFFTGen::destroyInstance(&foreign), kDspInvalidArgument);
    ASSERT_EQ(foreign, kept);
    EXPECT_EQ(foreign->getWindow(nullptr), 8); // still alive
    delete foreign;
}

// Every allocation of the factory fails once in turn: each failure reaches the
// caller as std::bad_alloc with nothing left allocated and no object handed out.
TEST(FftFactory, AllocationFailureThrowsAndLeavesNothingBehind)
{
    int failures = 0;
    for (int failAt = 1;; ++failAt)
    {
        CountingMemoryHooks memory(failAt);
        CorvfFFT_If* fft = stalePointer();
        try
        {
            ASSERT_EQ(CorvfFFTGen::createInstance(&fft, 256, 2, CorvfFFT_If::kWindowHann), kDspSuccess);
        }
        catch (const std::bad_alloc&)
        {
            EXPECT_EQ(fft, nullptr) << failAt;
            EXPECT_EQ(memory.live(), 0) << failAt;
            ++failures;
            continue;
        }
        EXPECT_EQ(CorvfFFTGen::destroyInstance(&fft), kDspSuccess);
        EXPECT_EQ(memory.live(), 0);
        break;
    }
    EXPECT_GE(failures, 3); // at least the object, its window and its tables
}
