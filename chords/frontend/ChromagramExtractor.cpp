#include "chords/frontend/ChromagramExtractor.h"

#include "chords/frontend/CFrameMatrix.h"
#include "chords/model/EmbeddedModel.h"
#include "dsp/base/MathConstants.h"
#include "dsp/base/NumericHelpers.h"
#include "dsp/base/StatusCodes.h"
#include "dsp/fft/CorvfFFT_If.h"
#include "dsp/resample/ResampleBase.h"
#include "dsp/signal/AudioInputLimits.h"
#include "dsp/signal/MonoMix.h"
#include "dsp/vectorops/VectorOps.h"
#include "nnet/ModelError.h"
#include "nnet/WeightMatrix.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <new>
#include <stdexcept>
#include <utility>

namespace
{
constexpr int kResamplerOrder = 16;
constexpr int kPreroll = 512;
constexpr int kBinsPerSemitone = 3;
// Nearest floats to 0.9999999 and 1e-7: the normalised energies map onto
// [1e-7, 1], their log10 onto [-7, 0].
constexpr float kEnergyScale = 0.9999999f;
constexpr float kEnergyFloor = 1e-7f;

// The resampler's output room: a whole largest block at the lowest rate
// accepted, one input frame of carry and a margin for outputs held over from
// the call before. Fixed, so that the set-up costs the same at every rate.
constexpr int kResampledMargin = 256;
constexpr int kResampledCapacity = 2 * (ChromagramExtractor::kMaxBlockFrames + 1) + kResampledMargin;
static_assert(kMinFileSampleRate >= ChromagramExtractor::kAnalysisRate / 2.0,
              "a largest block at the lowest rate accepted outgrows the resampler's room");

// The most frames the storage of the band energies is reserved for, about
// three and a half hours; a stated length beyond it, which a damaged header
// may give, reserves this much and the storage grows if the input is longer.
constexpr double kMaxReservedFrames = 1 << 17;

// The frames a stated length of fileSizeInFrames input frames at sampleRate
// gives, at most kMaxReservedFrames: a frame every hop of the resampled
// input, and the one that finish pads. Computed in double, so that no rate
// overflows it.
int expectedFrames(float sampleRate, int fileSizeInFrames)
{
    const double resampled = static_cast<double>(fileSizeInFrames) *
                             static_cast<double>(ChromagramExtractor::kAnalysisRate) / static_cast<double>(sampleRate);
    return static_cast<int>(std::min(std::floor(resampled / ChromagramExtractor::kHop) + 2.0, kMaxReservedFrames));
}

// The time of the last of numRows chromagram rows, that of the last frame:
// (frames - 1) / frame rate. Half an even row count and one less are exact
// in float; an odd count falls between two frames.
float lastChromagramTime(int numRows)
{
    const float frameRate = ChromagramExtractor::kAnalysisRate / static_cast<float>(ChromagramExtractor::kHop);
    return (0.5f * static_cast<float>(numRows) - 1.0f) / frameRate;
}
} // namespace

ChromagramExtractor::ChromagramExtractor(float sampleRate, int fileSizeInFrames, int numChannels)
    : ChromagramExtractor(sampleRate, fileSizeInFrames, numChannels, embeddedModel())
{
}

ChromagramExtractor::ChromagramExtractor(float sampleRate, int fileSizeInFrames, int numChannels,
                                         nnet::ModelText modelText)
    : ChromagramExtractor(sampleRate, fileSizeInFrames, numChannels, loadModel(modelText))
{
}

ChromagramExtractor::ChromagramExtractor(float sampleRate, int fileSizeInFrames, int numChannels,
                                         std::shared_ptr<const nnet::Model> model)
    : m_sampleRate(sampleRate), m_numChannels(numChannels), m_silenceLevel(std::pow(2.0f, -15.0f)),
      m_model(std::move(model))
{
    // Written so that NaN fails the test.
    if (!(sampleRate >= kMinFileSampleRate && sampleRate <= kMaxFileSampleRate))
        throw std::invalid_argument("fSampleRate");
    if (fileSizeInFrames < 1)
        throw std::invalid_argument("iFileSizeInFrames");
    if (numChannels < 1 || numChannels > kMaxNumOfChannels)
        throw std::invalid_argument("iNumOfChannels");
    m_expectedFrames = expectedFrames(sampleRate, fileSizeInFrames);

    m_mono.allocate(kMaxBlockFrames);
    CResampleBase* resampler = nullptr;
    // The factories refuse only arguments these constants never are, so a
    // refusal means the object could not be built.
    const int status =
        resampleCreateInstance(&resampler, kResamplerOrder, kMaxBlockFrames, 1, CResampleBase::kFloatSamples, 1);
    if (status != kDspSuccess || resampler == nullptr)
        throw std::bad_alloc();
    m_resampler.reset(resampler);
    m_resampled.allocate(kResampledCapacity);
    m_frame.allocate(kFrameLength);
    // The first frame is centred on the first input sample.
    m_blockSource.init(1, kFrameLength, kPreroll, true);
    setUp();
    m_whitening.init(m_numBands, 0.5f, kBinsPerSemitone);
    m_tuningEstimation.init(m_filterBank.getLowestCentreFrequency(), kBinsPerSemitone, m_numBands);
}

