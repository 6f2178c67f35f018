#include "app/analysis/AudioFormats.h"
#include "app/audio/AudioEngine.h"
#include "tests/app/AnalysisFixtures.h"
#include "tests/app/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <vector>

// The previous and next chord rules, alone and through a real transport,
// which truncates every position it is given to whole samples.

namespace
{

std::vector<ChordMarker> markersAt (std::initializer_list<float> starts)
{
    std::vector<ChordMarker> markers;
    for (const auto start : starts)
        markers.push_back ({ start, "C:maj", 1.0f });
    return markers;
}

struct Cue
{
    double from;
    double to;
};

} // namespace

TEST (CueRules, ForwardGoesToTheNextChordStartAndAfterTheLastTo0)
{
    const auto markers = markersAt ({ 1.0f, 2.0f, 3.0f });
    for (const auto cue : { Cue { 1.0, 2.0 }, Cue { 3.0, 0.0 }, Cue { 3.5, 0.0 }, Cue { 0.5, 1.0 }, Cue { 0.0, 1.0 } })
    {
        SCOPED_TRACE (cue.from);
        EXPECT_EQ (cueForwardTarget (markers, cue.from), cue.to);
    }
}

TEST (CueRules, BackGoesToTheChordStartOrWithinItsFirst400msToTheChordBefore)
{
    const auto markers = markersAt ({ 1.0f, 2.0f, 3.0f });
    for (const auto cue :
         { Cue { 2.3, 1.0 }, Cue { 2.5, 2.0 }, Cue { 2.0, 1.0 }, Cue { 1.2, 0.0 }, Cue { 0.5, 0.0 }, Cue { 9.0, 3.0 } })
    {
        SCOPED_TRACE (cue.from);
        EXPECT_EQ (cueBackTarget (markers, cue.from), cue.to);
    }
}

TEST (CueRules, WithoutMarkersBothGoTo0)
{
    for (const double from : { 0.0, 0.5, 100.0 })
    {
        SCOPED_TRACE (from);
        EXPECT_EQ (cueForwardTarget ({}, from), 0.0);
        EXPECT_EQ (cueBackTarget ({}, from), 0.0);
    }
}

// Two chords that start together are one start for both rules.
TEST (CueRules, MarkersThatStartTogetherAreOneStart)
{
    const auto markers = markersAt ({ 1.0f, 2.0f, 2.0f, 3.0f });
    EXPECT_EQ (cueForwardTarget (markers, 2.0), 3.0);
    EXPECT_EQ (cueBackTarget (markers, 2.1), 1.0);
}

// Markers that do not fall on whole samples, walked with an AudioTransportSource
// as the engine drives it: prepared at the device's rate, correcting for the
// file's. Every position it is sent to reads back up to a sample early.
TEST (CueRules, ForwardAndBackWalkEveryChordThroughARealTransport)
{
    struct Rates
    {
        int file;
        double device;
    };

    const auto markers = markersAt ({ 1.0f, 2.3f, 3.7f });
    TemporaryFolder folder;
    juce::AudioFormatManager formats;
    registerAudioFormats (formats);

    for (const auto rates : { Rates { 44100, 44100.0 }, Rates { 48000, 44100.0 }, Rates { 44100, 48000.0 } })
    {
        SCOPED_TRACE (juce::String (rates.file) + " Hz file, " + juce::String (rates.device) + " Hz device");

        const auto file = folder.getChildFile (juce::String (rates.file) + ".wav");
        writeFloatWav (file, { { std::vector<float> ((size_t) rates.file * 5) }, rates.file });
        juce::AudioFormatReaderSource source (formats.createReaderFor (file), true);
        juce::AudioTransportSource transport;
        transport.setSource (&source, 0, nullptr, rates.file);
        transport.prepareToPlay (512, rates.device);

        const auto walk = [&] (double (*rule) (const std::vector<ChordMarker>&, double), int steps) {
            std::vector<double> visited;
            for (int step = 0; step < steps; ++step)
            {
                transport.setPosition (rule (markers, transport.getCurrentPosition()));
                visited.push_back (transport.getCurrentPosition());
            }
            return visited;
        };
        const auto expectVisits = [] (const std::vector<double>& visited, const std::vector<double>& expected) {
            ASSERT_EQ (visited.size(), expected.size());
            for (size_t i = 0; i < visited.size(); ++i)
                EXPECT_NEAR (visited[i], expected[i], 0.001) << "cue " << i;
        };

        transport.setPosition (0.0);
        expectVisits (walk (cueForwardTarget, 4), { 1.0, 2.3, 3.7, 0.0 });

        transport.setPosition (3.7f);
        expectVisits (walk (cueBackTarget, 3), { 2.3, 1.0, 0.0 });

        transport.setSource (nullptr);
    }
}
