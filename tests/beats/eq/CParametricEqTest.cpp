/*
 * Checks a parametric equaliser through its interface in two ways: its closed-form magnitude
 * response against reference coefficients, and its sample processing against that response and a
 * plain recursion. Most tests build an instance with makeEq, set it with configure, push samples
 * through run and compare the result with a value worked out independently. The instance keeps
 * filter state between process calls, so a test that needs a clean start makes a new equaliser or
 * calls reset. The rest covers refused arguments, bypass, channel separation and the tiny noise
 * that keeps decaying output out of the subnormal range.
 */
#include "beats/eq/CParametricEqIf.h"
#include "dsp/memory/DestroyingPtr.h"
#include "tests/beats/bars/BiquadReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

namespace cParametricEqTest
{
namespace
{
constexpr float kRate = 44100.0f;
constexpr float kButterworthQ = 0.70710677f;
// Period of the noise table in samples; the recursion in filterAsWritten wraps its index with it,
// so both must agree with the equaliser.
constexpr int kNoiseLength = 512;

using EqPtr = DestroyingPtr<CParametricEqIf, CParametricEqIf::destroyInstance>;

// The status is checked with EXPECT because ASSERT can only be used in functions returning void.
// The returned pointer owns the instance and releases it through destroyInstance.
EqPtr makeEq(float sampleRate = kRate, int channels = 1)
{
    CParametricEqIf* p = nullptr;
    EXPECT_EQ(CParametricEqIf::createInstance(p, sampleRate, channels), 0);
    return EqPtr(p);
}

// A failed ASSERT leaves only this function, not the test that called it, so the test goes on with
// a partly configured equaliser.
void configure(CParametricEqIf& eq, int type, float f0, float q, float gain)
{
    ASSERT_EQ(eq.setFilterType(type), 0);
    ASSERT_EQ(eq.setParam(CParametricEqIf::kFrequency, f0), 0);
    ASSERT_EQ(eq.setParam(CParametricEqIf::kQ, q), 0);
    ASSERT_EQ(eq.setParam(CParametricEqIf::kGain, gain), 0);
}

// Takes the signal by value and filters that copy in place, so the caller's vector survives. It
// passes a single channel pointer and therefore fits mono equalisers only. State stays in eq: two
// runs in a row filter one continuous stream. An empty signal fails the check, since process
// refuses a length of 0.
std::vector<float> run(CParametricEqIf& eq, std::vector<float> signal)
{
    float* p = signal.data();
    EXPECT_EQ(eq.process(&p, &p, static_cast<int>(signal.size())), 0);
    return signal;
}

// One filter setting of the sweep over every type.
struct Setting
{
    int type;
    float f0;
    // Gain comes before q here, while configure takes q before gain. Both are floats, so a swap
    // would compile unnoticed.
    float gain;
    float q;
};

// Five frequencies, three gains and two Q values give 30 settings for each type.
std::vector<Setting> allSettings()
{
    std::vector<Setting> settings;
    for (int type = 0; type < CParametricEqIf::kNumOfFilterTypes; ++type)
        for (float f0 : {10.0f, 100.0f, 1000.0f, 5000.0f, 15000.0f})
            for (float gain : {-12.0f, 0.0f, 12.0f})
                for (float q : {kButterworthQ, 2.0f})
                    settings.push_back({type, f0, gain, q});
    return settings;
}

// Frequencies in Hz, all below 22050, half of kRate.
constexpr double kProbes[] = {10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 15000, 20000};

TEST(ParametricEq, NewEqualiserHasTheDefaults)
{
    EqPtr eq = makeEq();
    EXPECT_EQ(eq->getFilterType(), CParametricEqIf::kLowPass);
    EXPECT_EQ(eq->getParam(CParametricEqIf::kFrequency), 1000.0f);
    EXPECT_EQ(eq->getParam(CParametricEqIf::kQ), 1.0f);
    EXPECT_EQ(eq->getParam(CParametricEqIf::kGain), 0.0f);
    EXPECT_TRUE(eq->isDenormalNoiseOn());
    EXPECT_FALSE(eq->isBypassed());
}

TEST(ParametricEq, CreationRefusesBadChannelsAndSampleRates)
{
    const struct
    {
        float rate;
        int channels;
    } bad[] = {{kRate, 0},
               {kRate, -1},
               {0.0f, 1},
               {-44100.0f, 1},
               {std::numeric_limits<float>::quiet_NaN(), 1},
               {std::numeric_limits<float>::infinity(), 1}};
    for (const auto& c : bad)
    {
        // Starts as a non-null value that is never dereferenced, so the check below proves that a
        // failed creation sets the pointer to null.
        CParametricEqIf* p = reinterpret_cast<CParametricEqIf*>(0x1);
        EXPECT_EQ(CParametricEqIf::createInstance(p, c.rate, c.channels), 2) << c.rate << " " << c.channels;
        EXPECT_EQ(p, nullptr);
    }
    CParametricEqIf* none = nullptr;
    // Destroying a null pointer is reported as an error, not ignored.
    EXPECT_EQ(CParametricEqIf::destroyInstance(none), 2);

    CParametricEqIf* p = nullptr;
    ASSERT_EQ(CParametricEqIf::createInstance(p, kRate, 2), 0);
    EXPECT_EQ(CParametricEqIf::destroyInstance(p), 0);
    // destroyInstance also clears the caller's pointer.
    EXPECT_EQ(p, nullptr);
}

TEST(ParametricEq, ParametersOutsideTheirRangeAreRefusedAndKeepTheOldValue)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // clang-format off
    const struct
    {
        // Index 0 accepts 10 to 20000, index 1 accepts 0.1 to 24 and index 2 accepts -96 to 24,
        // ends included. Indices 3 and -1 do not exist.
        int index;
        float value;
        int status;
    } table[] = {
        {0, 5.0f, 2},   {0, 9.99f, 2},   {0, 10.0f, 0},  {0, 20000.0f, 0}, {0, 20000.5f, 2}, {0, nan, 2},
        {1, 30.0f, 2},  {1, 0.09f, 2},   {1, 0.1f, 0},   {1, 24.0f, 0},    {1, 24.01f, 2},   {1, nan, 2},
        {2, -96.0f, 0}, {2, -96.5f, 2},  {2, 24.0f, 0},  {2, 24.5f, 2},    {2, nan, 2},      {3, 1.0f, 2},
        {-1, 1.0f, 2},
    };
    // clang-format on
    for (const auto& row : table)
    {
        // A new equaliser for each row, so an accepted value from one row cannot become the old
        // value of the next.
        EqPtr eq = makeEq();
        // For the rows with a bad index this reads 0, and the comparison after the refusal is 0
        // against 0.
        const float before = eq->getParam(row.index);
        EXPECT_EQ(eq->setParam(row.index, row.value), row.status) << row.index << " " << row.value;
        if (row.status == 0)
            EXPECT_EQ(eq->getParam(row.index), row.value);
        else
            EXPECT_EQ(eq->getParam(row.index), before);
    }
    EqPtr eq = makeEq();
    EXPECT_EQ(eq->getParam(3), 0.0f);
    EXPECT_EQ(eq->getParam(-1), 0.0f);
}

TEST(ParametricEq, ClosedFormResponseEqualsTheFilterOnTheUnitCircle)
{
    for (const Setting& s : allSettings())
    {
        EqPtr eq = makeEq();
        configure(*eq, s.type, s.f0, s.q, s.gain);
        const biquad::Coefficients c = biquad::equaliserCoefficients(s.type, kRate, s.f0, s.q, s.gain);
        for (double f : kProbes)
        {
            const double expected = biquad::magnitudeDb(c, f, kRate);
            // Deep in a stop band or notch, a tiny rounding error in the magnitude becomes a large
            // difference in dB, so such points are left out.
            if (expected < -80.0)
                continue;
            EXPECT_NEAR(eq->getMagnitudeResponseInDb(static_cast<float>(f)), expected, 0.01)
                << "type " << s.type << " f0 " << s.f0 << " gain " << s.gain << " Q " << s.q << " at " << f;
        }
    }
}

// The coefficients are single precision: near 0 Hz the response depends on
// 1 + a1 + a2, a difference of order w^2 between values near 1 and 2 whose
// spacing is about 1e-7. With the centre at 10 Hz (w^2 about 2e-6) that costs
// up to about 0.9 dB around the centre, at 100 Hz about 0.02 dB; from 1 kHz on
// the response is within 0.01 dB.
TEST(ParametricEq, SecondOrderTypesMatchTheCookbook)
{
    for (const Setting& s : allSettings())
    {
        // Only these types are compared with biquad::cookbook; the previous test covers every type
        // against equaliserCoefficients.
        if (s.type != 1 && s.type != 3 && s.type != 4 && s.type != 6 && s.type != 8 && s.type != 9 && s.type != 10 &&
            s.type != 12)
            continue;
        EqPtr eq = makeEq();
        configure(*eq, s.type, s.f0, s.q, s.gain);
        const biquad::Coefficients c = biquad::cookbook(s.type, kRate, s.f0, s.q, s.gain);
        // The comparisons are strict: 10 Hz gets 1.0 dB, 100 Hz falls through to 0.03 and 1000 Hz
        // and above get 0.01.
        const double tolerance = s.f0 < 100.0f ? 1.0 : s.f0 < 1000.0f ? 0.03 : 0.01;
        for (double f : kProbes)
        {
            const double expected = biquad::magnitudeDb(c, f, kRate);
            if (expected < -60.0)
                continue;
            EXPECT_NEAR(eq->getMagnitudeResponseInDb(static_cast<float>(f)), expected, tolerance)
                << "type " << s.type << " f0 " << s.f0 << " gain " << s.gain << " Q " << s.q << " at " << f;
        }
    }
}

// Sines of a whole number of samples per period, measured over a whole
// number of periods after the transient.
TEST(ParametricEq, SineThroughTheFilterHasTheGainOfTheResponse)
{
    constexpr int kPeriods[] = {1470, 245, 45, 9, 4}; // 30, 180, 980, 4900 and 11025 Hz
    // The first 22050 - 8820 = 13230 samples, 0.3 s, are left for the transient to die away.
    constexpr int kLength = 22050;
    // It holds 6, 36, 196, 980 and 2205 periods respectively. A new period must divide it too, or
    // the power sums would depend on the phase.
    constexpr int kMeasured = 8820; // a multiple of every period
    std::vector<std::vector<float>> sines;
    for (int period : kPeriods)
    {
        // Reducing n modulo the period makes every period consist of exactly the same floats and
        // keeps the argument of the sine small.
        std::vector<float> sine(kLength);
        for (int n = 0; n < kLength; ++n)
            sine[n] = static_cast<float>(std::sin(2.0 * std::numbers::pi * (n % period) / period + 0.3));
        sines.push_back(std::move(sine));
    }
    for (const Setting& s : allSettings())
    {
        for (std::size_t k = 0; k < sines.size(); ++k)
        {
            // A new instance for each sine, so no ringing from the previous one enters the
            // measurement.
            EqPtr eq = makeEq();
            configure(*eq, s.type, s.f0, s.q, s.gain);
            const float f = kRate / static_cast<float>(kPeriods[k]);
            // The expected gain comes from the equaliser itself, so this test ties process to the
            // closed-form response, which the tests above tie to the reference.
            const double expected = eq->getMagnitudeResponseInDb(f);
            if (expected < -60.0)
                continue;
            const std::vector<float> out = run(*eq, sines[k]);
            double outPower = 0.0;
            double inPower = 0.0;
            for (int n = kLength - kMeasured; n < kLength; ++n)
            {
                outPower += static_cast<double>(out[n]) * out[n];
                inPower += static_cast<double>(sines[k][n]) * sines[k][n];
            }
            // Ten times the logarithm of a power ratio equals twenty times that of the amplitude
            // ratio. Over whole periods the filter's phase shift does not change the sum of
            // squares.
            EXPECT_NEAR(10.0 * std::log10(outPower / inPower), expected, 0.05)
                << "type " << s.type << " f0 " << s.f0 << " gain " << s.gain << " Q " << s.q << " at " << f;
        }
    }
}

TEST(ParametricEq, KnownPointsOfTheResponse)
{
    EqPtr eq = makeEq();
    configure(*eq, CParametricEqIf::kLowPass, 100.0f, kButterworthQ, 0.0f);
    // At its centre frequency a second-order low pass has magnitude Q, and 20 * log10(0.7071) is
    // about -3.01 dB.
    EXPECT_NEAR(eq->getMagnitudeResponseInDb(100.0f), -3.01, 0.02);
    EXPECT_NEAR(eq->getMagnitudeResponseInDb(10.0f), 0.0, 0.01);

    for (int type : {CParametricEqIf::kAllPass1, CParametricEqIf::kAllPass})
    {
        for (float f0 : {10.0f, 1000.0f, 15000.0f})
        {
            // The gain of 12 dB is set on purpose to a non-zero value: an all-pass must stay at 0
            // dB regardless of it.
            configure(*eq, type, f0, 2.0f, 12.0f);
            for (double f : kProbes)
                EXPECT_NEAR(eq->getMagnitudeResponseInDb(static_cast<float>(f)), 0.0, 0.01) << type << " " << f0;
        }
    }
}

TEST(ParametricEq, FirstOrderLowPassPassesDcAndHighPassTheNyquistFrequency)
{
    EqPtr lowPass = makeEq();
    configure(*lowPass, CParametricEqIf::kLowPass1, 100.0f, 1.0f, 0.0f);
    const std::vector<float> dc = run(*lowPass, std::vector<float>(44100, 1.0f));
    EXPECT_NEAR(dc.back(), 1.0f, 1e-5f);

    EqPtr highPass = makeEq();
    configure(*highPass, CParametricEqIf::kHighPass1, 100.0f, 1.0f, 0.0f);
    std::vector<float> alternating(44100);
    // Alternating signs are a tone at half the sample rate.
    for (std::size_t n = 0; n < alternating.size(); ++n)
        alternating[n] = n % 2 == 0 ? 1.0f : -1.0f;
    const std::vector<float> nyquist = run(*highPass, alternating);
    // The length is even, so the last but one index, 44098, is even and holds +1, and the last
    // holds -1. The check covers sign as well as size.
    EXPECT_NEAR(nyquist[nyquist.size() - 2], 1.0f, 1e-5f);
    EXPECT_NEAR(nyquist.back(), -1.0f, 1e-5f);
}

// The same seed gives the same signal within one build. The standard does not fix how the
// distribution turns random bits into floats, so results should not be compared with stored
// numbers.
std::vector<float> whiteNoise(int n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    std::vector<float> v(n);
    for (float& x : v)
        x = u(rng);
    return v;
}

TEST(ParametricEq, BypassCopiesExactlyAndLeavesTheStateAlone)
{
    const std::vector<float> first = whiteNoise(1000, 1);
    const std::vector<float> second = whiteNoise(1000, 2);

    EqPtr plain = makeEq();
    run(*plain, first);
    // The reference: second filtered with the state that first left behind.
    const std::vector<float> expected = run(*plain, second);

    EqPtr bypassed = makeEq();
    run(*bypassed, first);
    ASSERT_EQ(bypassed->setBypass(true), 0);
    EXPECT_TRUE(bypassed->isBypassed());
    std::vector<float> in = whiteNoise(777, 3);
    // Filled with a value the noise cannot take, so an output left unwritten would show.
    std::vector<float> out(in.size(), 5.0f);
    float* pIn = in.data();
    float* pOut = out.data();
    ASSERT_EQ(bypassed->process(&pIn, &pOut, static_cast<int>(in.size())), 0);
    EXPECT_EQ(out, in);
    EXPECT_EQ(run(*bypassed, in), in); // in place: nothing to do
    ASSERT_EQ(bypassed->setBypass(false), 0);
    // Exact equality holds only if the bypassed blocks neither advanced nor cleared the state left
    // by first.
    EXPECT_EQ(run(*bypassed, second), expected);
}

TEST(ParametricEq, InPlaceEqualsOutOfPlaceAndChannelsAreIndependent)
{
    const std::vector<float> left = whiteNoise(3000, 4);
    const std::vector<float> right = whiteNoise(3000, 5);

    // A one-channel equaliser gives the reference for the right channel, which must not change
    // when a left channel is filtered beside it.
    EqPtr mono = makeEq();
    configure(*mono, CParametricEqIf::kPeak, 2000.0f, 2.0f, 9.0f);
    const std::vector<float> rightAlone = run(*mono, right);

    EqPtr outOfPlace = makeEq(kRate, 2);
    EqPtr inPlace = makeEq(kRate, 2);
    for (CParametricEqIf* eq : {outOfPlace.get(), inPlace.get()})
        configure(*eq, CParametricEqIf::kPeak, 2000.0f, 2.0f, 9.0f);

    std::vector<float> outLeft(left.size());
    std::vector<float> outRight(right.size());
    std::vector<float> inLeft = left;
    std::vector<float> inRight = right;
    float* ins[] = {inLeft.data(), inRight.data()};
    float* outs[] = {outLeft.data(), outRight.data()};
    ASSERT_EQ(outOfPlace->process(ins, outs, 3000), 0);
    EXPECT_EQ(inLeft, left);
    // Overwrites inLeft and inRight, so the out-of-place run and the check of its untouched input
    // have to come first.
    ASSERT_EQ(inPlace->process(ins, ins, 3000), 0);
    EXPECT_EQ(inLeft, outLeft);
    EXPECT_EQ(inRight, outRight);
    EXPECT_EQ(outRight, rightAlone);
}

TEST(ParametricEq, ProcessRefusesNullBuffersAndEmptyBlocks)
{
    EqPtr eq = makeEq();
    std::vector<float> x(16, 0.0f);
    float* p = x.data();
    float* none = nullptr;
    EXPECT_EQ(eq->process(nullptr, &p, 16), 2);
    EXPECT_EQ(eq->process(&p, nullptr, 16), 2);
    // A null channel pointer inside a valid array is refused like a null array.
    EXPECT_EQ(eq->process(&none, &p, 16), 2);
    EXPECT_EQ(eq->process(&p, &p, 0), 2);
    EXPECT_EQ(eq->process(&p, &p, -1), 2);
}

TEST(ParametricEq, ResetClearsTheState)
{
    EqPtr eq = makeEq();
    // With the noise on, zeros in would not give exact zeros out even after a reset.
    eq->setDenormalNoise(false);
    EXPECT_FALSE(eq->isDenormalNoiseOn());
    run(*eq, whiteNoise(500, 6));
    ASSERT_EQ(eq->reset(), 0);
    const std::vector<float> out = run(*eq, std::vector<float>(100, 0.0f));
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float y) { return y == 0.0f; }));
}

