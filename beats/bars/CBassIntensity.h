#pragma once

#include "dsp/buffers/CRingBuffer.h"
#include "dsp/buffers/FloatArray.h"
#include "dsp/memory/AlignedObject.h"
#include "dsp/memory/DestroyingPtr.h"

#include <memory>

namespace oParamEQ
{
class CParametricEq;
struct BiquadSteps;
} // namespace oParamEQ

// The bass level at every onset of a range: the audio is mixed to mono,
// low-passed and measured by a moving RMS over a window of L samples; the
// value of an onset is the RMS of the L filtered samples that follow it. The
// window is continued before the range start and after its end by mirroring
// the samples at the edge.
class CBassIntensity : public CAlignedObject
{
public:
    // Builds the measure in p (null on failure): a second-order low-pass at
    // fCutoffInHz (10 to 20000) with Q 1/sqrt(2), a window of fWindowInS.
    // Answers kBeatSampleRateTooLow below 11025 Hz, kBeatInvalidChannelCount
    // for fewer than one channel and kBeatInvalidArgument for a cut-off out
    // of range or a window shorter than 2 samples or longer than 2^24;
    // memory exhaustion raises std::bad_alloc.
    static int createInstance(CBassIntensity*& p, int iSampleRate, int iNumOfChannels, float fCutoffInHz,
                              float fWindowInS);
    virtual ~CBassIntensity();

    // The ascending onset positions (iNumOfOnsets of them) and the array that
    // receives the values, pfOutput[i] for onset iFirstOnset + i of the
    // range; both stay the caller's. kBeatInvalidArgument for a null array or
    // a negative count.
    int setOutput(const int* piOnsetPositions, int iNumOfOnsets, float* pfOutput);

    // The range of samples [iStart, iStart + iLength) that process receives
    // next, and the index of its first onset. kBeatInvalidArgument for a
    // negative argument.
    int setRange(int iLength, int iStart, int iFirstOnset);

    // Feeds the next iNumOfFrames frames of the range and writes the value of
    // every onset whose window is complete. Samples beyond the range end are
    // replaced by the mirrored end of the range. kBeatInvalidArgument for a
    // null input or a negative count.
    int process(float** ppfInput, int iNumOfFrames);

    // Starts the range again: clears the window, the filter and the onset
    // counter; the range and the output stay.
    int reset();

private:
    CBassIntensity(int iSampleRate, int iNumOfChannels, int iWindowLength);
    void step(float x);
    int countPlainSteps(int count) const;
    void plainSteps(oParamEQ::BiquadSteps& filter, const float* pfMono, int iFirst, int iCount);
    void updateNextTarget();

    int m_sampleRate;
    int m_numOfChannels;
    int m_length = 0;    // of the range, in samples
    int m_windowLength;  // L
    int m_halfWindow;    // trunc(L / 2)
    int m_processed = 0; // samples after priming
    int m_start = 0;     // of the range
    int m_firstOnset = 0;
    int m_nextOnset = 0;
    // The processed count at which the window of the next onset is complete:
    // its offset in the range plus the half window that priming delays by.
    long long m_nextTarget = 0;
    bool m_primed = false;
    double m_sumOfSquares = 0.0;
    const int* m_onsetPositions = nullptr;
    int m_numOfOnsets = 0;
    float* m_output = nullptr;
    FloatArray m_work;
    std::unique_ptr<oParamEQ::CParametricEq> m_eq;
    DestroyingPtr<CRingBuffer, CRingBuffer::destroy> m_ring;
};
