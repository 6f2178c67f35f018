#include "app/analysis/AudioAnalyser.h"
#include "dsp/platform/AlignedMemory.h"
#include "dsp/signal/AudioInputLimits.h"
#include "tests/app/AnalysisFixtures.h"
#include "tests/app/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

// The analyser and the reference in tools/analyse run the one analysis
// driver over their own readers (JUCE's and libsndfile's), so its chords
// must be the reference's, bit for bit. Both read 32-bit float WAV exactly,
// so any difference is a fault in an adapter.

namespace
{

// The libraries' allocator refuses everything while this lives: engines
// cannot be made, and result objects raise std::bad_alloc.
class FailingLibraryMemory final
{
public:
    FailingLibraryMemory() : saved (memoryHooks)
    {
        memoryHooks.allocate = [] (std::int64_t, std::int64_t) -> void* { return nullptr; };
    }

    ~FailingLibraryMemory() { memoryHooks = saved; }

private:
    const MemoryHooks saved;
};

class AudioAnalyserTest : public testing::Test
{
protected:
    juce::File write (const juce::String& name, const TestAudio& audio) const
    {
        const auto file = folder.getChildFile (name);
        writeFloatWav (file, audio);
        return file;
    }

    TemporaryFolder folder;
};

void analyse (AudioAnalyser& analyser, const juce::File& file)
{
    AnalysisProgress progress;
    analyser.analyse (file, progress);
}

double lengthInS (const TestAudio& audio)
{
    return (double) audio.numFrames() / audio.sampleRate;
}

void expectFileInfo (const AudioFileInfo& info, juce::int64 length, double rate, int channels)
{
    EXPECT_EQ (info.iLengthInSamples, length);
    EXPECT_EQ (info.fSampleRate, rate);
    EXPECT_EQ (info.iNumOfChannels, channels);
}

void expectSameMarkers (const std::vector<ChordMarker>& actual, const std::vector<ChordMarker>& expected)
{
    ASSERT_EQ (actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
    {
        EXPECT_EQ (actual[i].fTimeInS, expected[i].fTimeInS);
        EXPECT_EQ (actual[i].label, expected[i].label);
        EXPECT_EQ (actual[i].fConfidence, expected[i].fConfidence);
    }
}

// The analyser's chords of the file, and after each change of vocabulary,
// against the reference driver on the tracker's beats.
void expectReferenceChordsWithBothVocabularies (const juce::File& file, const TestAudio& audio)
{
    AudioAnalyser analyser;
    analyse (analyser, file);
    expectFileInfo (analyser.getFileInfo(), audio.numFrames(), audio.sampleRate, (int) audio.channels.size());

    const auto extended = referenceAnalysis (file, DictionaryType::extended, BeatGrid::tracker);
    const auto majorMinor = referenceAnalysis (file, DictionaryType::majorMinor, BeatGrid::tracker);
    // A test that means something: a beat grid and chord changes.
    ASSERT_FALSE (extended.beats.empty());
    ASSERT_GE (extended.chords.size(), 4u);
    ASSERT_GE (majorMinor.chords.size(), 4u);

    {
        SCOPED_TRACE ("extended vocabulary");
        expectSameChords (analyser.getMarkers(), extended, lengthInS (audio));
    }
    {
        SCOPED_TRACE ("major and minor");
        analyser.setChordMode (0);
        expectSameChords (analyser.getMarkers(), majorMinor, lengthInS (audio));
    }
    {
        SCOPED_TRACE ("an unknown mode keeps major and minor");
        analyser.setChordMode (5);
        expectSameChords (analyser.getMarkers(), majorMinor, lengthInS (audio));
    }
    {
        SCOPED_TRACE ("back to the extended vocabulary");
        analyser.setChordMode (1);
        expectSameChords (analyser.getMarkers(), extended, lengthInS (audio));
    }
}

} // namespace

TEST_F (AudioAnalyserTest, ChordsEqualTheReferenceDriversWithBothVocabularies)
{
    const auto audio = rhythmFixture ("band-4-4-100");
    ASSERT_NE (audio.numFrames() % 1024, 0);
    expectReferenceChordsWithBothVocabularies (write ("band.wav", audio), audio);
}

TEST_F (AudioAnalyserTest, AFileOfWholeBlocksEndingInAnEmptyBlockEqualsTheReferenceDriver)
{
    const auto whole = rhythmFixture ("band-4-4-100");
    const auto audio = cropped (whole, whole.numFrames() / 1024 * 1024);
    expectReferenceChordsWithBothVocabularies (write ("band-whole-blocks.wav", audio), audio);
}

TEST_F (AudioAnalyserTest, ARateTheTrackerRefusesGivesChordsWithoutABeatGrid)
{
    const auto audio = triads (8000, 12.0);
    const auto file = write ("8000.wav", audio);

    AudioAnalyser analyser;
    analyse (analyser, file);
    expectFileInfo (analyser.getFileInfo(), 96000, 8000.0, 1);

    const auto extended = referenceAnalysis (file, DictionaryType::extended, BeatGrid::none);
    ASSERT_GE (extended.chords.size(), 4u);
    expectSameChords (analyser.getMarkers(), extended, lengthInS (audio));

    analyser.setChordMode (0);
    expectSameChords (analyser.getMarkers(), referenceAnalysis (file, DictionaryType::majorMinor, BeatGrid::none),
                      lengthInS (audio));
}

TEST_F (AudioAnalyserTest, FilesThatCannotBeAnalysedLeaveNoMarkersAndNothingToCollect)
{
    const auto earlier = write ("earlier.wav", triads (44100, 6.0));
    const auto noFrames = write ("no-frames.wav", TestAudio { { {} }, 44100 });
    const auto triadsFile = write ("triads.wav", triads (22050, 4.0));

    const auto noReader = folder.getChildFile ("random-bytes.wav");
    juce::Random random (34);
    juce::MemoryBlock bytes (4096);
    random.fillBitsRandomly (bytes.getData(), bytes.getSize());
    ASSERT_TRUE (noReader.replaceWithData (bytes.getData(), bytes.getSize()));

    struct Case
    {
        const char* what;
        juce::File file;
        AudioFileInfo info;
        bool refuseEngines;
    };
    const Case cases[] = {
        { "no frames", noFrames, { 0, 44100.0, 1 }, false },
        { "no reader", noReader, {}, false },
        { "a chord engine that cannot be made", triadsFile, { 88200, 22050.0, 1 }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        AudioAnalyser analyser;
        analyse (analyser, earlier);
        ASSERT_FALSE (analyser.getMarkers().empty());

        AnalysisProgress progress;
        int blocks = 0;
        progress.callback = [&blocks] { ++blocks; };
        {
            std::optional<FailingLibraryMemory> failing;
            if (c.refuseEngines)
                failing.emplace();
            analyser.analyse (c.file, progress);
        }

        EXPECT_TRUE (analyser.getMarkers().empty());
        expectFileInfo (analyser.getFileInfo(), c.info.iLengthInSamples, c.info.fSampleRate, c.info.iNumOfChannels);
        EXPECT_EQ (blocks, 0);

        // Not analysed: the engines of the earlier file are not asked again.
        analyser.setChordMode (0);
        EXPECT_TRUE (analyser.getMarkers().empty());
    }
}

TEST_F (AudioAnalyserTest, NonFiniteSamplesAreCountedAsTheReferenceDriverCountsThem)
{
    // Spread over both channels and several blocks, the last in the final
    // frame; the count starts again with every file.
    auto audio = triads (44100, 4.0);
    audio.channels.push_back (audio.channels[0]);
    const auto last = (size_t) audio.numFrames() - 1;
    audio.channels[0][10] = std::numeric_limits<float>::quiet_NaN();
    audio.channels[1][5000] = std::numeric_limits<float>::infinity();
    audio.channels[0][70000] = -std::numeric_limits<float>::infinity();
    audio.channels[1][last] = std::numeric_limits<float>::quiet_NaN();
    const auto file = write ("non-finite.wav", audio);
    const auto clean = write ("clean.wav", triads (44100, 4.0));

    AudioAnalyser analyser;
    analyse (analyser, file);
    EXPECT_EQ (analyser.getNumOfNonFiniteSamples(), 4);
    EXPECT_EQ (referenceAnalysis (file, DictionaryType::extended, BeatGrid::tracker).nonFiniteSamples, 4);

    analyse (analyser, clean);
    EXPECT_EQ (analyser.getNumOfNonFiniteSamples(), 0);
}

// Finite samples beyond the magnitude the analysis handles are counted as
// the reference driver counts them: not the largest one within it, not an
// infinity, every one beyond it of either sign.
TEST_F (AudioAnalyserTest, SamplesBeyondTheHandledMagnitudeAreCountedAsTheReferenceDriverCountsThem)
{
    auto audio = triads (44100, 4.0);
    audio.channels.push_back (audio.channels[0]);
    audio.channels[0][10] = kMaxSampleMagnitude;
    audio.channels[0][11] = std::nextafter (kMaxSampleMagnitude, std::numeric_limits<float>::infinity());
    audio.channels[1][5000] = -1.0e17f;
    audio.channels[1][6000] = std::numeric_limits<float>::infinity();
    audio.channels[0][70000] = std::numeric_limits<float>::max();
    const auto file = write ("huge.wav", audio);

    AudioAnalyser analyser;
    analyse (analyser, file);
    EXPECT_EQ (analyser.getNumOfOutOfRangeSamples(), 3);
    EXPECT_EQ (analyser.getNumOfNonFiniteSamples(), 1);
    EXPECT_EQ (referenceAnalysis (file, DictionaryType::extended, BeatGrid::tracker).outOfRangeSamples, 3);

    analyse (analyser, write ("clean.wav", triads (44100, 4.0)));
    EXPECT_EQ (analyser.getNumOfOutOfRangeSamples(), 0);
}

// Below 11025 Hz the tracker refuses the rate: the chords come without a
// beat grid, and the analyser says why. At 11025 Hz there is nothing to say.
TEST_F (AudioAnalyserTest, ARateTooLowForTheTrackerIsNamedAndTheChordsStillCome)
{
    AudioAnalyser analyser;
    analyse (analyser, write ("triads-8000.wav", triads (8000, 6.0)));
    EXPECT_FALSE (analyser.getMarkers().empty());
    EXPECT_EQ (analyser.getBeatGridNote(), "the beat grid needs at least 11025 Hz");

    analyse (analyser, write ("triads-11025.wav", triads (11025, 6.0)));
    EXPECT_FALSE (analyser.getMarkers().empty());
    EXPECT_EQ (analyser.getBeatGridNote(), "");
}

// Two seconds of strikes are too few for the tracker to find beats: the
// chords are those without a beat grid, and the analyser says why, also
// after a change of vocabulary; the next file with beats says nothing.
TEST_F (AudioAnalyserTest, ABeatTrackerThatFindsNoBeatsIsNamedAndTheChordsStillCome)
{
    AudioAnalyser analyser;
    const auto file = write ("two-seconds.wav", triads (44100, 2.0));
    analyse (analyser, file);
    EXPECT_EQ (analyser.getBeatGridNote(), "the beat tracker found no beats");
    expectSameChords (analyser.getMarkers(), referenceAnalysis (file, DictionaryType::extended, BeatGrid::none), 2.0);
    analyser.setChordMode (0);
    EXPECT_EQ (analyser.getBeatGridNote(), "the beat tracker found no beats");

    analyse (analyser, write ("six-seconds.wav", triads (44100, 6.0)));
    EXPECT_FALSE (analyser.getMarkers().empty());
    EXPECT_EQ (analyser.getBeatGridNote(), "");
}

TEST_F (AudioAnalyserTest, ClearForgetsTheAnalysis)
{
    auto audio = triads (44100, 6.0);
    audio.channels[0][3] = std::numeric_limits<float>::quiet_NaN();
    AudioAnalyser analyser;
    analyse (analyser, write ("triads.wav", audio));
    ASSERT_FALSE (analyser.getMarkers().empty());

    analyser.clear();
    EXPECT_TRUE (analyser.getMarkers().empty());
    expectFileInfo (analyser.getFileInfo(), 0, 0.0, 0);
    EXPECT_EQ (analyser.getNumOfNonFiniteSamples(), 0);

    // Nothing is left to collect the chords from.
    analyser.setChordMode (0);
    EXPECT_TRUE (analyser.getMarkers().empty());
}

TEST_F (AudioAnalyserTest, RunningOutOfMemoryInACollectionLeavesNoChordsAndKeepsTheEngines)
{
    const auto file = write ("triads.wav", triads (44100, 6.0));
    AudioAnalyser analyser;
    analyse (analyser, file);
    const auto chords = analyser.getMarkers();
    ASSERT_FALSE (chords.empty());

    {
        FailingLibraryMemory failing;
        analyser.setChordMode (1);
    }
    EXPECT_TRUE (analyser.getMarkers().empty());

    analyser.setChordMode (1);
    expectSameMarkers (analyser.getMarkers(), chords);
}

TEST_F (AudioAnalyserTest, ACancelBeforeAnyFinishingStepEndsWithoutChords)
{
    const auto audio = triads (44100, 6.0);
    const auto file = write ("triads.wav", audio);
    const auto numBlocks = int (audio.numFrames() / 1024 + 1);

    // The callback runs after each block and before each of the four
    // finishing steps (the engine's finish, the tracker's finish, the beat
    // tracking, the collection). A cancel raised on its call numBlocks + k
    // is raised while step k - 1 runs, or after the last block for k = 1.
    for (int k = 1; k <= 4; ++k)
    {
        SCOPED_TRACE ("cancel before finishing step " + std::to_string (k));
        AudioAnalyser analyser;
        AnalysisProgress progress;
        int calls = 0;
        progress.callback = [&] {
            if (++calls == numBlocks + k)
                progress.cancel = true;
        };
        analyser.analyse (file, progress);

        EXPECT_EQ (calls, numBlocks + k);
        EXPECT_TRUE (analyser.getMarkers().empty());
        analyser.setChordMode (1);
        EXPECT_TRUE (analyser.getMarkers().empty());
    }

    // Not cancelled, the same file has chords.
    AudioAnalyser analyser;
    analyse (analyser, file);
    EXPECT_FALSE (analyser.getMarkers().empty());
}

// Also the sanitizer tree's check that engines, results and readers are
// replaced and released cleanly.
TEST_F (AudioAnalyserTest, ACancelledAnalysisBetweenTwoCompleteOnesLeavesNoTrace)
{
    const auto bandAudio = rhythmFixture ("band-4-4-100");
    const auto band = write ("band.wav", bandAudio);
    const auto triadsAudio = triads (44100, 6.0);
    const auto triadsFile = write ("triads.wav", triadsAudio);

    AudioAnalyser analyser;
    analyse (analyser, triadsFile);
    ASSERT_FALSE (analyser.getMarkers().empty());

    AnalysisProgress progress;
    int blocks = 0;
    progress.callback = [&] {
        if (++blocks == 100)
            progress.cancel = true;
    };
    analyser.analyse (band, progress);
    EXPECT_EQ (blocks, 100);
    EXPECT_TRUE (analyser.getMarkers().empty());
    expectFileInfo (analyser.getFileInfo(), bandAudio.numFrames(), 44100.0, 1);
    analyser.setChordMode (0);
    EXPECT_TRUE (analyser.getMarkers().empty());

    analyse (analyser, triadsFile);
    expectSameChords (analyser.getMarkers(),
                      referenceAnalysis (triadsFile, DictionaryType::extended, BeatGrid::tracker),
                      lengthInS (triadsAudio));
}

TEST (AudioAnalyser, StartsWithNothingAndNamesTheEngineVersion)
{
    AudioAnalyser analyser;
    EXPECT_TRUE (analyser.getMarkers().empty());
    expectFileInfo (analyser.getFileInfo(), 0, 0.0, 0);
    analyser.setChordMode (0);
    EXPECT_TRUE (analyser.getMarkers().empty());
    EXPECT_EQ (AudioAnalyser::getLibraryVersion(), "2.0");
}
