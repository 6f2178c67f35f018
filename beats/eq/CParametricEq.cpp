#include "beats/eq/CParametricEq.h"

#include "dsp/MathConstants.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

namespace oParamEQ
{
namespace
{

constexpr float kMinimum[CParametricEqIf::kNumOfParams] = {10.0f, 0.1f, -96.0f};
constexpr float kMaximum[CParametricEqIf::kNumOfParams] = {20000.0f, 24.0f, 24.0f};

// At half the sample rate sin(w) reaches 0 and above it turns negative, which
// makes alpha negative and the second-order filters unstable; the centre
// frequency is kept just below.
constexpr float kHighestFrequencyRatio = 0.499f;

// A private generator of 15-bit values (the classic linear congruence), so
// that every equaliser gets the same noise table without touching the C
// library's global random state.
class NoiseGenerator
{
public:
    int next()
    {
        m_state = m_state * 1103515245u + 12345u;
        return static_cast<int>((m_state >> 16) & 0x7FFFu);
    }

private:
    std::uint32_t m_state = 1;
};
// Transposed direct form II; in and out may be the same array, since each
// input sample is read before its output is written. The noise restarts at
// entry 0 with every block.
template <bool kWithNoise>
void filterChannel(const float* in, float* out, float* state, int n, const float* coefficients, const float* noise)
{
    float s1 = state[0];
    float s2 = state[1];
    const float b0 = coefficients[0];
    const float b1 = coefficients[1];
    const float b2 = coefficients[2];
    const float a1 = coefficients[3];
    const float a2 = coefficients[4];
    for (int k = 0; k < n; ++k)
    {
        float x = in[k];
        if constexpr (kWithNoise)
            x += noise[k & (CParametricEq::kNoiseLength - 1)];
        const float y = b0 * x + s1;
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
        out[k] = y;
    }
    state[0] = s1;
    state[1] = s2;
}

} // namespace

CParametricEq::CParametricEq(float fSampleRate, int iNumOfChannels)
    : m_sampleRate(fSampleRate), m_numOfChannels(iNumOfChannels)
{
    if (iNumOfChannels > (1 << 29))
        throw std::bad_alloc();
    m_state.allocate(2 * iNumOfChannels);

    // Two draws of 0..32767 give an entry between -2e-20 and 0.
    NoiseGenerator generator;
    for (float& noise : m_noise)
    {
        const int r1 = generator.next();
        const int r2 = generator.next();
        noise = static_cast<float>(static_cast<double>(r1 + r2 - 65534) * 1e-20 / 32767.0);
    }
}

int CParametricEq::process(float** ppfIn, float** ppfOut, int iNumOfFrames)
{
    if (m_coefficientsOutOfDate)
        computeCoefficients();
    if (ppfIn == nullptr || ppfOut == nullptr || iNumOfFrames < 1)
        return kInvalidArgument;
    for (int c = 0; c < m_numOfChannels; ++c)
    {
        if (ppfIn[c] == nullptr || ppfOut[c] == nullptr)
            return kInvalidArgument;
    }

    for (int c = 0; c < m_numOfChannels; ++c)
    {
        if (m_bypass)
        {
            if (ppfIn[c] != ppfOut[c])
                std::copy_n(ppfIn[c], iNumOfFrames, ppfOut[c]);
            continue;
        }
        if (m_noiseOn)
            filterChannel<true>(ppfIn[c], ppfOut[c], &m_state[2 * c], iNumOfFrames, m_coefficients, m_noise);
        else
            filterChannel<false>(ppfIn[c], ppfOut[c], &m_state[2 * c], iNumOfFrames, m_coefficients, m_noise);
    }
    return kSuccess;
}

int CParametricEq::setFilterType(int iType)
{
    m_type = iType;
    m_coefficientsOutOfDate = true;
    return kSuccess;
}

int CParametricEq::getFilterType()
{
    return m_type;
}

int CParametricEq::setParam(int iParam, float fValue)
{
    if (iParam < 0 || iParam >= kNumOfParams)
        return kInvalidArgument;
    if (!(fValue >= kMinimum[iParam] && fValue <= kMaximum[iParam]))
        return kInvalidArgument;
    m_params[iParam] = fValue;
    m_coefficientsOutOfDate = true;
    return kSuccess;
}

float CParametricEq::getParam(int iParam)
{
    if (iParam < 0 || iParam >= kNumOfParams)
        return 0.0f;
    return m_params[iParam];
}

// |H|^2 of the biquad in closed form with p = 4 sin^2(w / 2), evaluated in
// double so that deep stopbands do not drown in rounding.
float CParametricEq::getMagnitudeResponseInDb(float fFrequencyInHz)
{
    if (m_coefficientsOutOfDate)
        computeCoefficients();
    const double b0 = m_coefficients[0];
    const double b1 = m_coefficients[1];
    const double b2 = m_coefficients[2];
    const double a1 = m_coefficients[3];
    const double a2 = m_coefficients[4];
    const double s = std::sin(std::numbers::pi * static_cast<double>(fFrequencyInHz) / m_sampleRate);
    const double p = 4.0 * s * s;
    const double sumB = b0 + b1 + b2;
    const double sumA = 1.0 + a1 + a2;
    const double numerator = sumB * sumB - p * (b1 * (b0 + b2) + 4.0 * b0 * b2) + p * p * b0 * b2;
    const double denominator = sumA * sumA - p * (a1 * (1.0 + a2) + 4.0 * a2) + p * p * a2;
    // Rounding can push a true zero (the centre of a notch) slightly below.
    return static_cast<float>(10.0 * std::log10(std::max(numerator, 0.0) / denominator));
}

int CParametricEq::setDenormalNoise(bool bOn)
{
    m_noiseOn = bOn;
    return kSuccess;
}

bool CParametricEq::isDenormalNoiseOn()
{
    return m_noiseOn;
}

int CParametricEq::setBypass(bool bOn)
{
    m_bypass = bOn;
    return kSuccess;
}

bool CParametricEq::isBypassed()
{
    return m_bypass;
}

int CParametricEq::reset()
{
    std::fill_n(m_state.data, m_state.size, 0.0f);
    m_coefficientsOutOfDate = true;
    return kSuccess;
}

void CParametricEq::computeCoefficients()
{
    const float fs = m_sampleRate;
    const float f0 = std::min(m_params[kFrequency], kHighestFrequencyRatio * fs);
    const float q = m_params[kQ];
    const float gain = m_params[kGain];

    const float w = kTwoPi * f0 / fs;
    const float cw = std::cos(w);
    const float alpha = std::sin(w) / (2.0f * q);
    const float a0 = 1.0f + alpha;
    const float e = std::exp(-w);
    const float amp = std::pow(10.0f, gain / 40.0f);
    const float rA = std::sqrt(amp);
    const float s1 = (amp + 1.0f) - (amp - 1.0f) * cw;
    const float s2 = (amp + 1.0f) + (amp - 1.0f) * cw;

    // The first-order shelves move a pole (boost) or a zero (cut) by the
    // gain's factor.
    auto shelfPoleZero = [&](float level, float& p, float& z) {
        if (gain > 0.0f)
        {
            p = std::exp(-level * w);
            z = std::exp(-w);
        }
        else
        {
            p = std::exp(-w);
            z = std::exp(-level * w);
        }
    };

    float b0 = 1.0f;
    float b1 = 0.0f;
    float b2 = 0.0f;
    float a1 = 0.0f;
    float a2 = 0.0f;
    switch (m_type)
    {
    case kLowPass1:
        b0 = (1.0f - e) / 1.12f;
        b1 = 0.12f * b0;
        a1 = -e;
        break;
    case kLowPass:
        b0 = (1.0f - cw) / 2.0f / a0;
        b1 = (1.0f - cw) / a0;
        b2 = (1.0f - cw) / 2.0f / a0;
        a1 = -2.0f * cw / a0;
        a2 = (1.0f - alpha) / a0;
        break;
    case kHighPass1:
        b0 = (1.0f + e) / 2.0f;
        b1 = -(1.0f + e) / 2.0f;
        a1 = -e;
        break;
    case kHighPass:
        b0 = (1.0f + cw) / 2.0f / a0;
        b1 = -(1.0f + cw) / a0;
        b2 = (1.0f + cw) / 2.0f / a0;
        a1 = -2.0f * cw / a0;
        a2 = (1.0f - alpha) / a0;
        break;
    case kBandPass:
        b0 = alpha / a0;
        b2 = -alpha / a0;
        a1 = -2.0f * cw / a0;
        a2 = (1.0f - alpha) / a0;
        break;
    case kLowShelf1:
    {
        float p = 0.0f;
        float z = 0.0f;
        shelfPoleZero(std::pow(10.0f, -std::fabs(gain) / 20.0f), p, z);
        b0 = -1.0f;
        b1 = z;
        a1 = -p;
        break;
    }
    case kLowShelf:
    {
        const float d = s2 + 2.0f * rA * alpha;
        b0 = amp * (s1 + 2.0f * rA * alpha) / d;
        b1 = 2.0f * amp * ((amp - 1.0f) - (amp + 1.0f) * cw) / d;
        b2 = amp * (s1 - 2.0f * rA * alpha) / d;
        a1 = -2.0f * ((amp - 1.0f) + (amp + 1.0f) * cw) / d;
        a2 = (s2 - 2.0f * rA * alpha) / d;
        break;
    }
    case kHighShelf1:
    {
        float p = 0.0f;
        float z = 0.0f;
        shelfPoleZero(std::pow(10.0f, std::fabs(gain) / 20.0f), p, z);
        b0 = (1.0f - p) / (1.0f - z);
        b1 = -z * (1.0f - p) / (1.0f - z);
        a1 = -p;
        break;
    }
    case kHighShelf:
    {
        const float d = s1 + 2.0f * rA * alpha;
        b0 = amp * (s2 + 2.0f * rA * alpha) / d;
        b1 = -2.0f * amp * ((amp - 1.0f) + (amp + 1.0f) * cw) / d;
        b2 = amp * (s2 - 2.0f * rA * alpha) / d;
        a1 = 2.0f * ((amp - 1.0f) - (amp + 1.0f) * cw) / d;
        a2 = (s1 - 2.0f * rA * alpha) / d;
        break;
    }
    case kPeak:
    {
        const float d = 1.0f + alpha / amp;
        b0 = (1.0f + alpha * amp) / d;
        b1 = -2.0f * cw / d;
        b2 = (1.0f - alpha * amp) / d;
        a1 = -2.0f * cw / d;
        a2 = (1.0f - alpha / amp) / d;
        break;
    }
    case kNotch:
        b0 = 1.0f / a0;
        b1 = -2.0f * cw / a0;
        b2 = 1.0f / a0;
        a1 = -2.0f * cw / a0;
        a2 = (1.0f - alpha) / a0;
        break;
    case kAllPass1:
        b0 = e;
        b1 = -1.0f;
        a1 = -e;
        break;
    case kAllPass:
        b0 = (1.0f - alpha) / a0;
        b1 = -2.0f * cw / a0;
        b2 = (1.0f + alpha) / a0;
        a1 = -2.0f * cw / a0;
        a2 = (1.0f - alpha) / a0;
        break;
    default:
        break; // no filter of that type: identity
    }
    m_coefficients[0] = b0;
    m_coefficients[1] = b1;
    m_coefficients[2] = b2;
    m_coefficients[3] = a1;
    m_coefficients[4] = a2;
    m_coefficientsOutOfDate = false;
}
} // namespace oParamEQ
