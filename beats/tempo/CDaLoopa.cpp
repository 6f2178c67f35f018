/*
 * Estimates a tempo from a block of audio through the rhythm of up to three frequency bands.
 * createInstance checks the sizes and allocates everything, so analyse can run repeatedly on
 * blocks of the same length. Each run turns the frames into one onset function per band, lets each
 * COnset rate its own periodicity, and keeps the tempo of the band with the highest salience. That
 * tempo stays unfolded until getTempo is called.
 */
#include "beats/tempo/CDaLoopa.h"

#include "beats/base/StatusCodes.h"
#include "beats/tempo/COnset.h"
#include "dsp/base/MathConstants.h"
#include "dsp/fft/CorvfFFT_If.h"
#include "dsp/vectorops/VectorOps.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace
{
constexpr int kMaxFrames = 1 << 27;
// Smaller magnitudes count as silence, which keeps denormals out of the
// onset sums.
constexpr float kMagnitudeFloor = 1e-37f;
constexpr float kSlowestTempo = 50.0f;
constexpr float kFastestTempo = 180.0f;

// Frequency bands in Hz: the kick drum, the voice and snare body, the
// cymbals; each band needs the Nyquist frequency to reach its top.
constexpr float kBandLow[CDaLoopa::kMaxBands] = {0.0f, 800.0f, 4000.0f};
constexpr float kBandHigh[CDaLoopa::kMaxBands] = {200.0f, 2200.0f, 15000.0f};

int roundToBin(float x)
{
    return static_cast<int>(x + 0.5f);
}

// The first and last bin of band b.
void getBandBins(int b, float binWidth, int& first, int& last)
{
    // The range starts one bin early because COnset reads its outermost bins only as neighbours.
    // With bins of 21.53 Hz, 800 Hz rounds to bin 37, so band 1 covers bins 36 to 102.
    first = b == 0 ? 0 : std::max(roundToBin(kBandLow[b] / binWidth) - 1, 0);
    last = roundToBin(kBandHigh[b] / binWidth);
}
} // namespace

CDaLoopa::CDaLoopa(int iNumOfBands, int iFftSize, int iHopSize, int iNumOfFrames, int iSampleRate)
    : m_numOfBands(iNumOfBands), m_fftSize(iFftSize), m_hopSize(iHopSize), m_numOfFrames(iNumOfFrames),
      m_binWidth(static_cast<float>(iSampleRate) / static_cast<float>(iFftSize)), m_sampleRate(iSampleRate)
{
    const float nyquist = static_cast<float>(iSampleRate) / 2.0f;
    // The band tops ascend, so dropping from the end is enough: at 16000 Hz the Nyquist frequency
    // of 8000 leaves two of three bands.
    while (m_numOfBands > 0 && nyquist < kBandHigh[m_numOfBands - 1])
        --m_numOfBands;
}

int CDaLoopa::createInstance(CDaLoopa*& p, int iNumOfBands, int iFftSize, int iHopSize, int iNumOfSamples,
                             int iSampleRate)
{
    p = nullptr;
    if (iNumOfBands < 0 || iNumOfBands > kMaxBands || iFftSize < 4 || (iFftSize & (iFftSize - 1)) != 0 || iHopSize < 1)
        return kBeatInvalidArgument;
    // In 64 bits the subtraction cannot overflow. 10240 samples with F = 2048 and a hop of 512
    // give 16 frames, the last ending at sample 9728, inside the block.
    const std::int64_t frames = (std::int64_t{iNumOfSamples} - iFftSize) / iHopSize;
    if (frames < 1 || frames > kMaxFrames)
        return kBeatInvalidArgument;

    std::unique_ptr<CDaLoopa> loopa(
        new CDaLoopa(iNumOfBands, iFftSize, iHopSize, static_cast<int>(frames), iSampleRate));
    // The FFT has to exist before allocate, which hands it the window.
    if (createTableFft(loopa->m_fft, iFftSize, 1, CorvfFFT_If::kWindowUser) != kDspSuccess || loopa->m_fft == nullptr)
        return kBeatInvalidArgument;
    loopa->allocate();
    p = loopa.release();
    return kBeatSuccess;
}

