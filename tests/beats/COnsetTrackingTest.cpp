/*
 * Runs seeded, irregular click trains through the onset tracker at four sample rates in two modes,
 * and requires the list of marked positions to equal the list of samples where the clicks were
 * put, so that a missed, extra or shifted onset fails.
 */
#include "beats/StatusCodes.h"
#include "beats/onsets/COnsetTracking.h"
#include "beats/onsets/OnsetParameters.h"
#include "tests/beats/OnsetTrackerRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using namespace onsetTrackerRun;

namespace
{
// One-sample clicks of amplitude 0.5 at irregular spacings of 100 to 250 ms,
// the first after 300 ms.
std::vector<int> clickPositions(int sampleRate, int count, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> gap(sampleRate / 10, sampleRate / 4);
    std::vector<int> positions;
    int p = sampleRate * 3 / 10;
    for (int k = 0; k < count; ++k)
    {
        positions.push_back(p);
        // At 44100 Hz the first click lies at 13230 and each gap is 4410 to 11025 samples, both
        // ends included.
        p += gap(rng);
    }
    return positions;
}

Channels clicks(const std::vector<int>& positions, int length, float amplitude = 0.5f)
{
    Channels signal(1, std::vector<float>(length, 0.0f));
    for (int p : positions)
        signal[0][p] = amplitude;
    return signal;
}

std::vector<int> positionsOf(const std::vector<BeatMark>& onsets)
{
    std::vector<int> out;
    for (const BeatMark& m : onsets)
        out.push_back(m.position);
    return out;
}
} // namespace

TEST(COnsetTracking, EachClickGivesOneOnsetAtItsOwnSample)
{
    for (int rate : {22050, 44100, 48000, 96000})
    {
        for (int mode : {0, 1})
        {
            SCOPED_TRACE(testing::Message() << rate << " Hz, mode " << mode);
            const std::vector<int> positions = clickPositions(rate, 12, 7);
            // The half second after the last click keeps its index inside the signal and gives the
            // tracker input beyond it.
            const auto onsets = run(rate, clicks(positions, positions.back() + rate / 2), mode);
            EXPECT_EQ(positionsOf(onsets), positions);
        }
    }
}
