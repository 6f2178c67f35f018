#include "dsp/base/StatusCodes.h"
#include "dsp/fft/CorvfFFTGen.h"
#include "dsp/platform/CpuLevel.h"
#include "dsp/vectorops/GenericVectorOps.h"
#include "dsp/vectorops/VectorOps.h"
#include "kernels/avx/Kernels.h"
#include "kernels/sse3/Kernels.h"
#include "kernels/sse4/Kernels.h"
#include "tests/support/FftReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

// What every level gives through the table, whichever way its functions
// reach their kernels: the packed-spectrum conventions, the argument order
// (asymmetric data, so that a swapped pair of arguments shows) and the
// refusals.

TEST(Forwarding, MagnitudeReportsAbsR0AndRestoresTheNyquistValue)
{
    std::vector<float> packed = {3.0f, -5.0f, 4.0f, 3.0f};
    std::vector<float> mag(2, -1.0f);
    vectorOps.computeMagnitude(mag.data(), packed.data(), 2);
    EXPECT_FLOAT_EQ(mag[0], 3.0f);
    EXPECT_FLOAT_EQ(mag[1], 5.0f);
    EXPECT_EQ(packed, (std::vector<float>{3.0f, -5.0f, 4.0f, 3.0f}));

    std::vector<float> negative = {-3.0f, -5.0f, 4.0f, 3.0f};
    vectorOps.computeMagnitude(negative.data(), negative.data(), 2);
    EXPECT_FLOAT_EQ(negative[0], 3.0f);
    EXPECT_FLOAT_EQ(negative[1], 5.0f); // pair 1's magnitude, not the saved -5
}

TEST(Forwarding, PhaseOfPairZeroIsPiAndInPlaceKeepsPairOnesPhase)
{
    for (float r0 : {0.0f, 2.0f, -2.0f})
    {
        std::vector<float> packed = {r0, 7.0f, 0.0f, 1.0f, -1.0f, 0.0f};
        std::vector<float> phase(3, 0.0f);
        vectorOps.computePhase(phase.data(), packed.data(), 3);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(phase[0]), 0x40490FDBu) << r0;
        EXPECT_NEAR(phase[1], 1.5707964f, 1e-6f);
        EXPECT_NEAR(phase[2], 3.1415927f, 1e-6f);
        EXPECT_EQ(packed[1], 7.0f);

        vectorOps.computePhase(packed.data(), packed.data(), 3);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(packed[0]), 0x40490FDBu) << r0;
        EXPECT_NEAR(packed[1], 1.5707964f, 1e-6f);
    }
}

TEST(Forwarding, RmsOfThreeAndFourAndOfNothing)
{
    const float x[2] = {3.0f, 4.0f};
    float rms = 0.0f;
    vectorOps.computeRms(x, &rms, 2);
    EXPECT_FLOAT_EQ(rms, 3.5355339f);

    // A count of 0 is refused by the kernels and leaves the output alone.
    if (vectorOps.computeRms.get() != genericOps::computeRms)
    {
        float untouched = 42.0f;
        vectorOps.computeRms(x, &untouched, 0);
        EXPECT_EQ(untouched, 42.0f);
    }
}

TEST(Forwarding, SpectrumSlotsRefuseAnEmptySpectrumWithoutTouchingIt)
{
    if (vectorOps.computeMagnitude.get() == genericOps::computeMagnitude)
        GTEST_SKIP() << "the portable operations answer 0";
    float packed[2] = {1.0f, 2.0f};
    float out[1] = {9.0f};
    EXPECT_LT(vectorOps.computeMagnitude(out, packed, 0), 0);
    EXPECT_LT(vectorOps.computePhase(out, packed, 0), 0);
    EXPECT_EQ(out[0], 9.0f);
    EXPECT_EQ(packed[1], 2.0f);
}

// In place with a single pair the output ends before the Nyquist value,
// which must survive.
TEST(Forwarding, OnePairInPlaceKeepsTheNyquistValue)
{
    float packed[2] = {-3.0f, 2.0f};
    vectorOps.computeMagnitude(packed, packed, 1);
    EXPECT_EQ(packed[0], 3.0f);
    EXPECT_EQ(packed[1], 2.0f);
    vectorOps.computePhase(packed, packed, 1);
    EXPECT_EQ(packed[1], 2.0f);
}

