/*
 * Turns unusable input, stream lengths, analysis data, bar data and tempos into a status code. The
 * checks are independent of one another and keep no state, so they can run in any order. Floats
 * are tested so that NaN fails as well as infinity.
 */
#include "beats/trackers/TrackerArguments.h"

#include "beats/base/StatusCodes.h"
#include "beats/beattrack/CBeatTrack.h"
#include "dsp/signal/MonoMix.h"

#include <cmath>
#include <limits>

int checkInput(float* const* ppfInput, int iNumOfChannels, int iNumOfFrames)
{
    // With zero frames the channel pointers are not looked at, so null is accepted.
    if (iNumOfFrames < 0 || (iNumOfFrames > 0 && !hasAllChannels(ppfInput, iNumOfChannels)))
        return kBeatInvalidArgument;
    return kBeatSuccess;
}

int checkStreamLength(std::int64_t iStreamFrames, int iNumOfFrames)
{
    // The sum is 64-bit, so it does not wrap at the int32 limit: 2147483647 frames plus 1 are
    // refused, plus 0 pass.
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
                      int iNumOfHypotheses, float fExponent)
{
    // Null onsets pass with a count of 0. Hypotheses beyond kNumOfHypotheses are allowed but not
    // examined below.
    if (pHypotheses == nullptr || iNumOfOnsets < 0 || (pOnsets == nullptr && iNumOfOnsets > 0) ||
        iNumOfHypotheses < CBeatTrack::kNumOfHypotheses || !std::isfinite(fExponent))
        return kBeatInvalidArgument;
    // Ascending from 0 on, so that every position and every gap between two
    // of them lies within the int32 range, as those the onset tracker finds.
    if (iNumOfOnsets > 0 && pOnsets[0].position < 0)
        return kBeatInvalidArgument;
    for (int k = 0; k < iNumOfOnsets; ++k)
    {
        // Equal neighbours pass: positions 0, 5, 5 are accepted, 0, 5, 4 refused.
        if ((k > 0 && pOnsets[k].position < pOnsets[k - 1].position) || !std::isfinite(pOnsets[k].value))
            return kBeatInvalidArgument;
    }
    for (int k = 0; k < CBeatTrack::kNumOfHypotheses; ++k)
    {
        // The negated comparison also catches NaN, which is not greater than 0.
        if (!(pHypotheses[k].fPeriod > 0.0f) || !std::isfinite(pHypotheses[k].fPeriod))
            return kBeatInvalidArgument;
    }
    return kBeatSuccess;
}

int checkBarData(int iDownbeatPosition, int iBarLength)
{
    return iDownbeatPosition >= 0 && iBarLength >= 0 ? kBeatSuccess : kBeatInvalidArgument;
}

int checkTempo(float fTempo)
{
    return fTempo >= 0.0f && std::isfinite(fTempo) ? kBeatSuccess : kBeatInvalidArgument;
}
