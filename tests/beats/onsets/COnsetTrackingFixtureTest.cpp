/*
 * Renders two rhythm cases, runs the onset tracker over them in mode 0 and scores the result
 * against the onsets the renderer placed. Both lists are turned into seconds before matching,
 * since the tracker reports sample positions. The F-measure bounds missed and extra onsets, while
 * the largest error bounds how far a match may lie from its reference.
 */
#include "beats/onsets/OnsetParameters.h"
#include "support/rhythm/CaseTable.h"
#include "support/rhythm/EventMatch.h"
#include "support/rhythm/Render.h"
#include "tests/beats/onsets/OnsetTrackerRun.h"

#include <gtest/gtest.h>

#include <vector>

namespace cOnsetTrackingFixtureTest
{
using namespace onsetTrackerRun;

TEST(COnsetTrackingFixtures, DrumHitsAndBurstsAreFoundWithinAHop)
{
    // Measured F: 0.9875 on the drum kit, whose first hit on the very first
    // sample is placed 64 ms late; 1.0 on the bursts.
    const struct
    {
        const char* name;
        double minF;
    } cases[] = {{"drums-4-4-120", 0.97}, {"bursts-97", 0.99}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const rhythm::RhythmCase* rc = rhythm::findCase(c.name);
        ASSERT_NE(rc, nullptr);
        const rhythm::Fixture f = rhythm::makeFixture(*rc);
        OnsetParameters p{};
        ASSERT_TRUE(makeOnsetParameters(p, rc->sampleRate, 0));

        std::vector<double> reference;
        for (const rhythm::Onset& o : f.truth.onsets)
            reference.push_back(o.seconds);
        std::vector<double> estimate;
        for (const BeatMark& m : run(rc->sampleRate, f.audio, 0))
            estimate.push_back(static_cast<double>(m.position) / rc->sampleRate);
        const rhythm::EventMatch match = rhythm::matchEvents(reference, estimate, rhythm::kOnsetWindow);
        EXPECT_GE(match.fMeasure, c.minF);
        // The cast matters: hopSize / sampleRate in integers would be 0 and demand perfect timing.
        EXPECT_LE(match.maxError, static_cast<double>(p.hopSize) / rc->sampleRate);
    }
}

} // namespace cOnsetTrackingFixtureTest
