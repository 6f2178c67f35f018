#pragma once

#include "beats/marks/BeatMark.h"
#include "beats/marks/COnsetMarks.h"
#include "dsp/memory/AlignedObject.h"

// Finds note onsets in multichannel audio: sample positions with a strength
// each, collected in an onset list that the tracker owns.
class COnsetTracking : public CAlignedObject
{
public:
    // Builds a tracker in pInstance (null on failure). iMode 1 merges onsets
    // closer than 50 ms while running, 0 groups them at the flush, any other
    // value neither. iNumOfBands 0 means one band over the whole spectrum,
    // which in mode 0 the tracker splits into up to 10 bands of its own
    // choice at every band-update interval; n bands of 1..10 take their n - 1
    // inner edges in Hz from piBandEdgesInHz, each band holding at least one
    // bin.
    // iBandUpdateIntervalInMs 0 means 6 s. Answers kBeatSampleRateTooLow
    // below 11025 Hz, kBeatInvalidChannelCount for fewer than one channel,
    // kBeatInvalidArgument for bands or an interval it cannot use and
    // kBeatOutOfMemory when the FFT cannot be made; memory exhaustion raises
    // std::bad_alloc.
    static int createInstance(COnsetTracking*& pInstance, int iSampleRate, int iNumOfChannels, int iMode,
                              int iNumOfBands, const int* piBandEdgesInHz, int iBandUpdateIntervalInMs);

    virtual ~COnsetTracking();
    // Feeds iNumOfFrames frames, one array per channel; null feeds nothing and
    // only analyses what is buffered. Answers kBeatInvalidArgument for a
    // negative count and kBeatOutOfMemory when an onset found could not be
    // stored.
    virtual int process(float** ppfInput, int iNumOfFrames) = 0;
    // Analyses the buffered input to the end with zeros appended; answers as
    // process.
    virtual int flush() = 0;
    // Forgets the input and the analysis state for a new stream; the onset
    // list stays.
    virtual int reset();

    BeatMark* getOnsetMarks();
    int getNumOfOnsets();
    // The list stays owned by the tracker.
    COnsetMarks* getOnsetList();

protected:
    // Reserves the onset list; raises std::bad_alloc when it cannot.
    COnsetTracking();
    COnsetTracking(const COnsetTracking&) = delete;
    COnsetTracking& operator=(const COnsetTracking&) = delete;

    COnsetMarks m_onsets;
};
