/*
 * Builds test audio in memory, stores it as a file and checks the chords found in it. Samples from
 * rhythmFixture or triads, which cropped can shorten, go to disk through writeFloatWav;
 * referenceAnalysis opens a file by path, so the write has to come first. Its result is what
 * expectSameChords holds the markers against.
 */
#include "tests/app/AnalysisFixtures.h"

#include "support/rhythm/CaseTable.h"
#include "support/rhythm/Render.h"
#include "tools/audio/SoundFile.h"
#include "tools/beats-fixtures/FixtureFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

TestAudio rhythmFixture (std::string_view name)
{
    const auto* rhythmCase = rhythm::findCase (name);
    if (rhythmCase == nullptr)
        throw std::invalid_argument ("no rhythm fixture " + std::string (name));
    return { rhythm::makeFixture (*rhythmCase).audio, rhythmCase->sampleRate };
}

TestAudio triads (int sampleRate, double seconds)
{
    const int roots[] = { 60, 57, 65, 67 };
    const auto numFrames = (size_t) std::llround (seconds * sampleRate);
    std::vector<float> samples (numFrames);
    for (size_t i = 0; i < numFrames; ++i)
    {
        const auto t = (double) i / sampleRate;
        // Each root lasts two seconds and the four repeat: at t = 5, 5 / 2 truncates to index 2,
        // root 65. With step 4 the exponent is (65 + 4 - 69) / 12 = 0, so that sine runs at 440
        // Hz.
        const auto root = roots[(size_t) (t / 2.0) % std::size (roots)];
        double sum = 0.0;
        for (const int step : { 0, 4, 7 })
            sum +=
                std::sin (juce::MathConstants<double>::twoPi * 440.0 * std::pow (2.0, (root + step - 69) / 12.0) * t);
        // Falls from 1 to about 0.05 (e^-3) before the next strike; three sines scaled by 0.2 stay
        // within 0.6.
        const auto strike = std::exp (-6.0 * std::fmod (t, 0.5));
        samples[i] = (float) (0.2 * strike * sum);
    }
    return { { std::move (samples) }, sampleRate };
}

TestAudio cropped (const TestAudio& audio, juce::int64 numFrames)
{
    auto crop = audio;
    for (auto& channel : crop.channels)
        channel.resize ((size_t) numFrames);
    return crop;
}

void writeFloatWav (const juce::File& file, const TestAudio& audio)
{
    writeWav (file.getFullPathName().toStdString(), audio.channels, audio.sampleRate);
}

Analysis referenceAnalysis (const juce::File& file, DictionaryType dictionaryType, BeatGrid grid)
{
    SoundFile audio (file.getFullPathName().toStdString());
    AnalysisOptions options;
    options.dictionaryType = dictionaryType;
    options.grid = grid;
    return analyse (audio, options);
}

void expectSameChords (const std::vector<ChordMarker>& markers, const Analysis& reference, double fileEndInS)
{
    const auto& chords = reference.chords;
    // These bounds keep markers[i] in range below and leave at most one extra marker, which is
    // then back(). A failure returns from this function only, not from the calling test.
    ASSERT_GE (markers.size(), chords.size());
    ASSERT_LE (markers.size(), chords.size() + 1);

    for (size_t i = 0; i < chords.size(); ++i)
    {
        SCOPED_TRACE ("chord " + std::to_string (i));
        EXPECT_EQ (markers[i].label.toStdString(), chords[i].label);
        EXPECT_EQ ((double) markers[i].fTimeInS, chords[i].start);
        EXPECT_EQ (markers[i].fConfidence, chords[i].confidence);
    }

    if (markers.size() > chords.size())
    {
        EXPECT_GE ((double) markers.back().fTimeInS, fileEndInS);
    }
}