ChromagramExtractor::~ChromagramExtractor() = default;

std::shared_ptr<const nnet::Model> ChromagramExtractor::loadModel(nnet::ModelText modelText)
{
    auto model = std::make_shared<const nnet::Model>(modelText);
    if (model->fixedFrames() != -1 || model->inputShape() != nnet::Shape{kNetworkBands, 1} ||
        model->outputShape() != nnet::Shape{kChromagramColumns})
        throw nnet::ModelError("the chord network must take any number of frames of [180, 1] to [24]");
    return model;
}

std::shared_ptr<const nnet::Model> ChromagramExtractor::embeddedModel()
{
    // One per kernel: the network's products take the kernel of the level
    // the vector-operation table settled on when it is read. A failed read
    // keeps nothing, so the next engine tries again.
    static std::mutex mutex;
    static std::shared_ptr<const nnet::Model> models[2];
    const auto kernel = static_cast<std::size_t>(nnet::WeightMatrix::fastestKernel());
    const std::lock_guard<std::mutex> lock(mutex);
    if (!models[kernel])
        models[kernel] = loadModel(embeddedModelText());
    return models[kernel];
}

void ChromagramExtractor::setUp()
{
    m_spectrum.allocate(kFrameLength);
    m_filterBank.init({.fftSize = kFrameLength,
                       .sampleRate = kAnalysisRate,
                       .binsPerOctave = 36.0f,
                       .lowestFrequency = 65.0f,
                       .highestFrequency = 2100.0f,
                       .referenceFrequency = 440.0f,
                       .removeDuplicates = false});
    if (createTableFft(m_fft, kFrameLength, 1, CorvfFFT_If::kWindowHann) != kDspSuccess || m_fft == nullptr)
        throw std::bad_alloc();
    m_numBands = m_filterBank.getNumOfBands();
    m_profile.allocate(m_numBands);
    m_whitened.allocate(m_numBands);
}

bool ChromagramExtractor::processAudio(const float* const* channelData, int frames)
{
    if (channelData == nullptr || frames < 0 || frames > kMaxBlockFrames)
        return false;
    if (!hasAllChannels(channelData, m_numChannels))
        return false;
    if (frames == 0)
        return true;
    if (m_energies.capacity() == 0)
        m_energies.reserve(static_cast<std::size_t>(m_expectedFrames) * static_cast<std::size_t>(m_numBands));

    float* mono = m_mono.data;
    mixToMono(mono, channelData, m_numChannels, 0, frames);

    // The resampler continues its stream however the input is cut, so the
    // pieces give the samples one call would.
    float* resampled = m_resampled.data;
    float* frame = m_frame.data;
    const int produced = resampleProcess(m_resampler.get(), mono, resampled, m_sampleRate, kAnalysisRate, 1, frames);
    m_blockSource.write(&resampled, produced);
    while (m_blockSource.read(&frame, kFrameLength))
    {
        analyseFrame(frame);
        m_blockSource.advance(kHop);
    }
    // The resampler's buffer is reused by the next block.
    m_blockSource.flushPending();
    return true;
}

void ChromagramExtractor::analyseFrame(const float* frame)
{
    // Room for the frame's row is made first, so that a failed allocation
    // leaves the extremes and the profile as they were. Input beyond the
    // stated length doubles the room.
    const auto bands = static_cast<std::size_t>(m_numBands);
    if (m_energies.capacity() - m_energies.size() < bands)
        m_energies.reserve(std::max(m_energies.size() + bands, 2 * m_energies.capacity()));
    ++m_numFrames;

    float* spectrum = m_spectrum.data;
    m_fft->forward(spectrum, frame);
    vectorOps.computeMagnitude(spectrum, spectrum, kFrameLength / 2);
    m_filterBank.process(spectrum);
    const FloatArray& energies = m_filterBank.getEnergies();

    float level;
    vectorOps.computeRms(frame, &level, kFrameLength);
    // Energies are never negative, so their sum is finite exactly when every
    // one of them is. A frame with anything else counts as silent and keeps
    // out of the file's extremes, which must stay finite.
    const float sum = energies.getSum();
    const bool finite = std::isfinite(level) && std::isfinite(sum);
    if (finite)
    {
        float frameMax;
        float frameMin;
        int index;
        vectorOps.findMax(energies.data, &frameMax, &index, m_numBands);
        findMinimum(energies.data, m_numBands, frameMin, index);
        if (frameMax > m_globalMax)
            m_globalMax = frameMax;
        if (m_globalMin > frameMin || m_globalMin < 0.0f)
            m_globalMin = frameMin;
    }

    if (!finite || !(level > m_silenceLevel))
    {
        // A silent frame has zero energies: it normalises to the floor.
        m_globalMin = 0.0f;
        m_energies.insert(m_energies.end(), bands, 0.0f);
        return;
    }
    m_energies.insert(m_energies.end(), energies.data, energies.data + bands);
    if (sum > 0.0f)
    {
        m_whitening.process(m_whitened, energies);
        vectorOps.add(m_profile.data, m_whitened.data, m_numBands);
    }
}

