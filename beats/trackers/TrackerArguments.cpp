#include "beats/trackers/TrackerArguments.h"

#include "beats/beattrack/CBeatTrack.h"
#include "beats/trackers/StatusCodes.h"
#include "dsp/MonoMix.h"

#include <cmath>
#include <limits>

int checkInput(float* const* ppfInput, int iNumOfChannels, int iNumOfFrames)
{
    if (iNumOfFrames < 0 || (iNumOfFrames > 0 && !hasAllChannels(ppfInput, iNumOfChannels)))
        return kBeatInvalidArgument;
    return kBeatSuccess;
}

int checkStreamLength(std::int64_t iStreamFrames, int iNumOfFrames)
{
    return iStreamFrames + iNumOfFrames > std::numeric_limits<std::int32_t>::max() ? kBeatInvalidArgument
                                                                                    : kBeatSuccess;
}

int checkAnalysisOutputs(BeatMark** ppOnsets, int* piNumOfOnsets, BeatTrackHypothesis** ppHypotheses,
                         int* piNumOfHypotheses, float* pfExponent)
{
    if (ppOnsets == nullptr || piNumOfOnsets == nullptr || ppHypotheses == nullptr || piNumOfHypotheses == nullptr ||
        pfExponent == nullptr)
        return kBeatInvalidArgument;
    return kBeatSuccess;
}

int checkAnalysisData(const BeatMark* pOnsets, int iNumOfOnsets, const BeatTrackHypothesis* pHypotheses,
                      int iNumOfHypotheses)
{
    if (pHypotheses == nullptr || iNumOfOnsets < 0 || (pOnsets == nullptr && iNumOfOnsets > 0) ||
        iNumOfHypotheses < CBeatTrack::kNumOfHypotheses)
        return kBeatInvalidArgument;
    for (int k = 1; k < iNumOfOnsets; ++k)
    {
        if (pOnsets[k].position < pOnsets[k - 1].position)
            return kBeatInvalidArgument;
    }
    for (int k = 0; k < CBeatTrack::kNumOfHypotheses; ++k)
    {
        if (!(pHypotheses[k].fPeriod > 0.0f) || !std::isfinite(pHypotheses[k].fPeriod))
            return kBeatInvalidArgument;
    }
    return kBeatSuccess;
}

int checkTempo(float fTempo)
{
    return fTempo >= 0.0f && std::isfinite(fTempo) ? kBeatSuccess : kBeatInvalidArgument;
}
