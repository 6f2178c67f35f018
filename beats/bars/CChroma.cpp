#include "beats/bars/CChroma.h"

#include "beats/bars/SegmentFeatureSizes.h"
#include "beats/trackers/StatusCodes.h"
#include "dsp/base/MathConstants.h"
#include "dsp/buffers/CRingBuffer.h"
#include "dsp/fft/CorvfFFT_If.h"
#include "dsp/signal/MonoMix.h"
#include "dsp/vectorops/VectorOps.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

namespace
{

constexpr int kWorkSize = 32768;
constexpr int kRegionStarts[] = {0, 28, 60, 100, 158, 254, 440, 800};

constexpr int kLowestOctave = 3; // C3, about 130.8 Hz
constexpr int kHighestOctave = 8; // up to B8, about 7902 Hz

// A peak must stand out from its neighbours, and they from theirs, by this
// much in magnitude.
constexpr float kPeakMargin = 0.001f;

// Maps a phase into (-pi, pi]; a phase already there stays as it is.
float princarg(float phase)
{
    if (phase > -kPi && phase <= kPi)
        return phase;
    float wrapped = std::fmod(phase + kPi, kTwoPi);
    if (wrapped <= 0.0f)
        wrapped += kTwoPi;
    return wrapped - kPi;
}

// The phase of bin j of a packed spectrum, as the table's computePhase over
// the whole spectrum reports it: pi for bin 0, whatever it holds.
float phaseOfBin(const float* packed, int j)
{
    // Pair 0 goes along, as the operation treats it apart.
    float pairs[4] = {packed[0], packed[1], packed[2 * j], packed[2 * j + 1]};
    float phases[2];
    vectorOps.computePhase(phases, pairs, j == 0 ? 1 : 2);
    return phases[j == 0 ? 0 : 1];
}
} // namespace

CChroma::CChroma(int iSampleRate, int iNumOfChannels)
    : m_sampleRate(iSampleRate),
      m_numOfChannels(iNumOfChannels),
      m_fftSize(getChromaFftSize(iSampleRate)),
      m_hopSize(getChromaHopSize(iSampleRate))
{
    const int half = m_fftSize / 2;
    for (int r = 0; r < kNumOfRegions; ++r)
        m_regionStart[r] = std::min(kRegionStarts[r], half);
    m_regionStart[kNumOfRegions] = half;
}

int CChroma::createInstance(CChroma*& p, int iSampleRate, int iNumOfChannels)
{
    p = nullptr;
    if (iSampleRate < kBeatMinSampleRate)
        return kBeatSampleRateTooLow;
    if (iNumOfChannels <= 0)
        return kBeatInvalidChannelCount;

    std::unique_ptr<CChroma> chroma(new CChroma(iSampleRate, iNumOfChannels));
    chroma->allocate();
    if (createTableFft(chroma->m_fft, chroma->m_fftSize, 1, CorvfFFT_If::kWindowHann) != kDspSuccess)
        return kBeatOutOfMemory;
    chroma->reset();
    p = chroma.release();
    return kBeatSuccess;
}

void CChroma::allocate()
{
    m_work.allocate(std::max(kWorkSize, m_fftSize));
    m_magnitude.allocate(m_fftSize);
    m_accumulated.allocate(m_fftSize);
    m_spectrum.allocate(m_fftSize);
    m_previousSpectrum.allocate(m_fftSize);
    m_phases.allocate(m_fftSize / 2);
    m_phaseFrames.allocate(m_fftSize / 2);
    CRingBuffer* ring = nullptr;
    CRingBuffer::createInstance(&ring, getChromaRingSize(m_fftSize));
    m_ring.reset(ring);
}

CChroma::~CChroma() = default;