// Feeds one block of a 440 Hz tone, then silence, and counts output samples too small for a normal
// float. The filter's tail shrinks steadily and, without noise, passes through that range.
int countSubnormalsAfterTone(bool noiseOn)
{
    EqPtr eq = makeEq();
    eq->setDenormalNoise(noiseOn);
    std::vector<float> block(512);
    for (int n = 0; n < 512; ++n)
        block[n] = static_cast<float>(std::sin(2.0 * std::numbers::pi * 440.0 * n / kRate));
    run(*eq, block);
    int subnormals = 0;
    // 441000 / 512 gives 861 whole blocks, about ten seconds of silence.
    for (int b = 0; b < 10 * 44100 / 512; ++b)
    {
        const std::vector<float> out = run(*eq, std::vector<float>(512, 0.0f));
        subnormals += static_cast<int>(
            std::count_if(out.begin(), out.end(), [](float y) { return std::fpclassify(y) == FP_SUBNORMAL; }));
    }
    return subnormals;
}

TEST(ParametricEq, NoiseKeepsSilenceAfterAToneFreeOfSubnormals)
{
    EXPECT_EQ(countSubnormalsAfterTone(true), 0);
    // This needs a processor mode that keeps subnormal results; with flush-to-zero the count would
    // be 0.
    EXPECT_GT(countSubnormalsAfterTone(false), 0); // what the noise is there for
}

