/*
 * Runs each channel through one second-order filter section whose coefficients are derived lazily
 * from type, frequency, Q and gain. The type and parameter setters only store a value and mark the
 * coefficients out of date; the next process, getSteps or magnitude query recomputes them through
 * makeDesign and designBiquad. Designs are scaled so that the feedback coefficient of the current
 * output is 1, which is why five numbers suffice. A channel's two state values travel by copy:
 * getSteps hands them out, the loop advances them and putSteps must store them, or the next block
 * resumes from the old state.
 */
#include "beats/eq/CParametricEq.h"

#include "dsp/base/MathConstants.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

namespace oParamEQ
{
namespace
{

// Indexed by Param: frequency, Q, gain. The floor of 0.1 also keeps the division by 2 * q in
// makeDesign away from zero.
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
        // Unsigned arithmetic wraps modulo 2^32, which the recurrence relies on. From state 1 the
        // first two results are 16838 and 5758, so the table's first entry is (22596 - 65534) *
        // 1e-20 / 32767, about -1.31e-20.
        m_state = m_state * 1103515245u + 12345u;
        return static_cast<int>((m_state >> 16) & 0x7FFFu);
    }

private:
    std::uint32_t m_state = 1;
};
// In and out may be the same array, since each input sample is read before
// its output is written.
template <bool kWithNoise>
void filterChannel(const float* in, float* out, int n, BiquadSteps& steps)
{
    // The state advances in a local copy: out is a float pointer that could alias the fields of
    // steps, so updating steps directly could force loads and stores on every sample.
    BiquadSteps f = steps;
    for (int k = 0; k < n; ++k)
        out[k] = f.next<kWithNoise>(in[k], k);
    steps = f;
}

// One filter's coefficients; the default is the identity.
struct Biquad
{
    float b0 = 1.0f;
    float b1 = 0.0f;
    float b2 = 0.0f;
    float a1 = 0.0f;
    float a2 = 0.0f;
};

// What the filter kinds are designed from: the normalised frequency w, the
// bandwidth term alpha, the shelf and peak amplitude and the gain in dB.
struct Design
{
    float w;
    float gain;
    float cw;
    float alpha;
    float a0;
    // exp(-w), the pole of the first-order low-pass, high-pass and all-pass.
    float e;
    // 10^(gain / 40), the square root of the linear gain, because the shelf and peak formulas
    // apply it twice: at +6 dB it is about 1.41 and the filter reaches about 2.0.
    float amp;
    float rA;
    // s1 and s2 are shelf terms that differ in the sign of cw; they are unrelated to the filter
    // state of the same names in BiquadSteps.
    float s1;
    float s2;
};

Design makeDesign(float w, float q, float gain)
{
    Design d{};
    d.w = w;
    d.gain = gain;
    d.cw = std::cos(w);
    d.alpha = std::sin(w) / (2.0f * q);
    d.a0 = 1.0f + d.alpha;
    d.e = std::exp(-w);
    d.amp = std::pow(10.0f, gain / 40.0f);
    d.rA = std::sqrt(d.amp);
    d.s1 = (d.amp + 1.0f) - (d.amp - 1.0f) * d.cw;
    d.s2 = (d.amp + 1.0f) + (d.amp - 1.0f) * d.cw;
    return d;
}

// The first-order shelves move a pole (boost) or a zero (cut) by the gain's
// factor.
void shelfPoleZero(const Design& d, float level, float& p, float& z)
{
    // A gain of 0 takes the second branch with level 1, so pole and zero coincide and cancel.
    if (d.gain > 0.0f)
    {
        p = std::exp(-level * d.w);
        z = std::exp(-d.w);
    }
    else
    {
        p = std::exp(-d.w);
        z = std::exp(-level * d.w);
    }
}

Biquad lowPass1(const Design& d)
{
    Biquad c;
    // Dividing by 1.12 makes up for b1: b0 + b1 = 1 - e = 1 + a1, so the gain at 0 Hz is 1.
    c.b0 = (1.0f - d.e) / 1.12f;
    c.b1 = 0.12f * c.b0;
    c.a1 = -d.e;
    return c;
}

Biquad lowPass(const Design& d)
{
    return {(1.0f - d.cw) / 2.0f / d.a0, (1.0f - d.cw) / d.a0, (1.0f - d.cw) / 2.0f / d.a0, -2.0f * d.cw / d.a0,
            (1.0f - d.alpha) / d.a0};
}

