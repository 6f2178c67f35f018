/*
 * Turns a caller's settings into a ready tracker and gives access to its onset list.
 * createInstance validates the rate, channels and bands in turn, converts the band edges from Hz
 * to bins and then builds a COnsetTrackingIntern, which does the analysis and fills the list held
 * here.
 */
#include "beats/onsets/COnsetTracking.h"

#include "beats/base/StatusCodes.h"
#include "beats/onsets/COnsetTrackingIntern.h"
#include "beats/onsets/OnsetParameters.h"

#include <memory>
#include <new>

namespace
{
constexpr int kReservedOnsets = 8192;
} // namespace

COnsetTracking::COnsetTracking()
{
    // A constructor cannot answer a status, so the failure is raised.
    if (m_onsets.reserve(kReservedOnsets) != kBeatSuccess)
        throw std::bad_alloc();
}

COnsetTracking::~COnsetTracking() = default;

int COnsetTracking::reset()
{
    return kBeatSuccess;
}

BeatMark* COnsetTracking::getOnsetMarks()
{
    BeatMark* marks = nullptr;
    m_onsets.getMarks(&marks);
    return marks;
}

int COnsetTracking::getNumOfOnsets()
{
    return m_onsets.getNumOfMarks();
}

COnsetMarks* COnsetTracking::getOnsetList()
{
    return &m_onsets;
}

int COnsetTracking::createInstance(COnsetTracking*& pInstance, int iSampleRate, int iNumOfChannels, int iMode,
                                   int iNumOfBands, const int* piBandEdgesInHz, int iBandUpdateIntervalInMs)
{
    pInstance = nullptr;
    if (iSampleRate < kBeatMinSampleRate)
        return kBeatSampleRateTooLow;
    if (iNumOfChannels <= 0)
        return kBeatInvalidChannelCount;

    OnsetParameters params;
    if (!makeOnsetParameters(params, iSampleRate, iBandUpdateIntervalInMs))
        return kBeatInvalidArgument;
    // The upper limit also keeps the edge writes below inside their array. A single band has no
    // inner edges, so null is accepted for it.
    if (iNumOfBands < 0 || iNumOfBands > COnsetTrackingIntern::kMaxBands ||
        (iNumOfBands >= 2 && piBandEdgesInHz == nullptr))
        return kBeatInvalidArgument;

    // Inner edges in bins; every band must hold at least one bin.
    const int numOfBands = iNumOfBands == 0 ? 1 : iNumOfBands;
    int edges[COnsetTrackingIntern::kMaxBands + 1];
    edges[0] = 0;
    for (int b = 1; b < numOfBands; ++b)
        edges[b] = piBandEdgesInHz[b - 1] / params.binWidthInHz;
    edges[numOfBands] = params.fftSize / 2;
    // Edges truncate to bins, so distinct frequencies can collide: with 20 Hz bins, 30 and 39 Hz
    // both give bin 1, leaving an empty band.
    for (int b = 1; b <= numOfBands; ++b)
    {
        if (edges[b] <= edges[b - 1])
            return kBeatInvalidArgument;
    }

    auto tracker = std::make_unique<COnsetTrackingIntern>(params, iNumOfChannels, iMode, numOfBands, edges,
                                                          iMode == 0 && iNumOfBands == 0);
    // The unique_ptr still owns the tracker here, so this exit frees it and leaves pInstance null.
    if (!tracker->createFft())
        return kBeatOutOfMemory;
    pInstance = tracker.release();
    return kBeatSuccess;
}
