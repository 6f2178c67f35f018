/*
 * Drives a single tracker through learning, a backward pass and a forward pass, all writing to one
 * beat list, and returns just the forward pass's marks.
 */
#include "tests/beats/beattrack/BeatTrackSequence.h"

#include "beats/base/StatusCodes.h"
#include "beats/beattrack/CBeatTrack.h"
#include "beats/marks/CBeatMarks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace rhythm
{
std::vector<BeatMark> trackInSequence(const std::vector<BeatMark>& onsets, float fTempo, int iSampleRate)
{
    CBeatMarks onsetList;
    CBeatMarks beats;
    EXPECT_EQ(onsetList.setMarks(onsets.data(), static_cast<int>(onsets.size())), kBeatSuccess);
    EXPECT_EQ(beats.reserve(8192), kBeatSuccess);
    CBeatTrackIf* raw = nullptr;
    EXPECT_EQ(CBeatTrack::createInstance(raw, &onsetList, &beats, fTempo, iSampleRate), kBeatSuccess);
    const std::unique_ptr<CBeatTrackIf> tracker(raw);

    tracker->setStrengthWeight(0.0f);
    tracker->setTempoDependentSmoothing(1);
    tracker->adaptHypotheses();
    tracker->adaptHypotheses();
    BeatTrackHypothesis* learnt = nullptr;
    float exponent = 0.0f;
    tracker->getHypotheses(&learnt, &exponent);
    BeatTrackHypothesis stored[CBeatTrack::kNumOfHypotheses];
    // init reads these records as input, so they are copied out of the storage getHypotheses
    // points to first.
    std::copy(learnt, learnt + CBeatTrack::kNumOfHypotheses, stored);

    tracker->setStrengthWeight(0.05f);
    // The learning call has already added marks to this list.
    beats.clear();
    tracker->init(fTempo, stored, exponent, 0, true);
    tracker->setTempoDependentSmoothing(0);
    tracker->trackBackward();
    // Drops the backward pass's marks; the hypotheses it moved to the first beat stay in the
    // tracker and start the forward pass.
    beats.clear();
    tracker->trackForward();

    BeatMark* marks = nullptr;
    beats.getMarks(&marks);
    // Copies the marks out before the local list is destroyed.
    return {marks, marks + beats.getNumOfMarks()};
}
} // namespace rhythm
