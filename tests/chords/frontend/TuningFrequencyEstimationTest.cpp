#include "chords/frontend/TuningFrequencyEstimation.h"

#include "chords/frontend/TuningFrequency.h"
#include "dsp/buffers/FloatArray.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace tuningFrequencyEstimationTest
{
namespace
{
constexpr int kBins = 180;
constexpr float kLowestCentre = 65.406f;

// A profile whose periodicity of three bins peaks delta bins above the bins
// that sit on 440 Hz (every third bin from bin 0, 33 semitones below A4).
void fillProfile(FloatArray& profile, double delta)
{
    constexpr double pi = std::numbers::pi;
    for (int i = 0; i < kBins; ++i)
        profile[i] = static_cast<float>(1.0 + std::cos(2.0 * pi * (i - delta) / 3.0));
}
} // namespace

TEST(TuningFrequencyEstimation, Ln2)
{
    EXPECT_EQ(kLn2, std::log(2.0f));
}

// A peak delta bins (delta thirds of a semitone) above 440 Hz is a tuning of
// 440 x 2^(delta / 36).
TEST(TuningFrequencyEstimation, PhaseOfThePeriodicityGivesTheTuning)
{
    TuningFrequencyEstimation estimation;
    estimation.init(kLowestCentre, 3, kBins);
    FloatArray profile;
    profile.allocate(kBins);
    for (double delta : {-1.4, -1.0, -0.5, -0.1, 0.0, 0.2, 0.5, 1.0, 1.4})
    {
        fillProfile(profile, delta);
        const double expected = 440.0 * std::pow(2.0, delta / 36.0);
        EXPECT_NEAR(estimation.estimate(profile), expected, 0.02) << "delta " << delta;
    }
}

// Half a semitone away either way is the edge of the range: the estimate
// stays inside it, so that it can always be set again.
TEST(TuningFrequencyEstimation, EstimateStaysInTheAcceptedRange)
{
    TuningFrequencyEstimation estimation;
    estimation.init(kLowestCentre, 3, kBins);
    FloatArray profile;
    profile.allocate(kBins);
    for (double delta : {-1.5, -1.49999, 1.49999, 1.5})
    {
        fillProfile(profile, delta);
        const float f = estimation.estimate(profile);
        EXPECT_TRUE(isAcceptedTuningFrequency(f)) << "delta " << delta << ": " << f;
        EXPECT_NEAR(std::fabs(std::log2(f / 440.0f)), 1.0f / 24.0f, 1e-4f) << "delta " << delta;
    }

    // Every frame silent: no periodicity, about 440 Hz.
    profile.allocate(kBins);
    EXPECT_NEAR(estimation.estimate(profile), 440.0f, 0.05f);
}

} // namespace tuningFrequencyEstimationTest
