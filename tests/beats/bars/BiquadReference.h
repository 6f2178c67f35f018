/*
 * Works out biquad coefficients in two separate ways, and the level of either at a frequency, as a
 * reference for tests of an equaliser. One function works in single precision and covers types 0
 * to 12, the other in double and covers the second-order ones among them under the same numbers.
 * Both return coefficients already divided by a0, ready for magnitudeDb or for a difference
 * equation run over samples. Nothing is kept between calls.
 */
#pragma once

#include <cmath>
#include <complex>
#include <numbers>

namespace biquad
{
// b0 + b1 z^-1 + b2 z^-2 over 1 + a1 z^-1 + a2 z^-2.
struct Coefficients
{
    // The defaults pass the input unchanged, 0 dB at every frequency. There is no a0 here, so
    // whoever fills this must have divided by it.
    double b0 = 1.0;
    double b1 = 0.0;
    double b2 = 0.0;
    double a1 = 0.0;
    double a2 = 0.0;
};

// |H(e^jw)| in dB, evaluated on the unit circle in double.
inline double magnitudeDb(const Coefficients& c, double frequency, double sampleRate)
{
    // At a quarter of the sample rate, for example, z1 is -j and z2 is -1.
    const std::complex<double> z1 = std::polar(1.0, -2.0 * std::numbers::pi * frequency / sampleRate);
    const std::complex<double> z2 = z1 * z1;
    const std::complex<double> h = (c.b0 + c.b1 * z1 + c.b2 * z2) / (1.0 + c.a1 * z1 + c.a2 * z2);
    return 20.0 * std::log10(std::abs(h));
}

// The equaliser's coefficient table in single precision, written out again
// from the filter definitions so that the closed-form response can be checked
// against a direct evaluation of the same filter.
inline Coefficients equaliserCoefficients(int type, float fs, float f0, float q, float gain)
{
    const float w = 6.2831855f * f0 / fs;
    const float cw = std::cos(w);
    const float alpha = std::sin(w) / (2.0f * q);
    const float a0 = 1.0f + alpha;
    const float e = std::exp(-w);
    // Dividing by 40 makes amp the square root of the linear gain, since the shelves and the peak
    // reach amp squared: 12 dB gives 1.995, squared 3.98.
    const float amp = std::pow(10.0f, gain / 40.0f);
    const float rA = std::sqrt(amp);
    const float s1 = (amp + 1.0f) - (amp - 1.0f) * cw;
    const float s2 = (amp + 1.0f) + (amp - 1.0f) * cw;
    float p = std::exp(-w);
    float z = std::exp(-w);
    if (type == 5 || type == 7)
    {
        // Only the pole or the zero leaves exp(-w), so at gain 0 they are equal and cancel. For
        // type 5 at +6 dB, level is 0.50 and the pole moves towards 1, which lifts the lows by
        // about 1 / level; for type 7 level is 2.0 and the pole moves away from 1.
        const float level = std::pow(10.0f, (type == 5 ? -std::fabs(gain) : std::fabs(gain)) / 20.0f);
        if (gain > 0.0f)
            p = std::exp(-level * w);
        else
            z = std::exp(-level * w);
    }
    float b[3] = {1.0f, 0.0f, 0.0f};
    float a[2] = {0.0f, 0.0f};
    switch (type)
    {
    case 0:
        // The two add up to 1 - e, which makes the gain at 0 Hz 1: with e = 0.44 they are 0.5 and
        // 0.06, over 1 - 0.44.
        b[0] = (1.0f - e) / 1.12f;
        b[1] = 0.12f * b[0];
        a[0] = -e;
        break;
    case 1:
        b[0] = (1.0f - cw) / 2.0f / a0;
        b[1] = (1.0f - cw) / a0;
        b[2] = (1.0f - cw) / 2.0f / a0;
        a[0] = -2.0f * cw / a0;
        a[1] = (1.0f - alpha) / a0;
        break;
    case 2:
        b[0] = (1.0f + e) / 2.0f;
        b[1] = -(1.0f + e) / 2.0f;
        a[0] = -e;
        break;
    case 3:
        b[0] = (1.0f + cw) / 2.0f / a0;
        b[1] = -(1.0f + cw) / a0;
        b[2] = (1.0f + cw) / 2.0f / a0;
        a[0] = -2.0f * cw / a0;
        a[1] = (1.0f - alpha) / a0;
        break;
    case 4:
        b[0] = alpha / a0;
        b[2] = -alpha / a0;
        a[0] = -2.0f * cw / a0;
        a[1] = (1.0f - alpha) / a0;
        break;
    case 5:
        // The minus turns the polarity over but leaves the level in dB alone.
        b[0] = -1.0f;
        b[1] = z;
        a[0] = -p;
        break;
    case 6:
    {
        const float d = s2 + 2.0f * rA * alpha;
        b[0] = amp * (s1 + 2.0f * rA * alpha) / d;
        b[1] = 2.0f * amp * ((amp - 1.0f) - (amp + 1.0f) * cw) / d;
        b[2] = amp * (s1 - 2.0f * rA * alpha) / d;
        a[0] = -2.0f * ((amp - 1.0f) + (amp + 1.0f) * cw) / d;
        a[1] = (s2 - 2.0f * rA * alpha) / d;
        break;
    }
    case 7:
        // This factor holds the gain at 0 Hz at 1. It needs f0 above 0, as w = 0 would give 0 / 0.
        b[0] = (1.0f - p) / (1.0f - z);
        b[1] = -z * (1.0f - p) / (1.0f - z);
        a[0] = -p;
        break;
    case 8:
    {
        // Type 6 with s1 and s2 exchanged and the signs of b[1] and a[0] turned, so the gain is
        // amp squared at half the sample rate and 1 at 0 Hz.
        const float d = s1 + 2.0f * rA * alpha;
        b[0] = amp * (s2 + 2.0f * rA * alpha) / d;
        b[1] = -2.0f * amp * ((amp - 1.0f) + (amp + 1.0f) * cw) / d;
        b[2] = amp * (s2 - 2.0f * rA * alpha) / d;
        a[0] = 2.0f * ((amp - 1.0f) - (amp + 1.0f) * cw) / d;
        a[1] = (s1 - 2.0f * rA * alpha) / d;
        break;
    }
    case 9:
    {
        const float d = 1.0f + alpha / amp;
        b[0] = (1.0f + alpha * amp) / d;
        b[1] = -2.0f * cw / d;
        b[2] = (1.0f - alpha * amp) / d;
        a[0] = -2.0f * cw / d;
        a[1] = (1.0f - alpha / amp) / d;
        break;
    }
    case 10:
        b[0] = 1.0f / a0;
        b[1] = -2.0f * cw / a0;
        b[2] = 1.0f / a0;
        a[0] = -2.0f * cw / a0;
        a[1] = (1.0f - alpha) / a0;
        break;
    case 11:
        // The numerator is the denominator reversed and negated, so the level is 0 dB throughout
        // and only the phase changes.
        b[0] = e;
        b[1] = -1.0f;
        a[0] = -e;
        break;
    case 12:
        b[0] = (1.0f - alpha) / a0;
        b[1] = -2.0f * cw / a0;
        b[2] = (1.0f + alpha) / a0;
        a[0] = -2.0f * cw / a0;
        a[1] = (1.0f - alpha) / a0;
        break;
    default: break;
    }
    // Widening to double is exact, so the table's single-precision rounding is kept.
    return {b[0], b[1], b[2], a[0], a[1]};
}

// The audio-EQ cookbook biquads in double, with alpha = sin(w) / (2 Q) for
// the shelves too. Types: 1 low-pass, 3 high-pass, 4 band-pass (0 dB peak),
// 6 low shelf, 8 high shelf, 9 peaking, 10 notch, 12 all-pass.
inline Coefficients cookbook(int type, double fs, double f0, double q, double gain)
{
    const double w = 2.0 * std::numbers::pi * f0 / fs;
    const double cw = std::cos(w);
    const double alpha = std::sin(w) / (2.0 * q);
    const double amp = std::pow(10.0, gain / 40.0);
    const double twoRootAAlpha = 2.0 * std::sqrt(amp) * alpha;
    double b0 = 1, b1 = 0, b2 = 0, a0 = 1, a1 = 0, a2 = 0;
    switch (type)
    {
    case 1:
        b0 = (1 - cw) / 2, b1 = 1 - cw, b2 = (1 - cw) / 2;
        a0 = 1 + alpha, a1 = -2 * cw, a2 = 1 - alpha;
        break;
    case 3:
        b0 = (1 + cw) / 2, b1 = -(1 + cw), b2 = (1 + cw) / 2;
        a0 = 1 + alpha, a1 = -2 * cw, a2 = 1 - alpha;
        break;
    case 4:
        b0 = alpha, b1 = 0, b2 = -alpha;
        a0 = 1 + alpha, a1 = -2 * cw, a2 = 1 - alpha;
        break;
    case 6:
        b0 = amp * ((amp + 1) - (amp - 1) * cw + twoRootAAlpha);
        b1 = 2 * amp * ((amp - 1) - (amp + 1) * cw);
        b2 = amp * ((amp + 1) - (amp - 1) * cw - twoRootAAlpha);
        a0 = (amp + 1) + (amp - 1) * cw + twoRootAAlpha;
        a1 = -2 * ((amp - 1) + (amp + 1) * cw);
        a2 = (amp + 1) + (amp - 1) * cw - twoRootAAlpha;
        break;
    case 8:
        b0 = amp * ((amp + 1) + (amp - 1) * cw + twoRootAAlpha);
        b1 = -2 * amp * ((amp - 1) + (amp + 1) * cw);
        b2 = amp * ((amp + 1) + (amp - 1) * cw - twoRootAAlpha);
        a0 = (amp + 1) - (amp - 1) * cw + twoRootAAlpha;
        a1 = 2 * ((amp - 1) - (amp + 1) * cw);
        a2 = (amp + 1) - (amp - 1) * cw - twoRootAAlpha;
        break;
    case 9:
        b0 = 1 + alpha * amp, b1 = -2 * cw, b2 = 1 - alpha * amp;
        a0 = 1 + alpha / amp, a1 = -2 * cw, a2 = 1 - alpha / amp;
        break;
    case 10:
        b0 = 1, b1 = -2 * cw, b2 = 1;
        a0 = 1 + alpha, a1 = -2 * cw, a2 = 1 - alpha;
        break;
    case 12:
        b0 = 1 - alpha, b1 = -2 * cw, b2 = 1 + alpha;
        a0 = 1 + alpha, a1 = -2 * cw, a2 = 1 - alpha;
        break;
    // A type without a case, such as 0 or 5, gives a flat 0 dB filter and no error, so a
    // comparison with equaliserCoefficients has to keep to the types above.
    default: break;
    }
    return {b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0};
}
} // namespace biquad