// An unknown type filters as identity, so zeros in give the noise table out.
TEST(ParametricEq, EveryEqualiserAddsTheSameSmallNonPositiveNoise)
{
    std::vector<float> tables[2];
    for (std::vector<float>& table : tables)
    {
        EqPtr eq = makeEq();
        ASSERT_EQ(eq->setFilterType(CParametricEqIf::kNumOfFilterTypes), 0);
        // Two table lengths in one block, so the repeat after 512 samples becomes visible.
        table = run(*eq, std::vector<float>(2 * kNoiseLength, 0.0f));
    }
    // Equal tables across instances are what lets the bit-for-bit test take the noise from one
    // equaliser and apply it to another.
    EXPECT_EQ(tables[0], tables[1]);
    for (int k = 0; k < kNoiseLength; ++k)
    {
        EXPECT_EQ(tables[0][k], tables[0][k + kNoiseLength]);
        EXPECT_GE(tables[0][k], -2e-20f);
        EXPECT_LE(tables[0][k], 0.0f);
    }
    // Without this, a table of zeros would pass all the checks above.
    EXPECT_TRUE(std::any_of(tables[0].begin(), tables[0].end(), [](float v) { return v < -1e-21f; }));
}

// Transposed direct form II in single precision with the coefficients of the
// reference table, each input plus its entry of the noise table, which
// restarts with every block.
std::vector<float> filterAsWritten(const biquad::Coefficients& c, const std::vector<float>& noise,
                                   const std::vector<float>& x, int block)
{
    // Rounded to float before the loop: computing with the double values would give other bits in
    // the output.
    const auto b0 = static_cast<float>(c.b0);
    const auto b1 = static_cast<float>(c.b1);
    const auto b2 = static_cast<float>(c.b2);
    const auto a1 = static_cast<float>(c.a1);
    const auto a2 = static_cast<float>(c.a2);
    std::vector<float> y(x.size());
    float s1 = 0.0f;
    float s2 = 0.0f;
    for (std::size_t n = 0; n < x.size(); ++n)
    {
        // With blocks of 1000, sample 600 takes entry 600 % 512 = 88 and sample 1000 starts again
        // at entry 0. With blocks of 1, every sample takes entry 0.
        const float in = x[n] + noise[(n % block) % kNoiseLength];
        const float out = b0 * in + s1;
        // s1 must be updated before s2, because it needs the s2 of the previous sample. Regrouping
        // the terms could change the rounding and break the exact comparison.
        s1 = b1 * in - a1 * out + s2;
        s2 = b2 * in - a2 * out;
        y[n] = out;
    }
    return y;
}

