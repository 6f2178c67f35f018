/*
 * Checks the helpers that bound a tuning frequency around 440 Hz, turn it into a whole number of
 * bands and move log-energy frames by that number. The tables and loops call free functions and
 * share no state, so the tests can run in any order.
 */
#include "chords/frontend/TuningFrequency.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace tuningFrequencyTest
{
TEST(TuningFrequency, AcceptedRange)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float frequency;
        bool accepted;
    };
    // The bounds are half a semitone either side of 440 Hz, 440 x 2^(-1/24) and 440 x 2^(1/24).
    // The closest cases lie within 0.0001 Hz of them, a few float steps.
    const std::vector<Case> cases = {
        // The bounds are 427.474054 and 452.892985 Hz.
        {440.0f, true},    {427.48f, true},   {452.89f, true},   {427.47f, false},  {452.90f, false},
        {427.4741f, true}, {427.474f, false}, {452.8929f, true}, {452.893f, false}, {0.0f, false},
        {-440.0f, false},  {nan, false},      {inf, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isAcceptedTuningFrequency(c.frequency), c.accepted) << c.frequency;
}

TEST(TuningFrequency, ClampGivesAnAcceptedFrequency)
{
    const float lowest = clampTuningFrequency(400.0f);
    const float highest = clampTuningFrequency(500.0f);
    EXPECT_TRUE(isAcceptedTuningFrequency(lowest));
    EXPECT_TRUE(isAcceptedTuningFrequency(highest));
    // The clamp returns the outermost accepted floats: one representable step further out is
    // already rejected.
    EXPECT_FALSE(isAcceptedTuningFrequency(std::nextafter(lowest, 0.0f)));
    EXPECT_FALSE(isAcceptedTuningFrequency(std::nextafter(highest, 1000.0f)));
    EXPECT_NEAR(lowest, 427.474f, 1e-3f);
    EXPECT_NEAR(highest, 452.893f, 1e-3f);

    EXPECT_EQ(clampTuningFrequency(0.0f), lowest);
    EXPECT_EQ(clampTuningFrequency(std::numeric_limits<float>::infinity()), highest);
    // NaN is neither below nor above the range, so it gives the reference pitch instead of a
    // bound.
    EXPECT_EQ(clampTuningFrequency(std::numeric_limits<float>::quiet_NaN()), 440.0f);
    EXPECT_EQ(clampTuningFrequency(441.5f), 441.5f);
}

TEST(TuningFrequency, CompensationShift)
{
    struct Case
    {
        float frequency;
        int shift;
    };
    // A band is a third of a semitone, so 445 Hz lies 36 x log2(445 / 440) = 0.59 bands up and
    // gives 1. The ends are not symmetric: 427.5 Hz gives -2, 452.89 Hz gives 1. Frequencies
    // outside the accepted range, and NaN, give 0.
    const std::vector<Case> cases = {
        {440.0f, 0},
        {445.0f, 1},
        {435.0f, -1},
        {427.5f, -2},
        {452.89f, 1},
        {441.0f, 0},
        {438.0f, 0},
        {448.0f, 1},
        {432.0f, -1},
        {0.0f, 0},
        {500.0f, 0},
        {420.0f, 0},
        {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(computeTuningShift(c.frequency), c.shift) << c.frequency;
}

TEST(TuningFrequency, ShiftMovesEveryFrameAndFillsWithNoEnergy)
{
    constexpr int kBands = 180;
    constexpr int kFrames = 2;
    // Values differ across both frames, so a read over a frame's edge shows: with shift 1, band
    // 179 of frame 0 would become 1000 instead of -7.
    auto value = [](int frame, int band) { return static_cast<float>(1000 * frame + band); };
    for (int shift : {-2, -1, 0, 1})
    {
        std::vector<float> frames(kFrames * kBands);
        for (int i = 0; i < kFrames; ++i)
            for (int k = 0; k < kBands; ++k)
                frames[i * kBands + k] = value(i, k);
        applyTuningShift(frames.data(), kFrames, kBands, shift);
        for (int i = 0; i < kFrames; ++i)
        {
            for (int k = 0; k < kBands; ++k)
            {
                const int from = k + shift;
                // Band k takes the value of band k + shift; -7 is the bottom of the log10 scale.
                const float expected = from >= 0 && from < kBands ? value(i, from) : -7.0f;
                EXPECT_EQ(frames[i * kBands + k], expected) << "shift " << shift << " frame " << i << " band " << k;
            }
        }
    }
}

} // namespace tuningFrequencyTest
