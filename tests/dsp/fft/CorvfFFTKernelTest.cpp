#include "dsp/base/StatusCodes.h"
#include "dsp/fft/CorvfFFTAVX.h"
#include "dsp/fft/CorvfFFTGen.h"
#include "dsp/fft/CorvfFFTSSE4.h"
#include "dsp/platform/CpuLevel.h"

#include "tests/dsp/CountingMemoryHooks.h"
#include "tests/support/FftReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
using fftReference::randomSignal;
using fftReference::relativeDistance;

// The smallest order an FFT object has (a block of 4).
constexpr int kFirstOrder = 2;

bool hasAvx()
{
    return detectCpuLevel(kCpuLevelAvx) == kCpuLevelAvx;
}

// The classes of the kernel levels, each with the level it needs and the
// largest order its object tests take: for the AVX set the first two orders
// of its large-order path (it serves up to 29; its kernel tests take the
// rest), for the SSE4 set its last served order.
struct AvxClass
{
    using Fft = CorvfFFTAVX;
    static constexpr CpuLevel kLevel = kCpuLevelAvx;
    static constexpr int kLastOrder = 21;
};

struct Sse4Class
{
    using Fft = CorvfFFTSSE4;
    static constexpr CpuLevel kLevel = kCpuLevelSse4;
    static constexpr int kLastOrder = 18;
};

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

// The tests every kernel level's class passes.
template <typename Class>
class CorvfFFTKernelClassTest : public testing::Test
{
protected:
    using Fft = typename Class::Fft;

    void SetUp() override
    {
        if (detectCpuLevel(Class::kLevel) != Class::kLevel)
            GTEST_SKIP() << "the processor does not run level " << Class::kLevel;
    }
};

using KernelClasses = testing::Types<AvxClass, Sse4Class>;

class KernelClassNames
{
public:
    template <typename Class>
    static std::string GetName(int)
    {
        return Class::kLevel == kCpuLevelAvx ? "AVX" : "SSE4";
    }
};

TYPED_TEST_SUITE(CorvfFFTKernelClassTest, KernelClasses, KernelClassNames);
} // namespace

TYPED_TEST(CorvfFFTKernelClassTest, SpectraEqualThePortableClassForEveryServedSizeWindowAndPadding)
{
    for (int order = kFirstOrder; order <= TypeParam::kLastOrder; ++order)
    {
        for (int padFactor : {1, 2})
        {
            if (order == kFirstOrder && padFactor == 2)
                continue; // a block of 2
            const int n = 1 << order;
            const int blockSize = n / padFactor;
            const std::vector<float> x = randomSignal(static_cast<std::size_t>(blockSize), 11u + order);
            const std::vector<float> user = randomSignal(static_cast<std::size_t>(blockSize), 5u);
            // Every window up to order 14; above, one window of each kind
            // (formula, user).
            for (int type = 0; type <= 7; ++type)
            {
                if (order > 14 && type != CorvfFFT_If::kWindowHann && type != CorvfFFT_If::kWindowUser)
                    continue;
                SCOPED_TRACE(testing::Message() << "N " << n << " pad " << padFactor << " window " << type);
                Owned<typename TypeParam::Fft> level(blockSize, padFactor, type);
                Owned<CorvfFFTGen> gen(blockSize, padFactor, type);
                ASSERT_EQ(level.status, kDspSuccess);
                ASSERT_EQ(gen.status, kDspSuccess);
                if (type == CorvfFFT_If::kWindowUser)
                {
                    level->setWindow(user.data());
                    gen->setWindow(user.data());
                }
                std::vector<float> got(static_cast<std::size_t>(n));
                std::vector<float> want(static_cast<std::size_t>(n));
                level->forward(got.data(), x.data());
                gen->forward(want.data(), x.data());
                EXPECT_LT(relativeDistance(got, want), tolerance(n));
            }
        }
    }
}