// Every type's recursion, bit for bit, for blocks shorter and longer than the
// noise table, whatever the channel.
TEST(ParametricEq, FilterIsTheRecursionOfItsCoefficientsBitForBit)
{
    EqPtr identity = makeEq();
    ASSERT_EQ(identity->setFilterType(CParametricEqIf::kNumOfFilterTypes), 0);
    // Zeros through the identity filter come out as the noise table itself.
    const std::vector<float> noise = run(*identity, std::vector<float>(kNoiseLength, 0.0f));
    const std::vector<float> left = whiteNoise(3000, 9);
    const std::vector<float> right = whiteNoise(3000, 10);

    for (int type = 0; type < CParametricEqIf::kNumOfFilterTypes; ++type)
    {
        for (const float f0 : {100.0f, 5000.0f})
        {
            // Even types are boosted and odd ones cut, so both signs of gain occur without
            // doubling the runs.
            const float gain = type % 2 == 0 ? 12.0f : -12.0f;
            const biquad::Coefficients c = biquad::equaliserCoefficients(type, kRate, f0, kButterworthQ, gain);
            for (const int block : {1, 100, 512, 1000, 3000})
            {
                EqPtr eq = makeEq(kRate, 2);
                configure(*eq, type, f0, kButterworthQ, gain);
                std::vector<float> outLeft(left.size());
                std::vector<float> outRight(right.size());
                for (std::size_t start = 0; start < left.size(); start += block)
                {
                    // The last block may be shorter: 3000 samples in blocks of 512 make five full
                    // ones and one of 440.
                    const int n = static_cast<int>(std::min<std::size_t>(block, left.size() - start));
                    // process takes pointers to non-const samples; the cast is acceptable because
                    // the outputs are separate buffers and the inputs are only read.
                    float* ins[] = {const_cast<float*>(left.data()) + start, const_cast<float*>(right.data()) + start};
                    float* outs[] = {outLeft.data() + start, outRight.data() + start};
                    ASSERT_EQ(eq->process(ins, outs, n), 0);
                }
                // The reference keeps s1 and s2 across block borders and restarts only the noise,
                // so a state lost between process calls would show here.
                EXPECT_EQ(outLeft, filterAsWritten(c, noise, left, block)) << type << " " << f0 << " " << block;
                EXPECT_EQ(outRight, filterAsWritten(c, noise, right, block)) << type << " " << f0 << " " << block;
            }
        }
    }
}