// Only the sums start again: the ring is read no further than it was filled
// since, the work array is written before it is read, and the first frame
// after a reset makes no phase test, so none of them needs clearing.
int CChroma::reset()
{
    m_numOfFrames = 0;
    vectorOps.setZero(m_accumulated.data, m_fftSize / 2);
    m_ring->readIndex = 0;
    m_ring->writeIndex = 0;
    return kBeatSuccess;
}

int CChroma::process(float** ppfInput, int iNumOfFrames)
{
    if (!hasAllChannels(ppfInput, m_numOfChannels) || iNumOfFrames < 0)
        return kBeatInvalidArgument;

    // The mix goes through the work array and the ring in pieces that fit
    // both; analysing after each piece leaves fewer than N samples in the
    // ring, so the next piece always finds room.
    int done = 0;
    while (done < iNumOfFrames)
    {
        const int freeSpace = m_ring->mask - m_ring->getFill();
        const int count = std::min({iNumOfFrames - done, freeSpace, m_work.size});
        mixToMono(m_work.data, ppfInput, m_numOfChannels, done, count);
        m_ring->push(m_work.data, count);
        analyseFullFrames();
        done += count;
    }
    return kBeatSuccess;
}

int CChroma::getChroma(float* pfChroma)
{
    if (pfChroma == nullptr)
        return kBeatInvalidArgument;
    if (m_numOfFrames == 0)
    {
        std::fill_n(pfChroma, kNumOfClasses, 0.0f);
        return kBeatSuccess;
    }
    analyseFullFrames();
    analyseFrame(m_ring->getFill());
    computeChroma(pfChroma);
    return reset();
}

void CChroma::analyseFullFrames()
{
    while (m_ring->getFill() >= m_fftSize)
        analyseFrame(m_fftSize);
}

// Frames start a hop apart: after reading a frame the read index steps back
// over all of it but the hop.
void CChroma::analyseFrame(int iNumOfSamples)
{
    if (iNumOfSamples <= 0)
        return;
    const int half = m_fftSize / 2;
    // The frame is transformed where it lies; only a short last frame has
    // a rest to pad with zeros.
    float* frame = m_spectrum.data;
    m_ring->peek(frame, iNumOfSamples);
    if (iNumOfSamples < m_fftSize)
        vectorOps.setZero(frame + iNumOfSamples, m_fftSize - iNumOfSamples);
    m_fft->forward(frame, frame);
    vectorOps.computeMagnitude(m_magnitude.data, frame, half);

    accumulatePeaks();

    std::swap(m_spectrum, m_previousSpectrum);
    m_ring->readIndex = (m_ring->readIndex + iNumOfSamples - (m_fftSize - m_hopSize)) & m_ring->mask;
    ++m_numOfFrames;
}

// A bin counts with its magnitude when it reaches the floor, it is a clear
// local peak and its phase advance since the last frame matches its
// frequency (from the second frame on); otherwise it counts 0. The phase,
// the dearest of the tests, is taken last and only for the bins that pass
// the others, and a bin's phase taken in the last frame is not taken again.
void CChroma::accumulatePeaks()
{
    const int half = m_fftSize / 2;
    const float* mag = m_magnitude.data;
    float* accumulated = m_accumulated.data;

    // The floor is the larger of the mean of all bins and the mean of the
    // current region, which is taken over the first region whole and over
    // the later ones from their start to two bins before their end, switching
    // one bin before each region starts.
    float globalMean = 0.0f;
    vectorOps.computeMean(mag, &globalMean, half);
    float regionMean = 0.0f;
    vectorOps.computeMean(mag, &regionMean, m_regionStart[1]);
    float floor = std::max(globalMean, regionMean);
    int region = 0;

    const bool checkPhase = m_numOfFrames > 0;
    const int frame = ++m_frameNumber;

    for (int j = 0; j < half; ++j)
    {
        if (region + 1 < kNumOfRegions && j == m_regionStart[region + 1] - 1)
        {
            ++region;
            const int first = m_regionStart[region];
            const int count = m_regionStart[region + 1] - 1 - first;
            if (count > 0)
            {
                vectorOps.computeMean(mag + first, &regionMean, count);
                floor = std::max(globalMean, regionMean);
            }
        }

        const float d = mag[j];
        if (d < floor || !(d > 0.0f))
            continue;
        if (j >= 2 && j <= half - 3)
        {
            const bool isPeak = d - mag[j - 1] >= kPeakMargin && d - mag[j + 1] >= kPeakMargin &&
                                mag[j - 1] - mag[j - 2] >= kPeakMargin && mag[j + 1] - mag[j + 2] >= kPeakMargin;
            if (!isPeak)
                continue;
        }
        if (checkPhase)
        {
            const float phase = phaseOfBin(m_spectrum.data, j);
            const float previous = m_phaseFrames[j] == frame - 1 ? m_phases[j] : phaseOfBin(m_previousSpectrum.data, j);
            m_phases[j] = phase;
            m_phaseFrames[j] = frame;
            if (!isPhaseConsistent(phase, previous, j, m_sampleRate, m_fftSize, m_hopSize))
                continue;
        }
        accumulated[j] += d;
    }
}

