#include "dsp/base/StatusCodes.h"
#include "dsp/fft/CorvfFFTAVX.h"
#include "dsp/fft/CorvfFFTGen.h"
#include "dsp/platform/CpuLevel.h"

#include "tests/dsp/CountingMemoryHooks.h"
#include "tests/support/FftReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using fftReference::randomSignal;
using fftReference::relativeDistance;

// The smallest order an FFT object has (a block of 4), and the largest these
// object tests take: the first two orders of the AVX set's large-order path
// (it serves up to 29; its kernel tests take the rest).
constexpr int kFirstAvxOrder = 2;
constexpr int kLastAvxOrder = 21;

bool hasAvx()
{
    return detectCpuLevel(kCpuLevelAvx) == kCpuLevelAvx;
}

// One object of a class, destroyed through the same class.
template <typename Fft>
struct Owned
{
    Owned(int blockSize, int padFactor, int windowType)
    {
        status = Fft::createInstance(&fft, blockSize, padFactor, windowType);
    }
    ~Owned() { Fft::destroyInstance(&fft); }
    CorvfFFT_If* operator->() const { return fft; }

    CorvfFFT_If* fft = nullptr;
    int status = -1;
};

// Two single-precision FFTs each stay within a small multiple of log2 N units
// of the exact spectrum (normwise); their distance within the sum.
double tolerance(int n)
{
    constexpr double kFloatEpsilon = 1.0 / (1 << 24);
    return 4.0 * std::log2(n) * kFloatEpsilon;
}

class CorvfFFTAVXTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!hasAvx())
            GTEST_SKIP() << "the processor has no AVX";
    }
};
} // namespace

TEST_F(CorvfFFTAVXTest, SpectraEqualThePortableClassForEveryServedSizeWindowAndPadding)
{
    for (int order = kFirstAvxOrder; order <= kLastAvxOrder; ++order)
    {
        for (int padFactor : {1, 2})
        {
            if (order == kFirstAvxOrder && padFactor == 2)
                continue; // a block of 2
            const int n = 1 << order;
            const int blockSize = n / padFactor;
            const std::vector<float> x = randomSignal(static_cast<std::size_t>(blockSize), 11u + order);
            const std::vector<float> user = randomSignal(static_cast<std::size_t>(blockSize), 5u);
            // Every window up to order 14; above, where the transforms take
            // their large-order paths, one window of each kind (formula, user).
            for (int type = 0; type <= 7; ++type)
            {
                if (order > 14 && type != CorvfFFT_If::kWindowHann && type != CorvfFFT_If::kWindowUser)
                    continue;
                SCOPED_TRACE(testing::Message() << "N " << n << " pad " << padFactor << " window " << type);
                Owned<CorvfFFTAVX> avx(blockSize, padFactor, type);
                Owned<CorvfFFTGen> gen(blockSize, padFactor, type);
                ASSERT_EQ(avx.status, kDspSuccess);
                ASSERT_EQ(gen.status, kDspSuccess);
                if (type == CorvfFFT_If::kWindowUser)
                {
                    avx->setWindow(user.data());
                    gen->setWindow(user.data());
                }
                std::vector<float> got(static_cast<std::size_t>(n));
                std::vector<float> want(static_cast<std::size_t>(n));
                avx->forward(got.data(), x.data());
                gen->forward(want.data(), x.data());
                EXPECT_LT(relativeDistance(got, want), tolerance(n));
            }
        }
    }
}

TEST_F(CorvfFFTAVXTest, InverseOfForwardIsNTimesTheBlockAndForwardWorksInPlace)
{
    for (int order = kFirstAvxOrder; order <= kLastAvxOrder; ++order)
    {
        const int n = 1 << order;
        SCOPED_TRACE(testing::Message() << "N " << n);
        Owned<CorvfFFTAVX> fft(n, 1, CorvfFFT_If::kWindowRectangular);
        ASSERT_EQ(fft.status, kDspSuccess);
        const std::vector<float> x = randomSignal(static_cast<std::size_t>(n), 3u);

        std::vector<float> spectrum(static_cast<std::size_t>(n));
        fft->forward(spectrum.data(), x.data());
        std::vector<float> inPlace = x;
        fft->forward(inPlace.data(), inPlace.data());
        EXPECT_EQ(inPlace, spectrum);

        const std::vector<float> kept = spectrum;
        std::vector<float> back(static_cast<std::size_t>(n));
        fft->inverse(back.data(), spectrum.data());
        EXPECT_EQ(spectrum, kept);
        std::vector<float> scaled(x);
        for (float& v : scaled)
            v *= static_cast<float>(n);
        EXPECT_LT(relativeDistance(back, scaled), tolerance(n));
    }
}

