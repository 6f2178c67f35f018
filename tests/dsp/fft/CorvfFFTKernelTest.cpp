#include "dsp/base/StatusCodes.h"
#include "dsp/fft/CorvfFFTAVX.h"
#include "dsp/fft/CorvfFFTGen.h"
#include "dsp/fft/CorvfFFTSSE3.h"
#include "dsp/fft/CorvfFFTSSE4.h"
#include "dsp/platform/CpuLevel.h"

#include "tests/dsp/CountingMemoryHooks.h"
#include "tests/support/FftReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace corvfFFTKernelTest
{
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
// largest order its object tests take: the first two orders of the set's
// large-order path (every set serves up to 29; their kernel tests take the
// rest). Levels 4 and 3 both run the SSE3 set's real FFT, each through its
// own class.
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
    static constexpr int kLastOrder = 20;
};

struct Sse3Class
{
    using Fft = CorvfFFTSSE3;
    static constexpr CpuLevel kLevel = kCpuLevelSse3;
    static constexpr int kLastOrder = 19;
};

struct Sse2Class
{
    using Fft = CorvfFFTSSE2;
    static constexpr CpuLevel kLevel = kCpuLevelSse2;
    static constexpr int kLastOrder = 19;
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

using KernelClasses = testing::Types<AvxClass, Sse4Class, Sse3Class, Sse2Class>;

class KernelClassNames
{
public:
    template <typename Class>
    static std::string GetName(int)
    {
        switch (Class::kLevel)
        {
        case kCpuLevelAvx: return "AVX";
        case kCpuLevelSse4: return "SSE4";
        case kCpuLevelSse3: return "SSE3";
        default: return "SSE2";
        }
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

namespace
{
// Mine's destroy function against an object of Other's class, where this
// processor runs Other's level: refused, and the object left alive.
template <typename Mine, typename Other>
void expectOtherClassRefused()
{
    if (Mine::kLevel == Other::kLevel || detectCpuLevel(Other::kLevel) != Other::kLevel)
        return;
    SCOPED_TRACE(testing::Message() << "object of level " << Other::kLevel);
    Owned<typename Other::Fft> other(256, 1, CorvfFFT_If::kWindowHann);
    ASSERT_EQ(other.status, kDspSuccess);
    CorvfFFT_If* const object = other.fft;
    EXPECT_EQ(Mine::Fft::destroyInstance(&other.fft), kDspInvalidArgument);
    ASSERT_EQ(other.fft, object);
    const std::vector<float> x = randomSignal(256, 2u);
    std::vector<float> got(256);
    std::vector<float> want(256);
    Owned<CorvfFFTGen> gen(256, 1, CorvfFFT_If::kWindowHann);
    other->forward(got.data(), x.data());
    gen->forward(want.data(), x.data());
    EXPECT_LT(relativeDistance(got, want), tolerance(256));
}
} // namespace

// Each kernel level's class refuses the objects of every other one, also
// where two levels run the same kernel set.
TYPED_TEST(CorvfFFTKernelClassTest, DestroyRefusesTheOtherKernelClasses)
{
    expectOtherClassRefused<TypeParam, AvxClass>();
    expectOtherClassRefused<TypeParam, Sse4Class>();
    expectOtherClassRefused<TypeParam, Sse3Class>();
    expectOtherClassRefused<TypeParam, Sse2Class>();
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

} // namespace corvfFFTKernelTest
