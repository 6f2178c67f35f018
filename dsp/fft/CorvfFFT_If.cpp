/*
 * Keeps the sizes and the window that the real FFT classes share. The constructor only records
 * sizes; a derived init must allocate m_window before fillWindow, getWindow or setWindow touches
 * it, and the destructor here releases it. Window values are computed once per fill and then only
 * multiplied in by forward.
 */
#include "dsp/fft/CorvfFFT_If.h"

#include "dsp/base/MathConstants.h"
#include "dsp/vectorops/VectorOps.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace
{
// The window formulas use these single-precision constants, not the rounded
// double values, so every level produces the same window bit for bit.

// Rises linearly from 0 at both ends to the centre; n is a multiple of 4, so
// the two mirrored halves cover every element.
void fillTriangle(float* w, int n, bool squared)
{
    const float h = static_cast<float>(n - 1) * 0.5f;
    for (int i = 0; i < n / 2; ++i)
    {
        // For n = 4, h is 1.5, so i = 0 gives 0 and i = 1 gives about 0.667: the window is 0,
        // 0.667, 0.667, 0.
        float v = 1.0f - (h - static_cast<float>(i)) / h;
        if (squared)
            v *= v;
        w[i] = v;
        w[n - 1 - i] = v;
    }
}
} // namespace

// The factory checks the shape first, so the product stays within 2^29 and cannot overflow an int.
CorvfFFT_If::CorvfFFT_If(int blockSize, int padFactor) : m_fftLength(blockSize * padFactor), m_blockSize(blockSize) {}

CorvfFFT_If::~CorvfFFT_If()
{
    vectorOps.freeFloats(&m_window);
}

void CorvfFFT_If::fillWindow(int windowType)
{
    float* w = m_window;
    const int n = m_blockSize;
    switch (windowType)
    {
    case kWindowRectangular:
        for (int i = 0; i < n; ++i)
            w[i] = 1.0f;
        break;
    case kWindowSine:
        // Counting from i + 1 over n + 1 keeps both ends above zero: n = 4 samples the sine at 36,
        // 72, 108 and 144 degrees.
        for (int i = 0; i < n; ++i)
            w[i] = std::sin(static_cast<float>(i + 1) * kPi / static_cast<float>(n + 1));
        break;
    case kWindowHann:
        for (int i = 0; i < n; ++i)
            w[i] = (1.0f - std::cos(static_cast<float>(i + 1) * kTwoPi / static_cast<float>(n + 1))) * 0.5f;
        break;
    case kWindowHamming:
        // Dividing by n - 1 puts the first and last samples at the full period's ends, where both
        // are about 0.08.
        for (int i = 0; i < n; ++i)
            w[i] = 0.54f - 0.46f * std::cos(static_cast<float>(i) * kTwoPi / static_cast<float>(n - 1));
        break;
    case kWindowBlackman:
        for (int i = 0; i < n; ++i)
        {
            const float a = std::cos(static_cast<float>(i) * kTwoPi / static_cast<float>(n - 1));
            const float b = std::cos(static_cast<float>(2 * i) * kTwoPi / static_cast<float>(n - 1));
            w[i] = 0.42f - 0.5f * a + 0.08f * b;
        }
        break;
    case kWindowTriangular: fillTriangle(w, n, false); break;
    case kWindowSquaredTriangular: fillTriangle(w, n, true); break;
    // Until setWindow supplies values, forward multiplies the block by zeros and yields a zero
    // spectrum.
    case kWindowUser: std::memset(w, 0, static_cast<std::size_t>(n) * sizeof(float)); break;
    default: break;
    }
}

int CorvfFFT_If::getLog2Size(int n)
{
    const auto u = static_cast<unsigned>(n);
    // An exact power of two has one bit more than its log: 8 has width 4 and gives 3, while 6 has
    // width 3 and stays 3.
    return static_cast<int>(std::bit_width(u)) - (std::has_single_bit(u) ? 1 : 0);
}

int CorvfFFT_If::getWindow(float* dst) const
{
    if (dst != nullptr)
        std::memcpy(dst, m_window, static_cast<std::size_t>(m_blockSize) * sizeof(float));
    return m_blockSize;
}

void CorvfFFT_If::setWindow(const float* src)
{
    if (src != nullptr)
        std::memcpy(m_window, src, static_cast<std::size_t>(m_blockSize) * sizeof(float));
    else
        std::memset(m_window, 0, static_cast<std::size_t>(m_blockSize) * sizeof(float));
}