TEST_F(CorvfFFTAVXTest, EachDestroyFunctionRefusesTheOtherClass)
{
    Owned<CorvfFFTAVX> avx(256, 1, CorvfFFT_If::kWindowHann);
    Owned<CorvfFFTGen> gen(256, 1, CorvfFFT_If::kWindowHann);
    ASSERT_EQ(avx.status, kDspSuccess);
    ASSERT_EQ(gen.status, kDspSuccess);

    CorvfFFT_If* const avxObject = avx.fft;
    CorvfFFT_If* const genObject = gen.fft;
    EXPECT_EQ(CorvfFFTGen::destroyInstance(&avx.fft), kDspInvalidArgument);
    EXPECT_EQ(CorvfFFTAVX::destroyInstance(&gen.fft), kDspInvalidArgument);
    ASSERT_EQ(avx.fft, avxObject);
    ASSERT_EQ(gen.fft, genObject);
    // Both still transform.
    std::vector<float> x = randomSignal(256, 1u);
    std::vector<float> a(256);
    std::vector<float> g(256);
    avx->forward(a.data(), x.data());
    gen->forward(g.data(), x.data());
    EXPECT_LT(relativeDistance(a, g), tolerance(256));
}

namespace
{
// The AVX set with a set-up that refuses every order, or a size query that
// does.
struct RefusingSetup : AvxRealFft
{
    static KernelStatus setup(RealFftTables**, int, int, int, std::uint8_t*, std::uint8_t*)
    {
        return kernelBadFftOrder;
    }
};

struct RefusingQuery : AvxRealFft
{
    static KernelStatus querySizes(int, int, int, int*, int*, int*) { return kernelBadFftOrder; }
};

template <typename Fft>
void expectRefusedWithNothingLeft()
{
    CountingMemoryHooks memory;
    CorvfFFT_If* fft = nullptr;
    EXPECT_EQ(Fft::createInstance(&fft, 1024, 2, CorvfFFT_If::kWindowHann), kDspInvalidArgument);
    EXPECT_EQ(fft, nullptr);
    EXPECT_GT(memory.allocations(), 0);
    EXPECT_EQ(memory.live(), 0);
}
} // namespace

// A kernel set that cannot transform the size gives no object.
TEST_F(CorvfFFTAVXTest, AFailingSetUpOrSizeQueryMakesTheFactoryRefuse)
{
    expectRefusedWithNothingLeft<CorvfFFTKernel<RefusingSetup, RefusingSetup>>();
    expectRefusedWithNothingLeft<CorvfFFTKernel<RefusingQuery, RefusingQuery>>();
}

// Every allocation of the factory fails once in turn, as for the portable
// class: std::bad_alloc with nothing left allocated.
TEST_F(CorvfFFTAVXTest, AllocationFailureThrowsAndLeavesNothingBehind)
{
    int failures = 0;
    for (int failAt = 1;; ++failAt)
    {
        CountingMemoryHooks memory(failAt);
        CorvfFFT_If* fft = nullptr;
        try
        {
            ASSERT_EQ(CorvfFFTAVX::createInstance(&fft, 256, 2, CorvfFFT_If::kWindowHann), kDspSuccess);
        }
        catch (const std::bad_alloc&)
        {
            EXPECT_EQ(fft, nullptr) << failAt;
            EXPECT_EQ(memory.live(), 0) << failAt;
            ++failures;
            continue;
        }
        EXPECT_EQ(CorvfFFTAVX::destroyInstance(&fft), kDspSuccess);
        EXPECT_EQ(memory.live(), 0);
        break;
    }
    EXPECT_EQ(failures, 6); // the object, window, work and the three kernel buffers
}