namespace
{
std::uint32_t bitsOf(float x)
{
    return std::bit_cast<std::uint32_t>(x);
}

// A packed spectrum of `pairs` pairs: R0, a Nyquist value and ordinary bins.
std::vector<float> spectrum(float r0, int pairs)
{
    std::vector<float> packed = {r0, 7.0f};
    for (int k = 1; k < pairs; ++k)
    {
        packed.push_back(0.3f * static_cast<float>(k) - 1.1f);
        packed.push_back(0.7f - 0.2f * static_cast<float>(k));
    }
    return packed;
}

using SpectrumSlot = int (*)(float*, const float*, int);

// The slot's output into a separate array, and in place.
std::vector<float> outOfPlace(SpectrumSlot slot, std::vector<float> packed, int pairs)
{
    std::vector<float> out(static_cast<std::size_t>(pairs));
    slot(out.data(), packed.data(), pairs);
    return out;
}

std::vector<float> inPlace(SpectrumSlot slot, std::vector<float> packed, int pairs)
{
    slot(packed.data(), packed.data(), pairs);
    packed.resize(static_cast<std::size_t>(pairs));
    return packed;
}
} // namespace

// Pair 0's magnitude is |R0| bit for bit at every level and on every
// processor, whatever the kernels' estimate makes of R0's square: squares
// beyond the float range, below its normal range, subnormal, or none of it.
TEST(Forwarding, MagnitudeOfPairZeroIsExactlyAbsR0)
{
    const float r0s[] = {-3.0f,
                         0.1f,
                         1.85e19f,
                         -3.4e38f,
                         std::numeric_limits<float>::max(),
                         1.0e-20f,
                         -1.0e-22f,
                         1.0e-40f,
                         std::numeric_limits<float>::denorm_min(),
                         0.0f,
                         -0.0f,
                         -std::numeric_limits<float>::infinity()};
    for (float r0 : r0s)
    {
        for (int pairs : {1, 2, 5, 9, 17})
        {
            SCOPED_TRACE(testing::Message() << "R0 " << r0 << ", " << pairs << " pairs");
            const std::vector<float> packed = spectrum(r0, pairs);
            EXPECT_EQ(bitsOf(outOfPlace(vectorOps.computeMagnitude.get(), packed, pairs)[0]), bitsOf(std::fabs(r0)));
            EXPECT_EQ(bitsOf(inPlace(vectorOps.computeMagnitude.get(), packed, pairs)[0]), bitsOf(std::fabs(r0)));
        }
    }
}

namespace
{
// The phase kernel of the level the table runs, called on the spectrum as the
// slot hands it over (pair 0 as (R0, 1)); the portable operation below the
// kernel levels.
std::vector<float> levelKernelPhases(std::vector<float> packed, int pairs)
{
    packed[1] = 1.0f;
    std::vector<float> out(static_cast<std::size_t>(pairs));
    switch (vectorOpsLevel())
    {
    case kCpuLevelAvx: computePhase_avx(packed.data(), out.data(), pairs); break;
    case kCpuLevelSse4: computePhase_sse4(packed.data(), out.data(), pairs); break;
    case kCpuLevelSse3: computePhase_sse3(packed.data(), out.data(), pairs); break;
    default: genericOps::computePhase(out.data(), packed.data(), pairs); break;
    }
    return out;
}
} // namespace

// A real part of -0 with an imaginary part of +-0 gives atan2's +-pi at
// every level, in place and not, whichever half of an in-place call it lies
// in; every other pair keeps the bits its level's kernel gives it.
TEST(Forwarding, PhaseOfMinusZeroOverZeroIsAtan2sPi)
{
    for (int pairs : {2, 3, 8, 9, 16, 17})
    {
        for (int at = 1; at < pairs; ++at)
        {
            for (float im : {0.0f, -0.0f})
            {
                SCOPED_TRACE(testing::Message() << pairs << " pairs, (-0, " << im << ") at " << at);
                std::vector<float> packed = spectrum(2.0f, pairs);
                packed[2 * at] = -0.0f;
                packed[2 * at + 1] = im;
                std::vector<float> expected = levelKernelPhases(packed, pairs);
                expected[0] = 3.1415927f;
                expected[at] = std::atan2(im, -0.0f);
                for (const std::vector<float>& got : {outOfPlace(vectorOps.computePhase.get(), packed, pairs),
                                                      inPlace(vectorOps.computePhase.get(), packed, pairs)})
                {
                    for (int k = 0; k < pairs; ++k)
                        EXPECT_EQ(bitsOf(got[k]), bitsOf(expected[k])) << "pair " << k;
                }
            }
        }
    }
}

