#include "dsp/signal/SpectralWhitening.h"

#include "dsp/base/MathConstants.h"
#include "dsp/vectorops/VectorOps.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <utility>

namespace
{
constexpr float kSmallestNormal = 1.1754944e-38f;

// A Hamming window that spans widthInBins bins between its outer taps, so an
// even width puts both ends at 0.08. Returns the sum of the taps.
float buildWindow(FloatArray& window, float widthInBins, int half)
{
    const int taps = 2 * half + 1;
    window.allocate(taps);
    float sum = 0.0f;
    for (int i = 0; i < taps; ++i)
    {
        window[i] = 0.54f + 0.46f * std::cos(static_cast<float>(i - half) * kTwoPi / widthInBins);
        sum += window[i];
    }
    return sum;
}
} // namespace

bool SpectralWhitening::init(int numBins, float widthInSemitones, int binsPerSemitone)
{
    const float widthInBins = widthInSemitones * 12.0f * static_cast<float>(binsPerSemitone);
    const float halfWidth = widthInBins * 0.5f + 0.5f;
    // Compared in float first, so that the conversion below cannot overflow.
    if (!(widthInBins > 0.0f) || !(halfWidth < static_cast<float>(numBins)))
        return false;
    const int half = static_cast<int>(halfWidth);
    const int taps = 2 * half + 1;
    if (numBins < taps)
        return false;

    FloatArray window;
    const float windowSum = buildWindow(window, widthInBins, half);
    FloatArray localMean;
    FloatArray localDeviation;
    FloatArray scratch;
    localMean.allocate(numBins);
    localDeviation.allocate(numBins);
    scratch.allocate(numBins);

    m_numBins = numBins;
    m_window = std::move(window);
    m_half = half;
    m_taps = taps;
    m_windowSum = windowSum;
    m_localMean = std::move(localMean);
    m_localDeviation = std::move(localDeviation);
    m_scratch = std::move(scratch);
    return true;
}

// Edge bins see a cut window: the taps that would fall outside the spectrum
// are dropped and the centre tap stays on the bin. Every bin is still divided
// by the full window's sum.
void SpectralWhitening::computeLocalMean(float* result, const float* x) const
{
    const float* w = m_window.data;
    for (int i = 0; i < m_half; ++i)
    {
        const int first = std::max(i - m_half, 0);
        const int n = std::min(i + m_half, m_numBins - 1) - first + 1;
        vectorOps.dotProduct(x + first, w + m_taps - n, &result[i], n);
    }
    for (int j = m_half; j < m_numBins - m_half; ++j)
        vectorOps.dotProduct(x + j - m_half, w, &result[j], m_taps);
    for (int j = m_numBins - m_half; j < m_numBins; ++j)
    {
        const int first = std::max(j - m_half, 0);
        const int n = std::min(j + m_half, m_numBins - 1) - first + 1;
        vectorOps.dotProduct(x + first, w, &result[j], n);
    }
    vectorOps.multiplyConstant(result, 1.0f / m_windowSum, m_numBins);
}

void SpectralWhitening::computeLocalDeviation(const float* in)
{
    float* mean = m_localMean.data;
    float* deviation = m_localDeviation.data;
    float* scratch = m_scratch.data;
    const int n = m_numBins;

    computeLocalMean(mean, in);
    std::memcpy(scratch, in, static_cast<std::size_t>(n) * sizeof(float));
    vectorOps.subtract(scratch, mean, n);
    vectorOps.multiply(scratch, scratch, n);
    computeLocalMean(deviation, scratch);

    // A variance below the smallest normal float counts as none; the floor
    // after the root keeps the division in process finite.
    vectorOps.replaceBelow(deviation, kSmallestNormal, 0.0f, n);
    vectorOps.applySqrt(deviation, n);
    vectorOps.replaceBelow(deviation, kSmallestNormal, kSmallestNormal, n);

    // The edge bins take the statistics of the innermost bins whose window
    // reaches them: bin half on the left, bin numBins - half (the first bin
    // with a cut window) on the right.
    for (int i = 0; i < m_half; ++i)
    {
        mean[i] = mean[m_half];
        deviation[i] = deviation[m_half];
        mean[n - 1 - i] = mean[n - m_half];
        deviation[n - 1 - i] = deviation[n - m_half];
    }
}

bool SpectralWhitening::process(FloatArray& out, const FloatArray& in)
{
    if (m_numBins == 0 || in.size != m_numBins || out.size != m_numBins)
        return false;
    const int n = m_numBins;
    computeLocalDeviation(in.data);
    if (out.data != in.data)
        std::memcpy(out.data, in.data, static_cast<std::size_t>(n) * sizeof(float));
    vectorOps.subtract(out.data, m_localMean.data, n);
    vectorOps.replaceBelow(out.data, 0.0f, 0.0f, n);
    vectorOps.divide(out.data, m_localDeviation.data, n);
    return true;
}