Biquad highPass1(const Design& d)
{
    // b1 = -b0 blocks 0 Hz, and halving 1 + e makes the gain 1 at half the sample rate.
    return {(1.0f + d.e) / 2.0f, -(1.0f + d.e) / 2.0f, 0.0f, -d.e, 0.0f};
}

Biquad highPass(const Design& d)
{
    return {(1.0f + d.cw) / 2.0f / d.a0, -(1.0f + d.cw) / d.a0, (1.0f + d.cw) / 2.0f / d.a0, -2.0f * d.cw / d.a0,
            (1.0f - d.alpha) / d.a0};
}

Biquad bandPass(const Design& d)
{
    return {d.alpha / d.a0, 0.0f, -d.alpha / d.a0, -2.0f * d.cw / d.a0, (1.0f - d.alpha) / d.a0};
}

Biquad lowShelf1(const Design& d)
{
    float p = 0.0f;
    float z = 0.0f;
    // The level is below 1 here, so a boost moves the pole towards 1 and lifts the lows. At +6 dB
    // it is about 0.5, and for small w the gain at 0 Hz, -(1 - z) / (1 - p), is about -w / (0.5 w)
    // = -2.
    shelfPoleZero(d, std::pow(10.0f, -std::fabs(d.gain) / 20.0f), p, z);
    return {-1.0f, z, 0.0f, -p, 0.0f};
}

Biquad lowShelf(const Design& d)
{
    const float amp = d.amp;
    const float den = d.s2 + 2.0f * d.rA * d.alpha;
    // The gain is amp * amp at 0 Hz and 1 at half the sample rate; highShelf mirrors this with s1
    // and s2 exchanged.
    return {amp * (d.s1 + 2.0f * d.rA * d.alpha) / den, 2.0f * amp * ((amp - 1.0f) - (amp + 1.0f) * d.cw) / den,
            amp * (d.s1 - 2.0f * d.rA * d.alpha) / den, -2.0f * ((amp - 1.0f) + (amp + 1.0f) * d.cw) / den,
            (d.s2 - 2.0f * d.rA * d.alpha) / den};
}

Biquad highShelf1(const Design& d)
{
    float p = 0.0f;
    float z = 0.0f;
    shelfPoleZero(d, std::pow(10.0f, std::fabs(d.gain) / 20.0f), p, z);
    // The factor (1 - p) / (1 - z) holds the gain at 0 Hz to 1, whichever way pole and zero were
    // moved.
    return {(1.0f - p) / (1.0f - z), -z * (1.0f - p) / (1.0f - z), 0.0f, -p, 0.0f};
}

Biquad highShelf(const Design& d)
{
    const float amp = d.amp;
    const float den = d.s1 + 2.0f * d.rA * d.alpha;
    return {amp * (d.s2 + 2.0f * d.rA * d.alpha) / den, -2.0f * amp * ((amp - 1.0f) + (amp + 1.0f) * d.cw) / den,
            amp * (d.s2 - 2.0f * d.rA * d.alpha) / den, 2.0f * ((amp - 1.0f) - (amp + 1.0f) * d.cw) / den,
            (d.s1 - 2.0f * d.rA * d.alpha) / den};
}

Biquad peak(const Design& d)
{
    // alpha is multiplied by amp in the numerator and divided by it here, which gives amp * amp at
    // the centre. At 0 dB both sides agree and the filter is the identity.
    const float den = 1.0f + d.alpha / d.amp;
    return {(1.0f + d.alpha * d.amp) / den, -2.0f * d.cw / den, (1.0f - d.alpha * d.amp) / den, -2.0f * d.cw / den,
            (1.0f - d.alpha / d.amp) / den};
}

Biquad notch(const Design& d)
{
    // Equal b0 and b2 place the zeros on the unit circle at angle w, so Q sets the width of the
    // notch but not its depth at the centre.
    return {1.0f / d.a0, -2.0f * d.cw / d.a0, 1.0f / d.a0, -2.0f * d.cw / d.a0, (1.0f - d.alpha) / d.a0};
}

Biquad allPass1(const Design& d)
{
    return {d.e, -1.0f, 0.0f, -d.e, 0.0f};
}

