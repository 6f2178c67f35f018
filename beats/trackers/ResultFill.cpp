#include "beats/trackers/ResultFill.h"

#include "beats/results/CpolSENAResultIf.h"
#include "beats/trackers/CpolSENA_If.h"

void fillResult(CpolSENAResultIf& result, CpolSENA_If& tracker, int iRow, const BeatMark* pMarks, int iSampleRate)
{
    // A reused result would otherwise keep an earlier file's beats: an empty
    // row cannot replace them.
    result.reset();
    result.setFirstDownbeatIndex(tracker.getFirstDownbeatIndex(0, iRow));
    result.setTempo(tracker.getAverageTempo(iRow));
    result.setBeatsPerBar(tracker.getBeatsPerBar(iRow));
    const int count = tracker.getNumOfBeats(iRow);
    result.setNumOfBeats(count);
    for (int k = 0; k < count; ++k)
    {
        const auto seconds = static_cast<float>(static_cast<double>(pMarks[k].position) / iSampleRate);
        result.setBeat(k, seconds, pMarks[k].tempo, pMarks[k].weight);
    }
}
