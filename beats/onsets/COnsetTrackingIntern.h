#pragma once

#include "beats/onsets/CBandSplitter.h"
#include "beats/onsets/CFIRFilter.h"
#include "beats/onsets/COnsetTracking.h"
#include "beats/onsets/OnsetParameters.h"
#include "dsp/buffers/FloatArray.h"
#include "dsp/buffers/IntArray.h"
#include "dsp/fft/FftPtr.h"

#include <cstdint>
#include <memory>

// The onset tracker. Per frame of F samples (hop H) and per frequency band, a
// spectral flux that counts only bins rising above their neighbourhood two
// frames earlier is smoothed and compared with its running mean over 384 ms
// and with the rises of earlier peaks; an accepted peak becomes an onset at
// the steepest rise of the first-hop peak amplitudes in the 50 ms before it.
class COnsetTrackingIntern final : public COnsetTracking
{
public:
    static constexpr int kMaxBands = 10;
    // The largest block analysed in one piece: the input buffer holds F plus
    // this many samples.
    static constexpr int kMaxFramesPerPiece = 32768;

    // piBandEdges holds iNumOfBands + 1 ascending bin indices from 0 to F / 2.
    // With bAutomaticBands the bands start as given and are chosen anew at
    // every band-update interval. Allocates every buffer (std::bad_alloc on
    // failure) but not the FFT.
    COnsetTrackingIntern(const OnsetParameters& params, int iNumOfChannels, int iMode, int iNumOfBands,
                         const int* piBandEdges, bool bAutomaticBands);
    ~COnsetTrackingIntern() override;

    // Creates the FFT object; false when the table refuses.
    bool createFft();

    int process(float** ppfInput, int iNumOfFrames) override;
    int flush() override;
    int reset() override;

    int getNumOfBands() const { return m_numOfBands; }
    // numOfBands + 1 ascending bins from 0 to F / 2.
    const int* getBandEdges() const { return m_bandEdges; }
    // Accepted peaks counted into band b's rise statistics.
    int getAcceptedCount(int iBand) const { return m_bands[iBand].acceptedCount; }

private:
    struct Band
    {
        std::unique_ptr<orvOnsetTracking::CFIRFilter> filter;
        FloatArray ring;   // N smoothed values, oldest first
        float mean = 0.0f; // average of the ring
        float lastMinimum = 0.0f;
        float lastValue = 0.0f; // of the last accepted peak
        int lastFrame = 0;
        float lastHeight = 0.0f;
        float acceptedRiseSum = 0.0f;
        int acceptedCount = 0;
        float rejectedRiseSum = 0.0f;
        int rejectedCount = 0;
    };

    // Bands with a ring and a filter: all of them when they are chosen
    // automatically.
    int getNumOfAllocatedBands() const;
    // Where iNumOfFrames more samples go behind the buffered ones, which move
    // to the front of the buffer when the samples would not fit.
    float* makeRoom(int iNumOfFrames);
    void mixIn(float** ppfInput, int iOffset, int iNumOfFrames);
    int analyseBuffered();
    int analyseFrame(const float* pfSamples);
    void splitBands();
    void updateBands();
    void decayStatistics();
    void pushSmoothed(Band& band, float y);
    float pickPeak(Band& band);
    float findOnsetPosition(float fCentre, float fLastHeight);
    int writeOnset(float fTotalStrength, float fRatioSum);

    const OnsetParameters m_params;
    const int m_mode;
    const int m_numOfChannels;
    const float m_meanFactor; // 1 / N

    FloatArray m_input;      // mono samples, F + kMaxFramesPerPiece
    int m_start = 0;         // of the buffered samples in m_input
    int m_fill = 0;          // buffered samples
    FloatArray m_frame;      // F samples less their mean, then the spectrum
    FloatArray m_spectra[3]; // two frames back, previous, current
    FftPtr m_fft;
    FloatArray m_amplitudes;   // L first-hop peaks, oldest first
    IntArray m_positions;      // L positions of those peaks
    FloatArray m_maskingTable; // M factors
    int m_frameCount = 0;

    std::int32_t m_onsetPosition = 0; // of the last peak test
    float m_peakAmplitude = 0.0f;     // of the last peak test
    float m_lastOnsetPeakAmplitude = 1.0f;

    int m_numOfBands;
    int m_bandEdges[kMaxBands + 1];
    int m_bandUpdateCounter = 0;
    bool m_automaticBands;
    std::unique_ptr<CBandSplitter> m_splitter; // with automatic bands only
    Band m_bands[kMaxBands];
};
