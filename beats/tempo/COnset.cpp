#include "beats/tempo/COnset.h"

#include "beats/base/StatusCodes.h"
#include "dsp/base/NumericHelpers.h"
#include "dsp/fft/CorvfFFT_If.h"
#include "dsp/platform/AlignedMemory.h"
#include "dsp/vectorops/VectorOps.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>

namespace
{
// The autocorrelation's FFT length must fit the float allocator's int byte
// count.
constexpr int kMaxFrames = 1 << 27;
// Fractions of the best lag enter the harmonic sum down to about this lag.
constexpr int kShortestFraction = 25;
// Keeps the salience finite when both harmonic sums are 0.
constexpr float kSalienceFloor = 1e-37f;
// The FFT needs a multiple of 4 samples.
constexpr int kSmallestFft = 4;
} // namespace

COnset::COnset(int iStartBin, int iNumOfBins, int iNumOfFrames)
    : m_startBin(iStartBin), m_numOfBins(iNumOfBins), m_numOfFrames(iNumOfFrames),
      m_fftSize(std::max(2 * nextPowerOfTwo(iNumOfFrames), kSmallestFft))
{
}

int COnset::createInstance(COnset*& p, int iStartBin, int iNumOfBins, int iNumOfFrames)
{
    p = nullptr;
    if (iStartBin < 0 || iNumOfBins < 1 || iNumOfFrames < 1 || iNumOfFrames > kMaxFrames)
        return kBeatInvalidArgument;
    std::unique_ptr<COnset> onset(new COnset(iStartBin, iNumOfBins, iNumOfFrames));
    onset->allocate();
    p = onset.release();
    return kBeatSuccess;
}

void COnset::allocate()
{
    for (int s = 0; s < kNumOfSpectra; ++s)
    {
        m_spectra[s].allocate(m_numOfBins);
        m_ring[s] = m_spectra[s].data;
    }
    // The FFT length is a power of two of at least 4 and within the kernels'
    // largest order, so only memory can fail here.
    if (createTableFft(m_fft, m_fftSize, 1, CorvfFFT_If::kWindowRectangular) != kDspSuccess || m_fft == nullptr)
        throw std::bad_alloc();
    m_spectrum.allocate(m_fftSize);
    m_autocorrelation.allocate(m_fftSize);
    m_peakLags.allocate(m_numOfFrames);
    m_harmonicLags.allocate(m_numOfFrames);
    m_peakValues.allocate(m_numOfFrames);
}

COnset::~COnset() = default;

void COnset::reset()
{
    for (int s = 0; s < kNumOfSpectra; ++s)
        vectorOps.setZero(m_spectra[s].data, m_numOfBins);
    m_numOfPeaks = 0;
    m_numOfHarmonics = 0;
    m_bestLag = -1;
    m_period = 0;
    m_salience = 0.0f;
}

float COnset::computeOnset(const float* pfMagnitudes, int iFrame)
{
    // The oldest spectrum is reused for the newest frame.
    std::rotate(m_ring, m_ring + kNumOfSpectra - 1, m_ring + kNumOfSpectra);
    std::copy_n(pfMagnitudes + m_startBin, m_numOfBins, m_ring[0]);
    if (iFrame <= 2)
        return 0.0f;

    const float* newest = m_ring[0];
    const float* previous = m_ring[1];
    const float* twoBack = m_ring[2];
    const float* threeBack = m_ring[3];
    float sum = 0.0f;
    for (int j = 1; j < m_numOfBins - 1; ++j)
    {
        const float before = std::max({twoBack[j - 1], twoBack[j], twoBack[j + 1], threeBack[j]});
        const float floor = std::min({newest[j - 1], newest[j], newest[j + 1]});
        if (before < previous[j] && before < floor)
            sum += std::max(previous[j], newest[j]) - before;
    }
    return sum;
}

float COnset::computePeriodicity(const float* pfOnsetFunction)
{
    float* spectrum = m_spectrum.data;
    std::copy_n(pfOnsetFunction, m_numOfFrames, spectrum);
    vectorOps.setZero(spectrum + m_numOfFrames, m_fftSize - m_numOfFrames);
    m_fft->forward(spectrum, spectrum);
    // The power spectrum X conj(X), transformed back: the autocorrelation,
    // free of wrap-around thanks to the padding to twice the length.
    float* conjugate = m_autocorrelation.data;
    std::copy_n(spectrum, m_fftSize, conjugate);
    vectorOps.conjugateSpectrum(conjugate, m_fftSize);
    vectorOps.multiplySpectrum(spectrum, conjugate, m_fftSize / 2);
    m_fft->inverse(m_autocorrelation.data, spectrum);

    const float* a = m_autocorrelation.data;
    m_bestLag = -1;
    findPeaks(a, m_numOfFrames);
    const float strongest = harmonicSum(a);
    m_period = m_bestLag;
    removeHarmonicPeaks();
    const float rest = harmonicSum(a);
    m_salience = (strongest + kSalienceFloor) / (rest + kSalienceFloor);
    return m_salience;
}

int COnset::findPeaks(const float* pfValues, int iEnd)
{
    // The peak arrays hold one entry per frame.
    const int last = std::min(iEnd, m_numOfFrames) - 2;
    // The search starts after the first dip, past the slope around lag 0.
    int start = 2;
    while (start < last && !(pfValues[start] < pfValues[start - 1] && pfValues[start] < pfValues[start + 1]))
        ++start;
    m_numOfPeaks = 0;
    for (int i = start; i < last; ++i)
    {
        if (pfValues[i] > pfValues[i - 1] && pfValues[i] > pfValues[i + 1])
        {
            m_peakLags[m_numOfPeaks] = i;
            m_peakValues[m_numOfPeaks] = pfValues[i];
            ++m_numOfPeaks;
        }
    }
    return m_numOfPeaks;
}

float COnset::harmonicSum(const float* pfValues)
{
    m_numOfHarmonics = 0;
    if (m_numOfPeaks == 0)
        return 0.0f;
    int best = 0;
    for (int i = 1; i < m_numOfPeaks; ++i)
    {
        if (m_peakValues[i] > m_peakValues[best])
            best = i;
    }
    const int lag = m_peakLags[best];
    m_bestLag = lag;

    // Integer fractions of the lag, longest last, then its multiples within
    // the onset function, all in ascending order.
    const int fractions = (lag + kShortestFraction - 1) / kShortestFraction;
    const int multiples = (m_numOfFrames - 1) / lag;
    for (int q = fractions; q >= 2; --q)
        m_harmonicLags[m_numOfHarmonics++] = lag / q;
    for (int j = 1; j <= multiples; ++j)
        m_harmonicLags[m_numOfHarmonics++] = j * lag;

    float sum = 0.0f;
    for (int h = 0; h < m_numOfHarmonics; ++h)
    {
        const int x = m_harmonicLags[h];
        sum += std::max({pfValues[x - 1], pfValues[x], pfValues[x + 1]});
    }
    return sum / static_cast<float>(m_numOfHarmonics);
}

void COnset::removeHarmonicPeaks()
{
    int h = 0;
    for (int i = 0; i < m_numOfPeaks; ++i)
    {
        const int lag = m_peakLags[i];
        if (h < m_numOfHarmonics && m_harmonicLags[h] < lag)
            ++h;
        if (h < m_numOfHarmonics && std::abs(lag - m_harmonicLags[h]) <= 1)
        {
            m_peakValues[i] = 0.0f;
            ++h;
        }
    }
}

void COnset::convertToSamples(int iHopSize)
{
    m_period *= iHopSize;
}

int COnset::getPeriod() const
{
    return std::max(m_period, -1);
}