TEST(Forwarding, ArgumentsReachTheKernelsInTheirPlaces)
{
    std::vector<float> dst = {8.0f, 1.0f, -6.0f};
    const std::vector<float> src = {2.0f, 4.0f, 3.0f};

    std::vector<float> d = dst;
    vectorOps.subtract(d.data(), src.data(), 3);
    EXPECT_EQ(d, (std::vector<float>{6.0f, -3.0f, -9.0f}));

    d = dst;
    vectorOps.divide(d.data(), src.data(), 3);
    EXPECT_FLOAT_EQ(d[0], 4.0f);
    EXPECT_FLOAT_EQ(d[1], 0.25f);
    EXPECT_FLOAT_EQ(d[2], -2.0f);

    d = dst;
    vectorOps.takeMax(d.data(), src.data(), 3);
    EXPECT_EQ(d, (std::vector<float>{8.0f, 4.0f, 3.0f}));

    d = dst;
    const std::vector<float> b = {0.5f, -1.0f, 2.0f};
    vectorOps.multiplyAccumulate(d.data(), src.data(), b.data(), 3);
    EXPECT_EQ(d, (std::vector<float>{9.0f, -3.0f, 0.0f}));

    float dot = 0.0f;
    vectorOps.dotProduct(src.data(), b.data(), &dot, 3);
    EXPECT_FLOAT_EQ(dot, 3.0f);

    const std::vector<float> values = {1.0f, 7.0f, -3.0f, 5.0f};
    float best = 0.0f;
    int index = -1;
    vectorOps.findMax(values.data(), &best, &index, 4);
    EXPECT_EQ(best, 7.0f);
    EXPECT_EQ(index, 1);

    // Pair 0 as two reals, pair 1 complex: (1 + 2i)(3 - i) = 5 + 5i.
    std::vector<float> spectrum = {2.0f, 3.0f, 1.0f, 2.0f};
    const std::vector<float> factor = {5.0f, -1.0f, 3.0f, -1.0f};
    vectorOps.multiplySpectrum(spectrum.data(), factor.data(), 2);
    EXPECT_EQ(spectrum, (std::vector<float>{10.0f, -3.0f, 5.0f, 5.0f}));
}

namespace
{
// An object of 2^order points through slot 36 against the portable class:
// every level's kernel set serves the order.
void expectFftObjectEqualsThePortableClass(int order)
{
    SCOPED_TRACE(order);
    const int blockSize = 1 << (order - 1);
    CorvfFFT_If* level = nullptr;
    ASSERT_EQ(vectorOps.createFft(&level, blockSize, 2, CorvfFFT_If::kWindowHann), kDspSuccess);
    CorvfFFT_If* portable = nullptr;
    ASSERT_EQ(CorvfFFTGen::createInstance(&portable, blockSize, 2, CorvfFFT_If::kWindowHann), kDspSuccess);
    const std::vector<float> x = fftReference::randomSignal(static_cast<std::size_t>(blockSize), 20u);
    std::vector<float> got(std::size_t{1} << order);
    std::vector<float> want(std::size_t{1} << order);
    level->forward(got.data(), x.data());
    portable->forward(want.data(), x.data());
    EXPECT_LT(fftReference::relativeDistance(got, want), 4.0 * order / (1 << 24));
    EXPECT_EQ(vectorOps.destroyFft(&level), kDspSuccess);
    EXPECT_EQ(CorvfFFTGen::destroyInstance(&portable), kDspSuccess);
}
} // namespace

// A 2^20-point object: every level's set serves it with its large-order
// path (the SSE4 set's at level 5, the SSE3 set's at levels 4 and 3).
TEST(Forwarding, FftObjectOfTwoToTheTwentyPoints)
{
    expectFftObjectEqualsThePortableClass(20);
}

// The SSE3 set's first large orders: the index's permutations at 2^18, a
// copy and the in-place permutation at 2^19; the SSE4 set's first, the
// index's permutations at 2^19.
TEST(Forwarding, FftObjectsOfTwoToThe18And19Points)
{
    expectFftObjectEqualsThePortableClass(18);
    expectFftObjectEqualsThePortableClass(19);
}