void ChromagramExtractor::finish()
{
    // Fewer than a frame's worth of samples is held, all of them within the
    // next frame, so one zero-padded frame ends the analysis.
    float* frame = m_frame.data;
    const int held = m_blockSource.readAll(&frame);
    std::fill(frame + held, frame + kFrameLength, 0.0f);
    analyseFrame(frame);

    // The profile is tapered towards both ends, where the band range cuts
    // through the middle of an octave, so that its cut edges do not pull the
    // phase of the estimate.
    FloatArray weighted;
    weighted.allocate(m_numBands);
    vectorOps.multiplyConstant(m_profile.data, 1.0f / static_cast<float>(m_numBands), m_numBands);
    for (int j = 0; j < m_numBands; ++j)
    {
        const float w =
            0.5f * (1.0f - std::cos(kTwoPi * static_cast<float>(j + 1) / static_cast<float>(m_numBands + 1)));
        weighted[j] = m_profile[j] * w;
    }
    // A frequency set before the input was finished takes precedence; 0 is
    // never accepted by the setter, so it means none was set.
    if (m_tuningFrequency == 0.0f)
        m_tuningFrequency = m_tuningEstimation.estimate(weighted);

    buildInputTensor();
}

void ChromagramExtractor::buildInputTensor()
{
    // Nothing reads the band energies afterwards: they become the network
    // input in place, so that the file's energies and its input are never
    // held side by side.
    const bool flat = m_globalMax == m_globalMin;
    const float range = m_globalMax - m_globalMin;
    for (float& value : m_energies)
        value =
            flat ? std::log10(kEnergyFloor) : std::log10((value - m_globalMin) / range * kEnergyScale + kEnergyFloor);
    m_networkInput = std::exchange(m_energies, {});
    m_numInputRows = m_numFrames;
    m_numInputColumns = m_numBands;
    m_networkOutput = {};
}

bool ChromagramExtractor::setTuningFrequency(float frequency)
{
    if (!isAcceptedTuningFrequency(frequency))
        return false;
    m_tuningFrequency = frequency;
    return true;
}

float ChromagramExtractor::getFrameTime(int i) noexcept
{
    return static_cast<float>(i) * static_cast<float>(kHop) / kAnalysisRate;
}

void ChromagramExtractor::getChromagramRowTimes(float* times, int numRows) noexcept
{
    linspace(times, numRows, 0.0f, lastChromagramTime(numRows), true);
}

bool ChromagramExtractor::getFeatures(CFrameMatrix& matrix) const
{
    if (matrix.getCapacity() != m_numInputRows || matrix.getNumRows() != 0 ||
        matrix.getNumColumns() != m_numInputColumns)
        return false;
    for (int i = 0; i < m_numInputRows; ++i)
    {
        const float* row = m_networkInput.data() + static_cast<std::ptrdiff_t>(i) * m_numInputColumns;
        matrix.appendRow(row, getFrameTime(i));
    }
    return true;
}

void ChromagramExtractor::setFeatures(const CFrameMatrix& matrix)
{
    const int rows = matrix.getNumRows();
    const int columns = matrix.getNumColumns();
    std::vector<float> input(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns));
    for (int i = 0; i < rows; ++i)
        std::copy_n(matrix.getRow(i), columns, input.data() + static_cast<std::ptrdiff_t>(i) * columns);
    m_networkInput.swap(input);
    m_numInputRows = rows;
    m_numInputColumns = columns;
    m_networkOutput = {};
}

nnet::Tensor ChromagramExtractor::getShiftedNetworkInput() const
{
    // The stored input stays unshifted, so that exported features carry the
    // tuning compensation only once.
    nnet::Tensor input{{m_numInputRows, m_numInputColumns, 1}, m_networkInput};
    applyTuningShift(input.values.data(), m_numInputRows, m_numInputColumns, getTuningShift());
    return input;
}

