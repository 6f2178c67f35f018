/*
 * Tests the sample rate first, then the channel count, and reports only the first value out of
 * bounds.
 */
#include "dsp/signal/AudioInputLimits.h"

#include <cstdio>

namespace
{
std::string formatRate(double hz)
{
    char text[64];
    // Ten significant digits without trailing zeros: 44100.0 prints as "44100 Hz" and 22050.5 as
    // "22050.5 Hz".
    std::snprintf(text, sizeof text, "%.10g Hz", hz);
    return text;
}
} // namespace

std::string describeUnsupportedAudio(double sampleRate, int numChannels)
{
    // Written so that NaN fails the test.
    if (!(sampleRate >= kMinFileSampleRate && sampleRate <= kMaxFileSampleRate))
        return "the sample rate of " + formatRate(sampleRate) + " lies outside the supported " +
               formatRate(kMinFileSampleRate) + " to " + formatRate(kMaxFileSampleRate);
    if (numChannels < 1 || numChannels > kMaxNumOfChannels)
        return "the channel count of " + std::to_string(numChannels) + " lies outside the supported 1 to " +
               std::to_string(kMaxNumOfChannels);
    return {};
}
