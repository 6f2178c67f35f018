#pragma once

#include "beats/bars/CDownbeatIf.h"
#include "beats/bars/TatumGrid.h"
#include "dsp/buffers/FloatArray.h"
#include "dsp/buffers/IntArray.h"
#include "dsp/memory/DestroyingPtr.h"
#include "dsp/platform/AlignedMemory.h"

#include <memory>
#include <vector>

class CBassIntensity;
class CChroma;

// Bar length, pulses per bar and a downbeat for one window of audio and the
// onsets in it. Every inter-onset segment is described by the change of its
// chroma against the previous segment and by the bass level at its onset;
// both are laid onto a grid of the tatum, the bar length is the lag at which
// the grid repeats best, and the downbeat the bar phase at which the
// combined novelty is strongest.
//
// Order of use: setOnsets, setRange (a new window), process until the window
// end, analyse, getResult.
class CDownbeat : public CDownbeatIf
{
public:
    // Builds an analysis in p. Answers kBeatSampleRateTooLow below 11025 Hz
    // and kBeatInvalidChannelCount for fewer than one channel, p untouched;
    // memory exhaustion raises std::bad_alloc.
    static int createInstance(CDownbeat*& p, int iSampleRate, int iNumOfChannels);
    ~CDownbeat() override;

    // Copies the positions of n onsets (ascending) and resets. 0 without
    // effect for n = 0; kBeatInvalidArgument for null or n < 0;
    // kBeatOutOfMemory, with the old onsets kept, when a longer list cannot
    // be stored.
    int setOnsets(const BeatMark* pOnsets, int n) override;

    // Starts the window [iStart, iStart + iLength) and estimates its tatum.
    // kBeatNotReady before setOnsets or when the window holds fewer than two
    // onsets or no interval between 10 ms and 1000 s (the window is then
    // never fed); kBeatInvalidArgument for a negative argument, an end past
    // the largest position and a window whose grid or onsets do not fit the
    // 32768-value feature arrays (the window is then not set); 0 without
    // effect for iLength 0.
    int setRange(int iStart, int iLength) override;

    // The window's audio in consecutive pieces from its start, one array per
    // channel; the piece that reaches the window end completes it. 0 without
    // effect for a window that cannot be analysed or is complete;
    // kBeatNotReady before setRange; kBeatInvalidArgument for a null input,
    // a negative count or more than 32768 frames.
    int process(float** ppfInput, int n) override;

    // kBeatNotReady until the window is complete; kBeatNoBarLength when no
    // bar phase can be found. A second call keeps the first result.
    int analyse() override;

    // kBeatNotReady before a successful analyse; kBeatInvalidArgument for
    // null.
    int getResult(DownbeatResult* pResult) override;

    // Forgets the window and its features (kBeatNotReady before setOnsets).
    int reset() override;

private:
    CDownbeat(int iSampleRate, int iNumOfChannels);
    void allocate();

    int estimateTatum();
    int feed(float** ppfInput, int iOffset, int iNumOfFrames);
    int processChroma(float** ppfInput, int iOffset, int iNumOfFrames);
    int finishSegment();
    // The steps of the bar analysis, in order.
    void computeCombinedSimilarity(float* pfS);
    void enhanceBarLags(const float* pfS, float* pfE) const;
    int findBarPeak(const float* pfE, float& fPeak) const;
    int findPartnerLag(const float* pfE, int iBarIndex) const;
    void computeNovelty(float* pfNovelty) const;
    void resampleToGrid(float* pfFeature);
    void computeLagSimilarity(const float* pfGrid, float* pfSimilarity) const;
    int findBarPhase(const float* pfValues, int iStride, float& fConfidence) const;
    int findPulsesPerBar(const float* pfS, const float* pfE, int iLow, int iDistance, float fEmin) const;

    static constexpr float kBassWeight = 0.5f; // the chroma weight is 1 - kBassWeight

    int m_sampleRate;
    int m_numOfChannels;
    IntArray m_positions;
    std::vector<int> m_tatumBins; // findTatum's histogram, kept from window to window
    int m_numOfOnsets = 0;
    FloatArray m_work;
    FloatArray m_enhanced;
    FloatArray m_bassFeature;   // per onset while feeding, per pulse after the analysis
    FloatArray m_chromaFeature; // per segment while feeding, per pulse after the analysis
    // the caller's channels moved to a part's start
    DestroyingPtr<float*, freeAligned> m_channels;
    std::unique_ptr<CBassIntensity> m_bass;
    std::unique_ptr<CChroma> m_chroma;

    int m_windowStart = 0;
    int m_windowLength = 0;
    TatumGrid m_grid;
    int m_firstOnset = 0; // the first onset after the window start
    int m_lastOnset = 0;  // the last onset before the window end
    int m_position = 0;   // of the next sample to feed
    int m_segment = 0;    // the onset that starts the segment being fed

    float m_currentChroma[12] = {};
    float m_previousChroma[12] = {};
    bool m_onsetsSet = false;
    bool m_windowSet = false;
    bool m_fed = false;
    bool m_analysed = false;
    DownbeatResult m_result{};
};
