#pragma once

#include "dsp/buffers/FloatArray.h"
#include "dsp/fft/FftPtr.h"
#include "dsp/memory/AlignedObject.h"

#include <memory>

class COnset;

// Estimates a tempo from one block of mono audio in one call: an onset
// function in up to three frequency bands (below 200 Hz, 800 to 2200 Hz,
// 4 to 15 kHz), the periodicity of each by an FFT autocorrelation, and the
// period of the band whose strongest period stands out most, as a tempo.
class CDaLoopa : public CAlignedObject
{
public:
    static constexpr int kMaxBands = 3;

    // Builds an estimator in p (null on failure) for iNumOfSamples samples at
    // iSampleRate, cut into Blackman-windowed frames of iFftSize samples
    // iHopSize apart. Bands above the Nyquist frequency are left out of the
    // iNumOfBands (0 to 3) asked for. Answers kBeatInvalidArgument when the
    // band count is outside 0..3, the FFT size is not a power of two of at
    // least 4 the kernels can transform, the hop is below 1, or the samples
    // hold no frame after the first (or more than 2^27 frames); memory
    // exhaustion raises std::bad_alloc.
    static int createInstance(CDaLoopa*& p, int iNumOfBands, int iFftSize, int iHopSize, int iNumOfSamples,
                              int iSampleRate);
    virtual ~CDaLoopa();

    // Runs the estimation over the samples and stores the tempo; answers the
    // best band's period in samples, -1 when it found none (or for null, or
    // without bands, when the tempo stays 0).
    int analyse(const float* pfAudio);

    // The stored tempo folded into 50 to 180 BPM, which is stored in turn; 0
    // when the tempo is not positive.
    float getTempo();

    // fTempo halved while above 180 and doubled while below 50; 0 when it is
    // not a positive finite value.
    static float foldTempo(float fTempo);

    int getNumOfBands() const { return m_numOfBands; }
    const COnset* getBand(int iBand) const { return m_bands[iBand].get(); }

private:
    CDaLoopa(int iNumOfBands, int iFftSize, int iHopSize, int iNumOfFrames, int iSampleRate);
    // Builds the FFT with its window and the bands; raises std::bad_alloc.
    void allocate();
    void computeOnsetFunctions(const float* pfAudio);

    int m_numOfBands;
    int m_fftSize;
    int m_hopSize;
    int m_numOfFrames;
    float m_binWidth;
    int m_sampleRate;
    std::unique_ptr<COnset> m_bands[kMaxBands];
    FloatArray m_onsetFunctions[kMaxBands];
    float m_salience[kMaxBands] = {};
    FloatArray m_frame;
    FloatArray m_window;
    FftPtr m_fft;
    float m_tempo = 0.0f;
};
