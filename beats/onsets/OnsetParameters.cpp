/*
 * Derives the onset tracker's frame and window sizes from the sample rate and fills its two
 * sine-squared tables. The table lengths come from makeOnsetParameters, and the fill functions
 * write iLength floats into the caller's buffers.
 */
#include "beats/onsets/OnsetParameters.h"

#include "dsp/base/MathConstants.h"

#include <cmath>

namespace
{
constexpr int kDefaultBandUpdateIntervalInMs = 6000;

float squaredSine(int i, int length)
{
    // Counting from i + 1 over length + 1 keeps the zeros of the sine outside the table: length 3
    // gives 0.5, 1, 0.5.
    const float s = std::sin(static_cast<float>(i + 1) * kPi / static_cast<float>(length + 1));
    return s * s;
}
} // namespace

bool makeOnsetParameters(OnsetParameters& params, int iSampleRate, int iBandUpdateIntervalInMs)
{
    const int intervalInMs = iBandUpdateIntervalInMs == 0 ? kDefaultBandUpdateIntervalInMs : iBandUpdateIntervalInMs;
    const float rate = static_cast<float>(iSampleRate);
    const float intervalInSamples = static_cast<float>(intervalInMs) * rate / 1000.0f;
    // The largest int has no exact float, so the bound is 2^31 itself; on failure params stays
    // untouched.
    if (intervalInMs < 0 || intervalInSamples >= 2147483648.0f)
        return false;

    OnsetParameters p;
    p.fftSize = rate > 48000.0f ? 4096 : rate >= 24000.0f ? 2048 : rate >= 12000.0f ? 1024 : 512;
    p.hopSize = p.fftSize / 8;

    // At 44100 Hz F is 2048 and H 256, so S50 = 2205, W = 8, N = trunc(67.15) = 67, h = 33, K =
    // 16, M = 20 and L = 41.
    const float hopMs = static_cast<float>(p.hopSize * 1000);
    p.binWidthInHz = static_cast<int>(rate / static_cast<float>(p.fftSize));
    p.mergeDistance = static_cast<int>(rate * 50.0f / 1000.0f);
    p.searchFrames = p.mergeDistance / p.hopSize;
    p.ringLength = static_cast<int>(rate * 384.0f / hopMs + 1.0f);
    p.ringCentre = p.ringLength / 2;
    p.smoothingLength = static_cast<int>(rate * 96.0f / hopMs);
    p.maskingLength = static_cast<int>(rate * 120.0f / hopMs);
    p.historyLength = p.searchFrames + p.ringCentre;
    p.bandUpdateInterval = static_cast<int>(intervalInSamples);
    params = p;
    return true;
}

void fillSmoothingKernel(float* pfKernel, int iLength)
{
    for (int i = 0; i < iLength; ++i)
        pfKernel[i] = squaredSine(i, iLength);
}

void fillMaskingTable(float* pfTable, int iLength)
{
    for (int i = 0; i < iLength; ++i)
        pfTable[i] = i < iLength / 2 ? 1.0f : squaredSine(i, iLength);
}
