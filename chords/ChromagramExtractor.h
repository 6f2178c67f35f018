#pragma once

#include "chords/FilterBank.h"
#include "chords/TuningFrequencyEstimation.h"
#include "dsp/CBuffSrc.h"
#include "dsp/FloatArray.h"
#include "dsp/SpectralWhitening.h"

#include <memory>
#include <vector>

class CFrameMatrix;
class CResampleBase;
class CorvfFFT_If;

// The chord engine's front end: turns the audio of one file, pushed in blocks,
// into the network input. Every block is mixed to mono and resampled to
// 5512 Hz; frames of 1024 samples, a hop of 551 apart, are measured in 180
// triangular bands a third of a semitone apart (65.4 Hz to 2093 Hz). When the
// input is finished all band energies of the file are normalised together
// and taken to log10, and the tuning frequency is estimated from the whitened
// band profile of the loud frames.
class ChromagramExtractor
{
public:
    // Raises std::invalid_argument with the parameter's name as text for a
    // sample rate that is not finite, not positive or too high to be
    // resampled ("fSampleRate"), a length below 1 ("iFileSizeInFrames") or a
    // channel count below 1 ("iNumOfChannels"); std::bad_alloc when the
    // buffers cannot be built. The length is only checked.
    ChromagramExtractor(float sampleRate, int fileSizeInFrames, int numChannels);
    ~ChromagramExtractor();

    ChromagramExtractor(const ChromagramExtractor&) = delete;
    ChromagramExtractor& operator=(const ChromagramExtractor&) = delete;

    // Analyses a block of frames samples per channel, one pointer per channel
    // of the count given at construction. Refuses (false, nothing done) more
    // than kMaxBlockFrames frames, a negative count and null pointers; an
    // empty block is accepted and does nothing. Raises std::bad_alloc.
    bool processAudio(const float* const* channelData, int frames);

    // Closes the input: analyses the samples still held, estimates the tuning
    // frequency (unless one was set) and builds the network input. Runs once.
    // Raises std::bad_alloc.
    void finish();

    // Accepts a frequency within half a semitone of 440 Hz (bounds included)
    // and refuses anything else, keeping the previous value.
    bool setTuningFrequency(float frequency);
    // 0 until finish or setTuningFrequency gave one.
    float getTuningFrequency() const noexcept { return m_tuningFrequency; }

    int getNumOfBands() const noexcept { return m_numBands; }
    // Frames analysed so far.
    int getNumOfFrames() const noexcept { return m_numFrames; }
    // The rows of the chromagram the network input will give: two per row.
    int getNumOfChromagramRows() const noexcept { return 2 * m_numInputRows; }

    // The network input, unshifted by the tuning: rows of columns values,
    // row after row (a tensor of shape [rows, columns, 1]); log10 values from
    // -7 (no energy) to 0 (the loudest band of the file) after finish.
    const std::vector<float>& getNetworkInput() const noexcept { return m_networkInput; }
    int getNumOfInputRows() const noexcept { return m_numInputRows; }
    int getNumOfInputColumns() const noexcept { return m_numInputColumns; }

    // Appends every row of the network input to matrix, with its frame time
    // in seconds. Refuses (false, nothing appended) unless the matrix is empty,
    // has room for exactly those rows and as many columns as the input.
    // Raises std::bad_alloc.
    bool getFeatures(CFrameMatrix& matrix) const;
    // Makes the rows of matrix the network input. Raises std::bad_alloc,
    // leaving the input as it was.
    void setFeatures(const CFrameMatrix& matrix);

    static constexpr int kMaxBlockFrames = 16384;
    static constexpr int kFrameLength = 1024;
    static constexpr int kHop = 551;
    static constexpr float kAnalysisRate = 5512.0f;
    // The most the resampler can take down to the analysis rate.
    static constexpr float kMaxSampleRate = 500.0f * kAnalysisRate;

private:
    struct ResamplerDeleter
    {
        void operator()(CResampleBase* p) const noexcept;
    };
    struct FftDeleter
    {
        void operator()(CorvfFFT_If* p) const noexcept;
    };

    void setUp();
    void analyseFrame(const float* frame);
    void buildInputTensor();

    ChromagramExtraction::FilterBank m_filterBank;
    float m_sampleRate;
    int m_numChannels;
    float m_silenceLevel;
    FloatArray m_mono;
    std::unique_ptr<CResampleBase, ResamplerDeleter> m_resampler;
    FloatArray m_resampled;
    CBuffSrc m_blockSource;
    FloatArray m_frame;
    std::unique_ptr<CorvfFFT_If, FftDeleter> m_fft;
    FloatArray m_spectrum;
    FloatArray m_profile;
    FloatArray m_whitened;
    SpectralWhitening m_whitening;
    float m_globalMax = -1.0f;
    float m_globalMin = -1.0f;
    // The band energies of every analysed frame, frame after frame.
    std::vector<float> m_frameList;
    int m_numFrames = 0;
    std::vector<float> m_networkInput;
    int m_numInputRows = 0;
    int m_numInputColumns = 0;
    int m_numBands = 0;
    TuningFrequencyEstimation m_tuningEstimation;
    float m_tuningFrequency = 0.0f;
};