void CDaLoopa::allocate()
{
    // A periodic Blackman window.
    m_window.allocate(m_fftSize);
    const float n = static_cast<float>(m_fftSize);
    for (int j = 0; j < m_fftSize; ++j)
    {
        const float x = static_cast<float>(j);
        m_window[j] = 0.42f - 0.5f * std::cos(2.0f * kPi * x / n) + 0.08f * std::cos(4.0f * kPi * x / n);
    }
    m_fft->setWindow(m_window.data);
    m_frame.allocate(m_fftSize);

    for (int b = 0; b < m_numOfBands; ++b)
    {
        int first = 0;
        int last = 0;
        getBandBins(b, m_binWidth, first, last);
        COnset* band = nullptr;
        // The status needs no check: last is never below first and the frame count already meets
        // the same limit, so only memory can fail, and that raises.
        COnset::createInstance(band, first, last - first + 1, m_numOfFrames);
        m_bands[b].reset(band);
        m_onsetFunctions[b].allocate(m_numOfFrames);
    }
}

// Defined here, where COnset is a complete type, as the unique_ptr members need for deletion.
CDaLoopa::~CDaLoopa() = default;

int CDaLoopa::analyse(const float* pfAudio)
{
    m_tempo = 0.0f;
    if (pfAudio == nullptr || m_numOfBands == 0)
        return -1;
    computeOnsetFunctions(pfAudio);
    int best = 0;
    for (int b = 0; b < m_numOfBands; ++b)
    {
        m_salience[b] = m_bands[b]->computePeriodicity(m_onsetFunctions[b].data);
        // On equal salience the higher band wins.
        if (m_salience[b] >= m_salience[best])
            best = b;
    }

    COnset& band = *m_bands[best];
    // computePeriodicity sets the period anew on each run, so the hop is multiplied in once.
    // Without a peak the period is negative and getPeriod answers -1; the tempo then turns
    // negative and getTempo makes it 0.
    band.convertToSamples(m_hopSize);
    const int period = band.getPeriod();
    // The period reads as twice its tempo, doubled again per band up;
    // getTempo folds the octave away.
    m_tempo = static_cast<float>(1 << best) * 120.0f * static_cast<float>(m_sampleRate) / static_cast<float>(period);
    return period;
}

void CDaLoopa::computeOnsetFunctions(const float* pfAudio)
{
    const int half = m_fftSize / 2;
    float* frame = m_frame.data;
    // Clears the spectra of an earlier run, which the first frames would otherwise be compared
    // with.
    for (int b = 0; b < m_numOfBands; ++b)
        m_bands[b]->reset();
    for (int i = 0; i < m_numOfFrames; ++i)
    {
        std::copy_n(pfAudio + static_cast<std::ptrdiff_t>(i) * m_hopSize, m_fftSize, frame);
        m_fft->forward(frame, frame);
        vectorOps.computeMagnitude(frame, frame, half);
        // A band reaching up to the Nyquist frequency also reads bin half, which must hold 0 and
        // not a remnant of the transform.
        vectorOps.setZero(frame + half, half);
        vectorOps.replaceBelow(frame, kMagnitudeFloor, 0.0f, half);
        if (i == 0)
            continue;
        // Frame 0 is not handed over, so frame i lands in entry i - 1; the first two entries are 0
        // because computeOnset needs more history.
        for (int b = 0; b < m_numOfBands; ++b)
            m_onsetFunctions[b][i - 1] = m_bands[b]->computeOnset(frame, i);
    }
}

float CDaLoopa::getTempo()
{
    // Folding a value already in range changes nothing, so repeated calls agree.
    m_tempo = foldTempo(m_tempo);
    return m_tempo;
}

float CDaLoopa::foldTempo(float fTempo)
{
    // Zero would double forever and infinity would halve forever; the negated test catches NaN as
    // well.
    if (!(fTempo > 0.0f) || std::isinf(fTempo))
        return 0.0f;
    // Halving a value above 180 leaves more than 90, so the second loop never undoes the first:
    // 400 becomes 200, then 100.
    while (fTempo > kFastestTempo)
        fTempo *= 0.5f;
    while (fTempo < kSlowestTempo)
        fTempo *= 2.0f;
    return fTempo;
}