Biquad allPass(const Design& d)
{
    // The numerator is the denominator in reverse order, which keeps the magnitude at 1 and
    // changes the phase alone.
    return {(1.0f - d.alpha) / d.a0, -2.0f * d.cw / d.a0, (1.0f + d.alpha) / d.a0, -2.0f * d.cw / d.a0,
            (1.0f - d.alpha) / d.a0};
}

// The coefficients of a filter type; a type outside the list filters as
// identity.
Biquad designBiquad(int type, const Design& d)
{
    switch (type)
    {
    case CParametricEqIf::kLowPass1: return lowPass1(d);
    case CParametricEqIf::kLowPass: return lowPass(d);
    case CParametricEqIf::kHighPass1: return highPass1(d);
    case CParametricEqIf::kHighPass: return highPass(d);
    case CParametricEqIf::kBandPass: return bandPass(d);
    case CParametricEqIf::kLowShelf1: return lowShelf1(d);
    case CParametricEqIf::kLowShelf: return lowShelf(d);
    case CParametricEqIf::kHighShelf1: return highShelf1(d);
    case CParametricEqIf::kHighShelf: return highShelf(d);
    case CParametricEqIf::kPeak: return peak(d);
    case CParametricEqIf::kNotch: return notch(d);
    case CParametricEqIf::kAllPass1: return allPass1(d);
    case CParametricEqIf::kAllPass: return allPass(d);
    default: return {};
    }
}
} // namespace

CParametricEq::CParametricEq(float fSampleRate, int iNumOfChannels)
    : m_sampleRate(fSampleRate), m_numOfChannels(iNumOfChannels)
{
    // The bound keeps 2 * iNumOfChannels, at most 2^30 after it, within int.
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
    // All pointers are checked before the first channel is filtered, so a refused call writes no
    // output and advances no state.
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
        BiquadSteps steps = getSteps(c);
        if (m_noiseOn)
            filterChannel<true>(ppfIn[c], ppfOut[c], iNumOfFrames, steps);
        else
            filterChannel<false>(ppfIn[c], ppfOut[c], iNumOfFrames, steps);
        putSteps(c, steps);
    }
    return kSuccess;
}

BiquadSteps CParametricEq::getSteps(int iChannel)
{
    if (m_coefficientsOutOfDate)
        computeCoefficients();
    const float* c = m_coefficients;
    // Initialisation is positional, so the order must match the fields of BiquadSteps. The noise
    // pointer refers to this object's table, so the result must not outlive the equaliser.
    return {c[0], c[1], c[2], c[3], c[4], m_state[2 * iChannel], m_state[2 * iChannel + 1], m_noise};
}

void CParametricEq::putSteps(int iChannel, const BiquadSteps& steps)
{
    // Only the state is taken back; the coefficients in steps are ignored.
    m_state[2 * iChannel] = steps.s1;
    m_state[2 * iChannel + 1] = steps.s2;
}

int CParametricEq::setFilterType(int iType)
{
    m_type = iType;
    // The state is kept, so a change in mid-signal continues from the values the previous filter
    // left.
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
    // Written as a negation because comparisons with NaN are false, so NaN is refused too.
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
    // The answer describes the designed filter even while bypass is on.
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
    // At 0 Hz p is 0 and sumB^2 remains; at half the sample rate p is 4 and the expression reduces
    // to (b0 - b1 + b2)^2.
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
    // Type and parameters stay, so the recomputation gives the same coefficients.
    m_coefficientsOutOfDate = true;
    return kSuccess;
}

void CParametricEq::computeCoefficients()
{
    const float fs = m_sampleRate;
    // A frequency above the limit is lowered only here, while getParam still answers the stored
    // one: 20000 Hz at a sample rate of 32000 is designed at 0.499 * 32000 = 15968 Hz.
    const float f0 = std::min(m_params[kFrequency], kHighestFrequencyRatio * fs);
    const Design d = makeDesign(kTwoPi * f0 / fs, m_params[kQ], m_params[kGain]);
    const Biquad c = designBiquad(m_type, d);
    m_coefficients[0] = c.b0;
    m_coefficients[1] = c.b1;
    m_coefficients[2] = c.b2;
    m_coefficients[3] = c.a1;
    m_coefficients[4] = c.a2;
    m_coefficientsOutOfDate = false;
}
} // namespace oParamEQ
