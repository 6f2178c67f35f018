/*
 * Renders a rhythm fixture to a WAV, has ffmpeg turn that into an mp3, decodes the mp3 through a
 * registered reader into a second WAV, and analyses both. The two analyses take the same route
 * from file to chords, so they differ just by the mp3 round trip. Each step needs the file written
 * before it. Two measures then compare the segment lists: shared label time and distance between
 * chord starts.
 */
#include "app/analysis/AudioFormats.h"
#include "support/rhythm/CaseTable.h"
#include "support/rhythm/Render.h"
#include "tests/app/TemporaryFolder.h"
#include "tests/app/ffmpeg/ReaderFixtures.h"
#include "tools/analyse/ChordAnalysis.h"
#include "tools/audio/SoundFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

// The reader is fit for the chord engine: an mp3 of a rhythm fixture, decoded
// by it, gives the chords of the fixture's own WAV, with nothing shifted and
// no frame lost.

namespace
{

// True just for a command that starts, ends in time and exits with 0, so it serves both as a probe
// for the tool and as the check on the encoding.
bool runs (const juce::StringArray& command)
{
    juce::ChildProcess process;
    if (! process.start (command))
        return false;
    // Draining the output first keeps the child from blocking on a full pipe; the text is dropped.
    process.readAllProcessOutput();
    return process.waitForProcessToFinish (120000) && process.getExitCode() == 0;
}

// With 32 bits JUCE's WAV writer stores floating point, so samples are not rounded to integers.
void writeFloatWav (const juce::File& target, const juce::AudioBuffer<float>& audio, double sampleRate)
{
    auto stream = std::make_unique<juce::FileOutputStream> (target);
    ASSERT_TRUE (stream->openedOk());
    std::unique_ptr<juce::AudioFormatWriter> writer (juce::WavAudioFormat().createWriterFor (
        stream.get(), sampleRate, static_cast<unsigned int> (audio.getNumChannels()), 32, {}, 0));
    ASSERT_NE (writer, nullptr);
    // The writer owns the stream once it exists, so the pointer is let go after the null check and
    // not before.
    stream.release();
    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()));
}

Analysis analyseFile (const juce::File& wav)
{
    SoundFile audio (wav.getFullPathName().toStdString());
    return analyse (audio, {});
}

// The share of the time both analyses give the same label.
double agreement (const std::vector<ChordSegment>& a, const std::vector<ChordSegment>& b)
{
    double same = 0.0;
    for (const auto& x : a)
        for (const auto& y : b)
            if (x.label == y.label)
                same += std::max (0.0, std::min (x.end, y.end) - std::max (x.start, y.start));
    // Both lists must hold a segment. C 0-4, G 4-8 against C 0-5, G 5-8 shares 4 + 3 of 8 seconds:
    // 0.875.
    return same / std::max (a.back().end, b.back().end);
}

// The largest distance from a chord start of one analysis to the nearest
// chord start of the other.
double largestStartMove (const std::vector<ChordSegment>& from, const std::vector<ChordSegment>& to)
{
    // The first segments are skipped on both sides. If only the other list lacks later starts, the
    // result is infinite and fails any finite limit.
    double largest = 0.0;
    for (size_t i = 1; i < from.size(); ++i)
    {
        auto nearest = std::numeric_limits<double>::infinity();
        for (size_t j = 1; j < to.size(); ++j)
            nearest = std::min (nearest, std::abs (from[i].start - to[j].start));
        largest = std::max (largest, nearest);
    }
    return largest;
}

} // namespace

TEST (ReaderChords, Mp3OfABandGivesTheChordsOfItsWav)
{
    if (! runs ({ "ffmpeg", "-version" }))
        GTEST_SKIP() << "needs the ffmpeg command-line tool to encode the mp3";

    const auto* band = rhythm::findCase ("band-4-4-100");
    ASSERT_NE (band, nullptr);
    const auto fixture = rhythm::makeFixture (*band);
    juce::AudioBuffer<float> source (static_cast<int> (fixture.audio.size()),
                                     static_cast<int> (fixture.audio[0].size()));
    for (int channel = 0; channel < source.getNumChannels(); ++channel)
        source.copyFrom (channel, 0, fixture.audio[static_cast<size_t> (channel)].data(), source.getNumSamples());

    TemporaryFolder folder;
    const auto wav = folder.getChildFile ("band.wav");
    const auto mp3 = folder.getChildFile ("band.mp3");
    const auto decoded = folder.getChildFile ("band-decoded.wav");
    writeFloatWav (wav, source, band->sampleRate);
    ASSERT_TRUE (runs ({ "ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-i", wav.getFullPathName(), "-c:a",
                         "libmp3lame", "-b:a", "320k", mp3.getFullPathName() }));

    juce::AudioFormatManager formats;
    registerAudioFormats (formats);
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (mp3));
    ASSERT_NE (reader, nullptr);
    // Mp3 encoding adds delay and padding, so an equal length means the reader has trimmed them.
    EXPECT_EQ (reader->lengthInSamples, source.getNumSamples());
    writeFloatWav (decoded, readerFixtures::readAll (*reader), reader->sampleRate);

    const auto fromWav = analyseFile (wav);
    const auto fromMp3 = analyseFile (decoded);
    ASSERT_FALSE (fromWav.chords.empty());
    ASSERT_FALSE (fromMp3.chords.empty());
    EXPECT_GE (agreement (fromWav.chords, fromMp3.chords), 0.95);
    const auto beat = 60.0 / band->tempoStart;
    // Both directions are needed: starts 2 and 4 against 2.1 give 1.9, the reverse only 0.1.
    EXPECT_LE (largestStartMove (fromWav.chords, fromMp3.chords), beat);
    EXPECT_LE (largestStartMove (fromMp3.chords, fromWav.chords), beat);
}
