#include "beats/bars/CChroma.h"

#include "beats/bars/SegmentFeatureSizes.h"
#include "beats/base/StatusCodes.h"
#include "dsp/base/MathConstants.h"
#include "dsp/buffers/CRingBuffer.h"
#include "dsp/fft/CorvfFFT_If.h"
#include "dsp/signal/MonoMix.h"
#include "dsp/vectorops/VectorOps.h"

#include <emmintrin.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <new>

namespace
{

constexpr int kWorkSize = 32768;
constexpr int kRegionStarts[] = {0, 28, 60, 100, 158, 254, 440, 800};

constexpr int kLowestOctave = 3;  // C3, about 130.8 Hz
constexpr int kHighestOctave = 8; // up to B8, about 7902 Hz

// A peak must stand out from its neighbours, and they from theirs, by this
// much in magnitude.
constexpr float kPeakMargin = 0.001f;

// Below this magnitude remainderOfTwoPi is exact in double arithmetic.
constexpr float kExactRemainderBound = 1048576.0f; // 2^20

// fmod(x, 2 pi), exactly, without the library's loop over the quotient's
// bits. For |x| below 2^20 the quotient n of x by the single-precision 2 pi
// has at most 18 bits: x / y in double never rounds onto an integer it lies
// below (it lies at least 2^-24 below one), n y is exact, and x - n y is
// exact as both are multiples of the smaller one's last bit and the result
// is smaller than y. Its sign is x's, as fmod's, a zero's too. Larger, infinite
// and NaN values take the library's fmod.
float remainderOfTwoPi(float x)
{
    if (!(std::fabs(x) < kExactRemainderBound))
        return std::fmod(x, kTwoPi);
    const double y = kTwoPi;
    const double n = std::trunc(static_cast<double>(x) / y);
    return std::copysign(static_cast<float>(static_cast<double>(x) - n * y), x);
}

// Maps a phase into (-pi, pi]; a phase already there stays as it is.
float princarg(float phase)
{
    if (phase > -kPi && phase <= kPi)
        return phase;
    float wrapped = remainderOfTwoPi(phase + kPi);
    if (wrapped <= 0.0f)
        wrapped += kTwoPi;
    return wrapped - kPi;
}

// Appends to candidates the bins of [first, end) that reach floor (a zero or
// NaN magnitude never does) and, from bin 2 to bin half - 3, stand out from
// both neighbours, and they from theirs, by the peak margin. The inner bins
// go four at a time through the same single-precision differences and
// comparisons; answers the new count.
int appendCandidates(const float* mag, int half, int first, int end, float floor, int* candidates, int count)
{
    const auto passes = [&](int j) {
        if (mag[j] < floor || !(mag[j] > 0.0f))
            return false;
        return j < 2 || j > half - 3 ||
               (mag[j] - mag[j - 1] >= kPeakMargin && mag[j] - mag[j + 1] >= kPeakMargin &&
                mag[j - 1] - mag[j - 2] >= kPeakMargin && mag[j + 1] - mag[j + 2] >= kPeakMargin);
    };
    int j = first;
    for (; j < std::min(end, 2); ++j)
    {
        if (passes(j))
            candidates[count++] = j;
    }
    const int innerEnd = std::min(end, half - 2);
    const __m128 floors = _mm_set1_ps(floor);
    const __m128 margin = _mm_set1_ps(kPeakMargin);
    for (; innerEnd - j >= 4; j += 4)
    {
        const __m128 d = _mm_loadu_ps(mag + j);
        const __m128 below = _mm_loadu_ps(mag + j - 1);
        const __m128 above = _mm_loadu_ps(mag + j + 1);
        __m128 pass = _mm_and_ps(_mm_cmpnlt_ps(d, floors), _mm_cmpgt_ps(d, _mm_setzero_ps()));
        pass = _mm_and_ps(pass, _mm_cmpge_ps(_mm_sub_ps(d, below), margin));
        pass = _mm_and_ps(pass, _mm_cmpge_ps(_mm_sub_ps(d, above), margin));
        pass = _mm_and_ps(pass, _mm_cmpge_ps(_mm_sub_ps(below, _mm_loadu_ps(mag + j - 2)), margin));
        pass = _mm_and_ps(pass, _mm_cmpge_ps(_mm_sub_ps(above, _mm_loadu_ps(mag + j + 2)), margin));
        for (auto bits = static_cast<unsigned>(_mm_movemask_ps(pass)); bits != 0; bits &= bits - 1)
            candidates[count++] = j + std::countr_zero(bits);
    }
    for (; j < end; ++j)
    {
        if (passes(j))
            candidates[count++] = j;
    }
    return count;
}
} // namespace