nnet::Tensor ChromagramExtractor::predictShifted()
{
    // The stored input is moved by the tuning shift in place rather than
    // copied: the copy would be held beside it, an hour's input being 26 MB,
    // through the whole prediction. The bands the shift pushes out are kept
    // aside and put back afterwards, so the input ends as it was.
    const int rows = m_numInputRows;
    const int columns = m_numInputColumns;
    const int shift = getTuningShift();
    const int n = std::min(std::abs(shift), columns);
    const int pushedOut = shift > 0 ? 0 : columns - n;
    std::vector<float> edges(static_cast<std::size_t>(rows) * static_cast<std::size_t>(n));
    for (int i = 0; i < rows; ++i)
        std::copy_n(m_networkInput.data() + static_cast<std::ptrdiff_t>(i) * columns + pushedOut, n,
                    edges.data() + static_cast<std::ptrdiff_t>(i) * n);

    nnet::Tensor input{{rows, columns, 1}, std::move(m_networkInput)};
    applyTuningShift(input.values.data(), rows, columns, shift);
    const auto restore = [&] {
        applyTuningShift(input.values.data(), rows, columns, -shift);
        for (int i = 0; i < rows; ++i)
            std::copy_n(edges.data() + static_cast<std::ptrdiff_t>(i) * n, n,
                        input.values.data() + static_cast<std::ptrdiff_t>(i) * columns + pushedOut);
        m_networkInput = std::move(input.values);
    };
    try
    {
        nnet::Tensor output = m_model->predict(input);
        restore();
        return output;
    }
    catch (...)
    {
        restore();
        throw;
    }
}

CFrameMatrix ChromagramExtractor::computeChromagram()
{
    // One prediction over the whole file, so that the recurrent layers see
    // all of it. The chromagram's room is made after it, so that it is not
    // held through the prediction, when the most is held.
    if (m_networkOutput.shape.empty())
        m_networkOutput = predictShifted();
    const int rows = getNumOfChromagramRows();
    CFrameMatrix chromagram;
    // The matrix keeps a free row behind its last: one more than the rows,
    // so that the last append does not grow it.
    chromagram.resize(rows + 1, rows, kChromagramColumns);
    convertNetworkOutput(chromagram, 0, kChromagramColumns / 2);
    return chromagram;
}

void ChromagramExtractor::convertNetworkOutput(CFrameMatrix& matrix, int trebleOffset, int bassOffset) const
{
    constexpr int kPitchClasses = kChromagramColumns / 2;
    const int frames = static_cast<int>(m_networkOutput.shape[0]);
    const int rows = 2 * frames;
    const float* const output = m_networkOutput.values.data();

    // The rows spread evenly from the first frame's time to the last's.
    std::vector<float> rowTimes(static_cast<std::size_t>(rows));
    std::vector<float> frameTimes(static_cast<std::size_t>(frames));
    getChromagramRowTimes(rowTimes.data(), rows);
    linspace(frameTimes.data(), frames, 0.0f, lastChromagramTime(rows), true);

    float values[kChromagramColumns];
    float row[kChromagramColumns];
    int k = 0;
    for (int i = 0; i < rows; ++i)
    {
        const float t = rowTimes[i];
        if (frames == 1)
        {
            // Nothing to interpolate between: both rows are the one frame.
            std::copy_n(output, kChromagramColumns, values);
        }
        else
        {
            // The frame interval holding t; the last one beyond the last
            // frame's time. Row times only grow, so the search goes on from
            // the previous row's interval.
            if (t >= frameTimes[frames - 2])
                k = frames - 2;
            else
                while (t > frameTimes[k + 1])
                    ++k;
            const float r0 = frameTimes[k];
            const float r1 = frameTimes[k + 1];
            const float* const s0 = output + static_cast<std::ptrdiff_t>(k) * kChromagramColumns;
            const float* const s1 = s0 + kChromagramColumns;
            // Linear inside the frame times, the end values outside them.
            for (int c = 0; c < kChromagramColumns; ++c)
            {
                const float b = t < r0 ? s0[c] : s1[c];
                const float w = t > r1 ? b : s0[c];
                values[c] = (b - w) / (r1 - r0) * (t - r0) + w;
            }
        }
        // Negative values become 0, and so does anything not finite: the
        // network may answer NaN for extreme imported input, and the
        // interpolation overflows between frames of opposite huge values.
        // Either would reach the decoder's confidences as NaN.
        for (float& v : values)
            v = std::isfinite(v) ? std::max(v, 0.0f) : 0.0f;
        std::copy_n(values + kPitchClasses, kPitchClasses, row + trebleOffset);
        std::copy_n(values, kPitchClasses, row + bassOffset);
        matrix.appendRow(row, t);
    }
}