// The SSE3 set's real FFT is SSE2 code at every level that runs it: out of
// place at order 19 from a source 4 bytes past a 16-byte boundary it copies
// the source with misaligned loads before permuting in place, and gives the
// bits of the in-place transform; the source stays as it was.
TEST(Forwarding, Sse3RealFftCopiesAMisalignedSourceAtOrder19)
{
    constexpr int kOrder = 19;
    constexpr std::size_t kN = std::size_t{1} << kOrder;
    int tablesBytes = 0;
    int initBytes = 0;
    int workBytes = 0;
    ASSERT_EQ(realFftQuerySizes_sse3(kOrder, fftScaleNone, 1, &tablesBytes, &initBytes, &workBytes), kernelOk);
    std::vector<std::uint8_t> tables(static_cast<std::size_t>(tablesBytes));
    std::vector<std::uint8_t> init(static_cast<std::size_t>(initBytes));
    std::vector<std::uint8_t> work(static_cast<std::size_t>(workBytes));
    RealFftTables* record = nullptr;
    ASSERT_EQ(realFftSetup_sse3(&record, kOrder, fftScaleNone, 1, tables.data(), init.data()), kernelOk);

    // Both arrays carved from one buffer: the source 4 bytes past a 16-byte
    // boundary, the destination on one.
    std::vector<float> storage(3 * kN + 32);
    const auto address = reinterpret_cast<std::uintptr_t>(storage.data());
    float* const aligned = storage.data() + ((16 - (address & 15)) & 15) / sizeof(float);
    float* const src = aligned + 1;
    float* const dst = aligned + kN + 8;
    float* const inPlace = aligned + 2 * kN + 8;
    const std::vector<float> x = fftReference::randomSignal(kN, 19u);
    std::copy(x.begin(), x.end(), src);
    std::copy(x.begin(), x.end(), inPlace);
    ASSERT_EQ(realFftForward_sse3(src, dst, record, work.data()), kernelOk);
    ASSERT_EQ(realFftForward_sse3(inPlace, inPlace, record, work.data()), kernelOk);
    EXPECT_TRUE(std::equal(x.begin(), x.end(), src)) << "source written";
    EXPECT_EQ(std::memcmp(dst, inPlace, kN * sizeof(float)), 0);
}

// Slot 33 at every level: the sine in the first output, the cosine in the
// second, and NaN in both for an infinite element, in a block and after it.
TEST(Forwarding, SinCosOfAnInfinityIsNanInBothOutputs)
{
    std::vector<float> src(9, 0.5f);
    src[2] = std::numeric_limits<float>::infinity();
    src[8] = -std::numeric_limits<float>::infinity();
    std::vector<float> sinOut(9, 0.0f);
    std::vector<float> cosOut(9, 0.0f);
    vectorOps.computeSinCos(sinOut.data(), cosOut.data(), src.data(), 9);
    for (int i : {2, 8})
    {
        EXPECT_TRUE(std::isnan(sinOut[i])) << i;
        EXPECT_TRUE(std::isnan(cosOut[i])) << i;
    }
    EXPECT_FLOAT_EQ(sinOut[0], 0.47942554f);
    EXPECT_FLOAT_EQ(cosOut[0], 0.87758255f);
}

// Slot 19 through a kernel set floors with the set's replaceBelow, which
// replaces a NaN element too, before the logarithm: ln value for the NaN.
TEST(Forwarding, LogWithFloorReplacesANanByTheValueFirst)
{
    if (vectorOps.applyLogWithFloor.get() == genericOps::applyLogWithFloor)
        GTEST_SKIP() << "the portable operation keeps a NaN";
    std::vector<float> x(9, 4.0f);
    x[1] = std::numeric_limits<float>::quiet_NaN();
    x[7] = 1e-9f;
    EXPECT_EQ(vectorOps.applyLogWithFloor(x.data(), 1e-6f, 2.0f, 9), 0);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(x[1]), 0x3F317218u); // ln 2 exactly
    EXPECT_EQ(std::bit_cast<std::uint32_t>(x[7]), 0x3F317218u);
    EXPECT_NEAR(x[0], 1.3862944f, 2e-7f);
}