CChroma::CChroma(int iSampleRate, int iNumOfChannels)
    : m_sampleRate(iSampleRate), m_numOfChannels(iNumOfChannels), m_fftSize(getChromaFftSize(iSampleRate)),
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
    const bool checkPhase = m_numOfFrames > 0;
    const int frame = ++m_frameNumber;
    const float* mag = m_magnitude.data;
    float* accumulated = m_accumulated.data;
    FloorWalk walk = startFloorWalk();
    while (walk.bin < half)
    {
        const int count = findCandidates(walk, std::min(half, walk.bin + kPhaseBatch));
        if (checkPhase)
            takePhases(m_candidates, count, frame);
        for (int k = 0; k < count; ++k)
        {
            const int j = m_candidates[k];
            if (checkPhase &&
                !isPhaseConsistent(m_batchPhases[k], m_batchPreviousPhases[k], j, m_sampleRate, m_fftSize, m_hopSize))
                continue;
            accumulated[j] += mag[j];
        }
    }
}

// The floor is the larger of the mean of all bins and the mean of the
// current region, which is taken over the first region whole and over the
// later ones from their start to two bins before their end, switching one
// bin before each region starts.
CChroma::FloorWalk CChroma::startFloorWalk() const
{
    const float* mag = m_magnitude.data;
    FloorWalk walk;
    vectorOps.computeMean(mag, &walk.globalMean, m_fftSize / 2);
    float regionMean = 0.0f;
    vectorOps.computeMean(mag, &regionMean, m_regionStart[1]);
    walk.floor = std::max(walk.globalMean, regionMean);
    return walk;
}

// Lists the bins from the walk's bin to iEnd that pass the floor and peak
// tests, in order, in m_candidates, and answers their count.
int CChroma::findCandidates(FloorWalk& walk, int iEnd)
{
    const int half = m_fftSize / 2;
    const float* mag = m_magnitude.data;
    int count = 0;
    while (walk.bin < iEnd)
    {
        const bool hasNext = walk.region + 1 < kNumOfRegions;
        if (hasNext && walk.bin == m_regionStart[walk.region + 1] - 1)
        {
            ++walk.region;
            const int first = m_regionStart[walk.region];
            const int regionCount = m_regionStart[walk.region + 1] - 1 - first;
            if (regionCount > 0)
            {
                float regionMean = 0.0f;
                vectorOps.computeMean(mag + first, &regionMean, regionCount);
                walk.floor = std::max(walk.globalMean, regionMean);
            }
        }
        int stop = iEnd;
        if (walk.region + 1 < kNumOfRegions && m_regionStart[walk.region + 1] - 1 > walk.bin)
            stop = std::min(stop, m_regionStart[walk.region + 1] - 1);
        count = appendCandidates(mag, half, walk.bin, stop, walk.floor, m_candidates, count);
        walk.bin = stop;
    }
    return count;
}

// The phases of iCount candidates (at most kPhaseBatch) in this frame and
// the last, the last frame's kept where it was taken then; this frame's are
// kept for the next.
void CChroma::takePhases(const int* piCandidates, int iCount, int iFrame)
{
    phasesOfBins(m_spectrum.data, piCandidates, iCount, m_batchPhases);
    int numOfUncached = 0;
    for (int k = 0; k < iCount; ++k)
    {
        const int j = piCandidates[k];
        if (m_phaseFrames[j] == iFrame - 1)
        {
            m_batchPreviousPhases[k] = m_phases[j];
        }
        else
        {
            m_uncached[numOfUncached] = k;
            m_uncachedBins[numOfUncached++] = j;
        }
    }
    float uncachedPhases[kPhaseBatch];
    phasesOfBins(m_previousSpectrum.data, m_uncachedBins, numOfUncached, uncachedPhases);
    for (int u = 0; u < numOfUncached; ++u)
        m_batchPreviousPhases[m_uncached[u]] = uncachedPhases[u];
    for (int k = 0; k < iCount; ++k)
    {
        m_phases[piCandidates[k]] = m_batchPhases[k];
        m_phaseFrames[piCandidates[k]] = iFrame;
    }
}

// The phases of iCount bins (at most kPhaseBatch) of a packed spectrum, in
// one call of the phase operation over a group of pairs per bin.
// The phase operation takes pairs in groups of four from the first, and a
// group's path (an exact division or a reciprocal estimate) depends on all
// its members. Asked for bin j of a packed spectrum alone, it would make the
// group of pair 0 (R0 with 1 standing in for the Nyquist value), pair j and
// two pairs (1, 1) of padding, and answer pi for bin 0; a call for many bins
// lays out each bin's group alike, so that every bin gets those bits.
void CChroma::phasesOfBins(const float* pfPacked, const int* piBins, int iCount, float* pfPhases)
{
    if (iCount == 0)
        return;
    float* groups = m_phaseGroups;
    for (int k = 0; k < iCount; ++k)
    {
        const int j = piBins[k];
        float* group = groups + 2 * kPairsPerGroup * k;
        group[0] = pfPacked[0];
        group[1] = 1.0f;
        group[2] = pfPacked[2 * j];
        group[3] = pfPacked[2 * j + 1];
        std::fill_n(group + 4, 4, 1.0f);
    }
    float* answers = m_groupPhases;
    vectorOps.computePhase(answers, groups, kPairsPerGroup * iCount);
    for (int k = 0; k < iCount; ++k)
        pfPhases[k] = piBins[k] == 0 ? kPi : answers[kPairsPerGroup * k + 1];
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
