#include "beats/trackers/CpolSENA_If.h"

#include "beats/bars/CDownbeat.h"
#include "beats/base/StatusCodes.h"
#include "beats/trackers/CpolSENA.h"
#include "beats/trackers/CpolSENA3.h"
#include "dsp/signal/AudioInputLimits.h"
#include "dsp/vectorops/VectorOps.h"

namespace
{
// The bar analysis holds at most 32768 pulses, about 327 s at its smallest
// tatum.
constexpr float kLongestWindowInS = 300.0f;
} // namespace

int CpolSENA_If::createInstance(CpolSENA_If*& pInstance, int iSampleRate, int iNumOfChannels, int iVersion,
                                float fAnalysisWindowInS)
{
    initVectorOps(-1);
    pInstance = nullptr;
    // Refused before anything is built: every channel costs a pointer in
    // each stage, and a count from a damaged header can reach billions; a
    // rate outside the files the system analyses would size the buffers and
    // the cost of every block from a damaged header too.
    if (iNumOfChannels > kMaxNumOfChannels || iSampleRate < kMinFileSampleRate || iSampleRate > kMaxFileSampleRate)
        return kBeatInvalidArgument;
    if (iVersion == 0)
        return guarded(kBeatFailureCodes,
                       [&] { return CpolSENA::createInstance(pInstance, iSampleRate, iNumOfChannels); });
    if (iVersion != 1)
        return kBeatInvalidArgument;
    if (!(fAnalysisWindowInS > 0.0f && fAnalysisWindowInS <= kLongestWindowInS))
        return kBeatInvalidArgument;
    return guarded(kBeatFailureCodes, [&] {
        // Its refusal of a rate or channel count is the tracker's.
        CDownbeat* barAnalysis = nullptr;
        if (const int status = CDownbeat::createInstance(barAnalysis, iSampleRate, 1); status != kBeatSuccess)
            return status;
        return CpolSENA3::createInstance(pInstance, iSampleRate, iNumOfChannels, fAnalysisWindowInS, barAnalysis);
    });
}

int CpolSENA_If::destroyInstance(CpolSENA_If*& pInstance)
{
    if (pInstance == nullptr)
        return kBeatInvalidArgument;
    delete pInstance;
    pInstance = nullptr;
    return kBeatSuccess;
}
