#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>

// The committed mp3 and wma fixtures (tests/app/data/, written by
// tools/app-fixtures/make_reader_fixtures.sh) and the formula they were
// encoded from: 100000 frames of two enveloped chirps, one per channel, the
// same samples at any rate.
namespace readerFixtures
{
constexpr std::int64_t sourceFrames = 100000;

inline juce::File file (const char* name)
{
    return juce::File (APP_TEST_DATA).getChildFile (name);
}

inline double formula (int channel, std::int64_t frame)
{
    const auto n = static_cast<double> (frame);
    const auto envelope = std::sin (std::numbers::pi * n / 100000.0);
    if (channel == 0)
        return 0.45 * envelope * envelope * std::sin (2.0 * std::numbers::pi * (0.004 * n + 4.3e-7 * n * n));
    return 0.45 * envelope * std::sin (2.0 * std::numbers::pi * (0.06 * n - 2.6e-7 * n * n));
}

// Everything the reader delivers, in one buffer.
inline juce::AudioBuffer<float> readAll (juce::AudioFormatReader& reader)
{
    juce::AudioBuffer<float> buffer (static_cast<int> (reader.numChannels), static_cast<int> (reader.lengthInSamples));
    reader.read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
    return buffer;
}
} // namespace readerFixtures
