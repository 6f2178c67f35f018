#pragma once

#include "chords/frontend/FilterBank.h"
#include "chords/frontend/TuningFrequency.h"
#include "chords/frontend/TuningFrequencyEstimation.h"
#include "dsp/buffers/CBuffSrc.h"
#include "dsp/buffers/FloatArray.h"
#include "dsp/fft/FftPtr.h"
#include "dsp/memory/DestroyingPtr.h"
#include "dsp/resample/ResampleBase.h"
#include "dsp/signal/SpectralWhitening.h"
#include "nnet/Model.h"
#include "nnet/ModelText.h"
#include "nnet/Tensor.h"

#include <memory>
#include <vector>

class CFrameMatrix;

// The chord engine's front end: turns the audio of one file, pushed in blocks,
// into the network input. Every block is mixed to mono and resampled to
// 5512 Hz; frames of 1024 samples, a hop of 551 apart, are measured in 180
// triangular bands a third of a semitone apart (65.4 Hz to 2093 Hz). When the
// input is finished all band energies of the file are normalised together
// and taken to log10, and the tuning frequency is estimated from the whitened
// band profile of the loud frames. The embedded network then turns the
// network input into the chromagram.
class ChromagramExtractor
{
public:
    // Takes the embedded network first, read by the first engine of the
    // process (nnet::ModelError when it cannot be used), then raises
    // std::invalid_argument with the parameter's name as text for a sample
    // rate outside kMinFileSampleRate to kMaxFileSampleRate
    // of dsp/signal/AudioInputLimits.h ("fSampleRate": a rate from a damaged header,
    // 1 Hz, would make every input frame thousands of samples to analyse), a
    // length below 1 ("iFileSizeInFrames") or a channel count outside 1 to
    // kMaxNumOfChannels ("iNumOfChannels"); std::bad_alloc when the buffers
    // cannot be built. What is allocated does not depend on the rate or the
    // length: the length sizes the storage of the band energies, made with
    // the first block (a longer input still fits, a shorter one leaves room
    // unused).
    ChromagramExtractor(float sampleRate, int fileSizeInFrames, int numChannels);
    // The same with the network of modelText in place of the embedded one,
    // so that tests can see what the network is given.
    ChromagramExtractor(float sampleRate, int fileSizeInFrames, int numChannels, nnet::ModelText modelText);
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

    // The bands the tuning frequency moves every frame by before the network
    // sees it (computeTuningShift).
    int getTuningShift() const { return computeTuningShift(m_tuningFrequency); }
    // The network input as the network receives it: the stored rows moved
    // by the tuning shift, as a tensor of shape [rows, columns, 1]. Raises
    // std::bad_alloc.
    nnet::Tensor getShiftedNetworkInput() const;

    // The chromagram: two rows of kChromagramColumns values per network input
    // row, [treble C..B, bass C..B], each with its time in seconds, evenly
    // spread from the first frame's time to the last's; the values between
    // frames are interpolated; negative ones, and any that are not finite, are
    // stored as 0. The network runs once over all rows; later calls convert
    // its kept output again, until finish or setFeatures gives a new input.
    // Raises std::bad_alloc, and nnet::ModelError when the input does not
    // have the network's 180 columns.
    CFrameMatrix computeChromagram();

    static constexpr int kMaxBlockFrames = 16384;
    static constexpr int kFrameLength = 1024;
    static constexpr int kHop = 551;
    static constexpr float kAnalysisRate = 5512.0f;

    // The time in seconds of network input row (analysis frame) i.
    static float getFrameTime(int i) noexcept;
    // The times in seconds of a chromagram of numRows rows (two per frame):
    // evenly spread from the first frame's time to the last's. Imported
    // chromagrams get the same times.
    static void getChromagramRowTimes(float* times, int numRows) noexcept;
    // The network takes frames of this many bands and gives this many values
    // per frame: 12 bass pitch classes, then 12 treble ones.
    static constexpr int kNetworkBands = 180;
    static constexpr int kChromagramColumns = 24;

private:
    ChromagramExtractor(float sampleRate, int fileSizeInFrames, int numChannels,
                        std::shared_ptr<const nnet::Model> model);

    // Reads modelText; refuses (nnet::ModelError) a network that does not
    // take any number of frames of [kNetworkBands, 1] to [kChromagramColumns].
    static std::shared_ptr<const nnet::Model> loadModel(nnet::ModelText modelText);
    // The embedded network, the same for every file: read by the first
    // engine of the process (for the kernel of its level) and shared.
    static std::shared_ptr<const nnet::Model> embeddedModel();
    // Appends two rows per frame of the kept network output to matrix, the
    // treble values at trebleOffset and the bass values at bassOffset.
    void convertNetworkOutput(CFrameMatrix& matrix, int trebleOffset, int bassOffset) const;

    // The network's prediction over the network input moved by the tuning
    // shift; the input is as it was afterwards, also when it raises.
    nnet::Tensor predictShifted();

    void setUp();
    void analyseFrame(const float* frame);
    void buildInputTensor();

    ChromagramExtraction::FilterBank m_filterBank;
    float m_sampleRate;
    int m_numChannels;
    float m_silenceLevel;
    FloatArray m_mono;
    DestroyingPtr<CResampleBase, resampleDestroyInstance> m_resampler;
    FloatArray m_resampled;
    CBuffSrc m_blockSource;
    FloatArray m_frame;
    FftPtr m_fft;
    FloatArray m_spectrum;
    FloatArray m_profile;
    FloatArray m_whitened;
    SpectralWhitening m_whitening;
    float m_globalMax = -1.0f;
    float m_globalMin = -1.0f;
    // The band energies of every analysed frame, frame after frame. Room for
    // the frames of the stated length is reserved with the first block, so
    // that a file as long as stated is stored without a copy; finish turns
    // them into the network input in place.
    std::vector<float> m_energies;
    int m_expectedFrames = 0;
    int m_numFrames = 0;
    std::vector<float> m_networkInput;
    int m_numInputRows = 0;
    int m_numInputColumns = 0;
    int m_numBands = 0;
    TuningFrequencyEstimation m_tuningEstimation;
    float m_tuningFrequency = 0.0f;
    std::shared_ptr<const nnet::Model> m_model;
    // The prediction over the current network input; no shape until made.
    nnet::Tensor m_networkOutput;
};