// Every product and quotient in the order of its formula, in single
// precision: a bin near the edge of the tolerance passes or fails on the last
// bit.
bool CChroma::isPhaseConsistent(float fPhase, float fPreviousPhase, int iBin, int iSampleRate, int iFftSize,
                                int iHopSize)
{
    const auto bin = static_cast<float>(iBin);
    const auto hop = static_cast<float>(iHopSize);
    const auto rate = static_cast<float>(iSampleRate);
    const auto halfRate = static_cast<float>(iSampleRate / 2);
    const auto spacings = static_cast<float>(iFftSize / 2 - 1);
    const float expected = kTwoPi * hop * bin / static_cast<float>(iFftSize);
    const float frequency = (princarg(fPhase - fPreviousPhase - expected) + expected) * rate / (kTwoPi * hop);
    const float tolerance = halfRate * 0.5f / spacings;
    return std::fabs(frequency - bin * halfRate / spacings) <= tolerance;
}

// Sums the squared mean magnitudes over a quarter tone either side of each
// class's frequency in octaves 3 to 8. The bin limits are one bin low, so
// that neighbouring classes share a bin; the vector only feeds a change
// measure.
void CChroma::computeChroma(float* pfChroma)
{
    const int half = m_fftSize / 2;
    float* power = m_magnitude.data;
    const float frames = static_cast<float>(m_numOfFrames);
    for (int j = 0; j < half; ++j)
    {
        const float mean = m_accumulated[j] / frames;
        power[j] = mean * mean;
    }

    const double c0 = 440.0 * std::pow(2.0, -4.75);
    const double n = m_fftSize;
    const double rate = m_sampleRate;
    const double quarterToneUp = std::pow(2.0, 1.0 / 24.0);
    const double quarterToneDown = std::pow(2.0, -1.0 / 24.0);
    float largest = 0.0f;
    for (int c = 0; c < kNumOfClasses; ++c)
    {
        float sum = 0.0f;
        for (int octave = kLowestOctave; octave <= kHighestOctave; ++octave)
        {
            const double f = c0 * std::pow(2.0, (1200.0 * octave + 100.0 * c) / 1200.0);
            const int upper = static_cast<int>(std::min<double>(half, quarterToneUp * f * n / rate + 0.5)) - 1;
            const int lower = static_cast<int>(std::min<double>(half, quarterToneDown * f * n / rate + 0.5)) - 1;
            for (int j = lower; j <= upper; ++j)
                sum += power[j];
        }
        pfChroma[c] = std::sqrt(sum);
        largest = std::max(largest, pfChroma[c]);
    }
    if (largest > 0.0f)
    {
        for (int c = 0; c < kNumOfClasses; ++c)
            pfChroma[c] /= largest;
    }
}