TEST(ParametricEq, UnknownTypesFilterAsIdentity)
{
    for (int type : {-1, 13, 1000})
    {
        EqPtr eq = makeEq();
        // Unlike setParam, setFilterType accepts a value outside the known range and getFilterType
        // returns it unchanged.
        EXPECT_EQ(eq->setFilterType(type), 0);
        EXPECT_EQ(eq->getFilterType(), type);
        // Noise off, since an input of exactly 0 would otherwise come out as a noise value and
        // break the equality.
        eq->setDenormalNoise(false);
        const std::vector<float> in = whiteNoise(300, 7);
        EXPECT_EQ(run(*eq, in), in);
        for (double f : kProbes)
            EXPECT_EQ(eq->getMagnitudeResponseInDb(static_cast<float>(f)), 0.0f);
    }
}

// 20000 Hz lies above half of 22050 Hz; the filter must stay stable there.
TEST(ParametricEq, FrequencyAboveHalfTheSampleRateStaysBounded)
{
    const std::vector<float> noise = whiteNoise(22050, 8);
    for (int type = 0; type < CParametricEqIf::kNumOfFilterTypes; ++type)
    {
        for (float q : {0.1f, kButterworthQ, 24.0f})
        {
            EqPtr eq = makeEq(22050.0f);
            configure(*eq, type, 20000.0f, q, 24.0f);
            // The parameter reads back as it was set, even though it lies above 11025 Hz here.
            EXPECT_EQ(eq->getParam(CParametricEqIf::kFrequency), 20000.0f);
            const std::vector<float> out = run(*eq, noise);
            // std::max(a, b) returns a when b is NaN, so a NaN would vanish from the peak. Mapping
            // non-finite samples to 1e30 makes them fail the bound.
            const float peak = std::transform_reduce(
                out.begin(), out.end(), 0.0f, [](float a, float b) { return std::max(a, b); },
                [](float y) { return std::isfinite(y) ? std::fabs(y) : 1e30f; });
            // The input stays within 1 and a gain of 24 dB is a factor of about 15.8; an unstable
            // filter would grow far past 100 within the second of noise.
            EXPECT_LT(peak, 100.0f) << "type " << type << " Q " << q;
            EXPECT_TRUE(std::isfinite(eq->getMagnitudeResponseInDb(5000.0f)));
        }
    }
}
} // namespace
} // namespace cParametricEqTest