TYPED_TEST(CorvfFFTKernelClassTest, InverseOfForwardIsNTimesTheBlockAndForwardWorksInPlace)
{
    for (int order = kFirstOrder; order <= TypeParam::kLastOrder; ++order)
    {
        const int n = 1 << order;
        SCOPED_TRACE(testing::Message() << "N " << n);
        Owned<typename TypeParam::Fft> fft(n, 1, CorvfFFT_If::kWindowRectangular);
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

TYPED_TEST(CorvfFFTKernelClassTest, EachDestroyFunctionRefusesTheOtherClass)
{
    using Fft = typename TypeParam::Fft;
    Owned<Fft> level(256, 1, CorvfFFT_If::kWindowHann);
    Owned<CorvfFFTGen> gen(256, 1, CorvfFFT_If::kWindowHann);
    ASSERT_EQ(level.status, kDspSuccess);
    ASSERT_EQ(gen.status, kDspSuccess);

    CorvfFFT_If* const levelObject = level.fft;
    CorvfFFT_If* const genObject = gen.fft;
    EXPECT_EQ(CorvfFFTGen::destroyInstance(&level.fft), kDspInvalidArgument);
    EXPECT_EQ(Fft::destroyInstance(&gen.fft), kDspInvalidArgument);
    ASSERT_EQ(level.fft, levelObject);
    ASSERT_EQ(gen.fft, genObject);
    // Both still transform.
    std::vector<float> x = randomSignal(256, 1u);
    std::vector<float> a(256);
    std::vector<float> g(256);
    level->forward(a.data(), x.data());
    gen->forward(g.data(), x.data());
    EXPECT_LT(relativeDistance(a, g), tolerance(256));
}

// The two kernel levels' classes refuse each other's objects, which stay
// alive.
TEST_F(CorvfFFTAVXTest, AvxAndSse4DestroyFunctionsRefuseEachOther)
{
    Owned<CorvfFFTAVX> avx(256, 1, CorvfFFT_If::kWindowHann);
    Owned<CorvfFFTSSE4> sse4(256, 1, CorvfFFT_If::kWindowHann);
    ASSERT_EQ(avx.status, kDspSuccess);
    ASSERT_EQ(sse4.status, kDspSuccess);
    CorvfFFT_If* const avxObject = avx.fft;
    CorvfFFT_If* const sse4Object = sse4.fft;
    EXPECT_EQ(CorvfFFTSSE4::destroyInstance(&avx.fft), kDspInvalidArgument);
    EXPECT_EQ(CorvfFFTAVX::destroyInstance(&sse4.fft), kDspInvalidArgument);
    ASSERT_EQ(avx.fft, avxObject);
    ASSERT_EQ(sse4.fft, sse4Object);
    std::vector<float> x = randomSignal(256, 2u);
    std::vector<float> a(256);
    std::vector<float> b(256);
    avx->forward(a.data(), x.data());
    sse4->forward(b.data(), x.data());
    EXPECT_LT(relativeDistance(a, b), tolerance(256));
}

// The SSE4 set serves orders up to 18 so far: a longer FFT is no object.
TYPED_TEST(CorvfFFTKernelClassTest, LongerThanTheSetServesIsRefused)
{
    if (TypeParam::kLevel != kCpuLevelSse4)
        GTEST_SKIP() << "the AVX set serves every order the factory accepts";
    CorvfFFT_If* fft = nullptr;
    EXPECT_EQ(TypeParam::Fft::createInstance(&fft, 1 << 18, 2, CorvfFFT_If::kWindowHann), kDspInvalidArgument);
    EXPECT_EQ(fft, nullptr);
    EXPECT_EQ(TypeParam::Fft::createInstance(&fft, 1 << 19, 1, CorvfFFT_If::kWindowRectangular), kDspInvalidArgument);
    EXPECT_EQ(fft, nullptr);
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
TYPED_TEST(CorvfFFTKernelClassTest, AllocationFailureThrowsAndLeavesNothingBehind)
{
    using Fft = typename TypeParam::Fft;
    int failures = 0;
    for (int failAt = 1;; ++failAt)
    {
        CountingMemoryHooks memory(failAt);
        CorvfFFT_If* fft = nullptr;
        try
        {
            ASSERT_EQ(Fft::createInstance(&fft, 256, 2, CorvfFFT_If::kWindowHann), kDspSuccess);
        }
        catch (const std::bad_alloc&)
        {
            EXPECT_EQ(fft, nullptr) << failAt;
            EXPECT_EQ(memory.live(), 0) << failAt;
            ++failures;
            continue;
        }
        EXPECT_EQ(Fft::destroyInstance(&fft), kDspSuccess);
        EXPECT_EQ(memory.live(), 0);
        break;
    }
    EXPECT_EQ(failures, 6); // the object, window, work and the three kernel buffers
}
