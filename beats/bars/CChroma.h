#pragma once

#include "dsp/buffers/CRingBuffer.h"
#include "dsp/buffers/FloatArray.h"
#include "dsp/buffers/IntArray.h"
#include "dsp/fft/FftPtr.h"
#include "dsp/memory/AlignedObject.h"
#include "dsp/memory/DestroyingPtr.h"

// The chroma of one inter-onset segment: the audio is mixed to mono and cut
// into Hann-windowed frames of N samples a hop apart; only stable spectral
// peaks (above an adaptive floor, with a plausible instantaneous frequency)
// are accumulated, and getChroma folds them onto the 12 pitch classes.
class CChroma : public CAlignedObject
{
public:
    static constexpr int kNumOfClasses = 12;

    // Builds and resets a chroma extractor in p (null on failure). Answers
    // kBeatSampleRateTooLow below 11025 Hz, kBeatInvalidChannelCount for
    // fewer than one channel and kBeatOutOfMemory when the FFT cannot be
    // made; memory exhaustion raises std::bad_alloc.
    static int createInstance(CChroma*& p, int iSampleRate, int iNumOfChannels);
    virtual ~CChroma();

    // Adds iNumOfFrames frames of every channel to the current segment and
    // analyses every complete frame. kBeatInvalidArgument for a null input or
    // a negative count.
    int process(float** ppfInput, int iNumOfFrames);

    // Ends the segment: analyses what is left as one zero-padded frame,
    // writes the segment's chroma (C first, largest value 1) to pfChroma and
    // starts a new segment. A segment in which no full frame was analysed
    // gives 12 zeros and keeps its samples for the next segment.
    // kBeatInvalidArgument for null.
    int getChroma(float* pfChroma);

    // Forgets the current segment.
    int reset();

    // The phase test of bin iBin: the frequency measured from the bin's phase
    // advance over one hop (wrapped around the advance the bin's own
    // frequency would make) lies within half a bin spacing of the bin's
    // frequency, bins being spaced trunc(R / 2) / (N / 2 - 1) Hz apart.
    static bool isPhaseConsistent(float fPhase, float fPreviousPhase, int iBin, int iSampleRate, int iFftSize,
                                  int iHopSize);

private:
    CChroma(int iSampleRate, int iNumOfChannels);
    // Allocates the arrays and the ring; raises std::bad_alloc.
    void allocate();
    void analyseFullFrames();
    void analyseFrame(int iNumOfSamples);
    // Where the search for peaks stands in a frame: the next bin, its region
    // and the floor there.
    struct FloorWalk
    {
        int bin = 0;
        int region = 0;
        float globalMean = 0.0f;
        float floor = 0.0f;
    };

    void accumulatePeaks();
    FloorWalk startFloorWalk() const;
    int findCandidates(FloorWalk& walk, int iEnd);
    void takePhases(const int* piCandidates, int iCount, int iFrame);
    void phasesOfBins(const float* pfPacked, const int* piBins, int iCount, float* pfPhases);
    void computeChroma(float* pfChroma);

    static constexpr int kNumOfRegions = 8;
    static constexpr int kPhaseBatch = 64;
    static constexpr int kPairsPerGroup = 4; // the phase operation's group

    int m_sampleRate;
    int m_numOfChannels;
    int m_fftSize;
    int m_hopSize;
    int m_numOfFrames = 0; // analysed since the last reset
    FloatArray m_work;
    FloatArray m_magnitude;
    FloatArray m_accumulated;
    // The packed spectra of this frame and the last: a bin's phase is only
    // needed when the bin passes the floor and peak tests, and is then taken
    // from both.
    FloatArray m_spectrum;
    FloatArray m_previousSpectrum;
    // Per bin, the phase taken in the frame numbered by m_phaseFrames
    // (frames counted by m_frameNumber, never reset), which the next frame
    // reuses as its previous phase: a stable peak passes the floor and peak
    // tests frame after frame.
    FloatArray m_phases;
    IntArray m_phaseFrames;
    int m_frameNumber = 0;
    // The bins that pass the floor and peak tests, in order, among the next
    // kPhaseBatch bins of the frame, which take their phases together; their
    // phases in this frame and the last; the candidates whose last phase was
    // not kept, with their bins; the groups of pairs the phases are taken
    // from, one per bin, and the answers.
    int m_candidates[kPhaseBatch];
    float m_batchPhases[kPhaseBatch];
    float m_batchPreviousPhases[kPhaseBatch];
    int m_uncached[kPhaseBatch];
    int m_uncachedBins[kPhaseBatch];
    float m_phaseGroups[2 * kPairsPerGroup * kPhaseBatch];
    float m_groupPhases[kPairsPerGroup * kPhaseBatch];
    DestroyingPtr<CRingBuffer, CRingBuffer::destroy> m_ring;
    FftPtr m_fft;
    // Bin indices where the regions of the adaptive floor start, the last
    // entry N / 2; clamped to N / 2 for small FFTs.
    int m_regionStart[kNumOfRegions + 1];
};
