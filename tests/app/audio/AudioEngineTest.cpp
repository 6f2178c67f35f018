#include "app/audio/AudioEngine.h"
#include "tests/app/AlertWindows.h"
#include "tests/app/AnalysisFixtures.h"
#include "tests/app/MessageLoop.h"
#include "tests/app/SpecialFiles.h"
#include "tests/app/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

// The engine as the program runs it, with whatever audio device the machine
// has: on a machine without a sound card no device opens, the transport is
// never pulled and never prepared, and the program runs without sound.

namespace
{

// Tells what it heard, and in which order the listeners heard it.
struct RecordingListener final : public AudioEngine::Listener
{
    RecordingListener (AudioEngine& engineToAsk, std::vector<int>& sharedLog, int idInLog)
        : engine (engineToAsk), log (sharedLog), id (idInLog)
    {
    }

    void playbackStateChanged() override
    {
        log.push_back (id);
        playingWhenTold.push_back (engine.isPlaying());
    }

    void playbackPositionChanged() override { ++positionReports; }
    void fileLoadStarted() override { ++loadsStarted; }

    AudioEngine& engine;
    std::vector<int>& log;
    const int id;
    std::vector<bool> playingWhenTold;
    int positionReports = 0;
    int loadsStarted = 0;
};

// The transport counts in the device's rate once a device has prepared it,
// and in the file's own frames before.
double sourceLengthInS (const AudioEngine& engine, double fileRate)
{
    const auto& transport = engine.getTransportSource();
    if (transport.getLengthInSeconds() > 0.0)
        return transport.getLengthInSeconds();
    return (double) transport.getTotalLength() / fileRate;
}

bool noDeviceRuns (const AudioEngine& engine)
{
    return engine.getTransportSource().getLengthInSeconds() == 0.0;
}

void dispatchFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// Random bytes under a name that promises a WAV: the analysis and the
// engine both fail to read it.
juce::File writeNoise (const TemporaryFolder& folder, const juce::String& name)
{
    juce::MemoryBlock bytes (4096);
    juce::Random random (36);
    random.fillBitsRandomly (bytes.getData(), bytes.getSize());
    const auto file = folder.getChildFile (name);
    file.replaceWithData (bytes.getData(), bytes.getSize());
    return file;
}

// Cancels the progress window shortly after the analysis started, as its
// Cancel button does.
void cancelAnalysisSoon()
{
    juce::Timer::callAfterDelay (100, [] { juce::ModalComponentManager::getInstance()->cancelAllModalComponents(); });
}

// The audio through JUCE's writer of the format, as 16-bit samples, and then
// cut to the header and keptFrames frames and half of the next: the header
// still claims every frame. The writers put the frames last.
juce::File writeCutShort (juce::AudioFormat& format, const juce::File& file, const TestAudio& audio,
                          juce::int64 keptFrames)
{
    const auto channels = (int) audio.channels.size();
    juce::AudioBuffer<float> buffer (channels, (int) audio.numFrames());
    for (int channel = 0; channel < channels; ++channel)
        buffer.copyFrom (channel, 0, audio.channels[(size_t) channel].data(), buffer.getNumSamples());
    {
        auto stream = std::make_unique<juce::FileOutputStream> (file);
        std::unique_ptr<juce::AudioFormatWriter> writer (
            format.createWriterFor (stream.get(), audio.sampleRate, (unsigned int) channels, 16, {}, 0));
        EXPECT_NE (writer, nullptr);
        if (writer == nullptr)
            return file;
        stream.release();
        writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    }
    const auto frameBytes = 2 * channels;
    const auto header = file.getSize() - audio.numFrames() * frameBytes;
    EXPECT_GT (header, 0);
    EXPECT_LT (header, 200);
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    file.replaceWithData (bytes.getData(), (size_t) (header + keptFrames * frameBytes + frameBytes / 2));
    return file;
}

// The text of the warning box that comes up, which is then closed; empty
// when none comes.
juce::String closeAlertWindow()
{
    if (! dispatchUntil ([] { return findAlertWindow() != nullptr; }))
        return {};
    auto* alert = findAlertWindow();
    const auto text = alert->getDescription();
    alert->exitModalState (0);
    dispatchUntil ([] { return findAlertWindow() == nullptr; });
    return text;
}

class AudioEngineTest : public testing::Test
{
protected:
    juce::File write (const juce::String& name, const TestAudio& audio)
    {
        const auto file = folder.getChildFile (name);
        writeFloatWav (file, audio);
        return file;
    }

    TemporaryFolder folder;
};

} // namespace

TEST_F (AudioEngineTest, LoadFileMakesTheFileTheStoppedSourceAtZeroWithTheAnalysersMarkers)
{
    const auto audio = rhythmFixture ("band-4-4-100");
    const auto file = write ("band.wav", audio);

    AudioEngine engine;
    ASSERT_TRUE (engine.loadFile (file));

    EXPECT_FALSE (engine.isPlaying());
    EXPECT_EQ (engine.getPosition(), 0.0);
    EXPECT_FALSE (engine.hasStreamFinished());
    EXPECT_NEAR (sourceLengthInS (engine, audio.sampleRate), (double) audio.numFrames() / audio.sampleRate, 1.0e-3);

    const auto info = engine.getFileInfo();
    EXPECT_EQ (info.iLengthInSamples, audio.numFrames());
    EXPECT_EQ (info.fSampleRate, (double) audio.sampleRate);
    EXPECT_EQ (info.iNumOfChannels, (int) audio.channels.size());

    AudioAnalyser reference;
    AnalysisProgress progress;
    reference.analyse (file, progress);
    const auto& expected = reference.getMarkers();
    const auto& markers = engine.getMarkers();
    ASSERT_FALSE (expected.empty());
    ASSERT_EQ (markers.size(), expected.size());
    for (size_t i = 0; i < markers.size(); ++i)
    {
        EXPECT_EQ (markers[i].fTimeInS, expected[i].fTimeInS);
        EXPECT_EQ (markers[i].label, expected[i].label);
        EXPECT_EQ (markers[i].fConfidence, expected[i].fConfidence);
    }
    EXPECT_EQ (&engine.getMarkers(), &engine.getMarkers());

    // The vocabulary reaches the analyser.
    engine.setChordMode (0);
    reference.setChordMode (0);
    ASSERT_EQ (engine.getMarkers().size(), reference.getMarkers().size());
    for (size_t i = 0; i < markers.size(); ++i)
        EXPECT_EQ (engine.getMarkers()[i].label, reference.getMarkers()[i].label);

    EXPECT_EQ (AudioEngine::getLibraryVersion(), AudioAnalyser::getLibraryVersion());
}

TEST_F (AudioEngineTest, StopAlwaysLeavesThePositionAt0)
{
    const auto file = write ("triads.wav", triads (44100, 6.0));
    AudioEngine engine;
    ASSERT_TRUE (engine.loadFile (file));

    engine.setPosition (3.0);
    engine.stop();
    EXPECT_EQ (engine.getPosition(), 0.0);

    engine.start();
    EXPECT_TRUE (engine.isPlaying());
    engine.setPosition (3.0);
    engine.stop();
    EXPECT_FALSE (engine.isPlaying());
    EXPECT_EQ (engine.getPosition(), 0.0);
}

TEST_F (AudioEngineTest, ListenersAreToldFromTheLastRegisteredToTheFirstAndOnceEach)
{
    const auto file = write ("triads.wav", triads (44100, 4.0));
    AudioEngine engine;
    std::vector<int> log;
    RecordingListener first (engine, log, 1), second (engine, log, 2);
    engine.addListener (&first);
    engine.addListener (&second);
    engine.addListener (&first);
    ASSERT_TRUE (engine.loadFile (file));
    dispatchFor (50);
    log.clear();

    engine.start();
    ASSERT_TRUE (dispatchUntil ([&] { return log.size() >= 2; }));
    dispatchFor (50);
    EXPECT_EQ (log, (std::vector<int> { 2, 1 }));
    EXPECT_TRUE (first.playingWhenTold.back());

    engine.togglePlayStop();
    ASSERT_TRUE (dispatchUntil ([&] { return log.size() >= 4; }));
    EXPECT_EQ (log, (std::vector<int> { 2, 1, 2, 1 }));
    EXPECT_FALSE (first.playingWhenTold.back());
    EXPECT_FALSE (second.playingWhenTold.back());
}

// Over a minute of silence, so that the file cannot end during the count.
TEST_F (AudioEngineTest, ThePositionIsReportedEvery20msOnlyWhilePlaying)
{
    const auto file = write ("silence.wav", { { std::vector<float> (44100 * 60) }, 44100 });
    AudioEngine engine;
    std::vector<int> log;
    RecordingListener listener (engine, log, 1);
    engine.addListener (&listener);
    ASSERT_TRUE (engine.loadFile (file));

    dispatchFor (200);
    EXPECT_EQ (listener.positionReports, 0);

    engine.start();
    dispatchFor (200);
    EXPECT_GE (listener.positionReports, 3);
    EXPECT_LE (listener.positionReports, 11);
    if (noDeviceRuns (engine))
    {
        // Nothing pulls the transport: it plays, silent, standing still.
        EXPECT_TRUE (engine.isPlaying());
        EXPECT_EQ (engine.getPosition(), 0.0);
    }

    engine.stop();
    dispatchFor (50);
    const auto reportsWhenStopped = listener.positionReports;
    dispatchFor (200);
    EXPECT_EQ (listener.positionReports, reportsWhenStopped);
}

// A load replaces the playing source; the listeners, which show whether the
// file plays, hear that it no longer does.
TEST_F (AudioEngineTest, LoadingWhilePlayingTellsTheListenersThatPlaybackStopped)
{
    const auto first = write ("first.wav", triads (44100, 30.0));
    const auto second = write ("second.wav", triads (44100, 4.0));
    AudioEngine engine;
    std::vector<int> log;
    RecordingListener listener (engine, log, 1);
    engine.addListener (&listener);
    ASSERT_TRUE (engine.loadFile (first));
    engine.start();
    ASSERT_TRUE (dispatchUntil ([&] { return ! listener.playingWhenTold.empty(); }));
    ASSERT_TRUE (listener.playingWhenTold.back());

    ASSERT_TRUE (engine.loadFile (second));
    ASSERT_TRUE (dispatchUntil ([&] { return ! listener.playingWhenTold.back(); }));
    EXPECT_FALSE (engine.isPlaying());
    EXPECT_EQ (engine.getPosition(), 0.0);
}

TEST_F (AudioEngineTest, ACancelledLoadLeavesTheFilePlayableWithoutMarkers)
{
    const auto earlier = write ("earlier.wav", triads (44100, 6.0));
    // Long enough that the analysis is still reading when the cancel comes.
    const auto longAudio = triads (44100, 120.0);
    const auto longFile = write ("long.wav", longAudio);

    AudioEngine engine;
    ASSERT_TRUE (engine.loadFile (earlier));
    ASSERT_FALSE (engine.getMarkers().empty());

    cancelAnalysisSoon();
    EXPECT_TRUE (engine.loadFile (longFile));
    EXPECT_TRUE (engine.getMarkers().empty());
    EXPECT_EQ (engine.getFileInfo().iLengthInSamples, longAudio.numFrames());
    EXPECT_NEAR (sourceLengthInS (engine, 44100.0), 120.0, 1.0e-3);

    engine.start();
    EXPECT_TRUE (engine.isPlaying());
    engine.stop();
}

TEST_F (AudioEngineTest, AFileThatCannotBeReadIsReportedAndTheNextLoadWorks)
{
    const auto good = write ("triads.wav", triads (44100, 4.0));
    const auto noise = writeNoise (folder, "noise.wav");

    AudioEngine engine;
    ASSERT_TRUE (engine.loadFile (good));

    EXPECT_FALSE (engine.loadFile (noise));
    EXPECT_EQ (engine.getTransportSource().getTotalLength(), 0);
    EXPECT_TRUE (engine.getMarkers().empty());

    ASSERT_TRUE (dispatchUntil ([] { return findAlertWindow() != nullptr; }));
    auto* alert = findAlertWindow();
    EXPECT_EQ (alert->getName(), "SDK Demo");
    EXPECT_EQ (alert->getDescription(),
               "SDK Demo. noise.wav could not be read: the WAV file reader does not take its contents.");
    EXPECT_EQ (alert->getAlertType(), juce::MessageBoxIconType::WarningIcon);
    EXPECT_TRUE (alert->isCurrentlyModal());
    alert->exitModalState (0);
    ASSERT_TRUE (dispatchUntil ([] { return findAlertWindow() == nullptr; }));

    // Without a source every command is harmless, and nothing plays.
    engine.togglePlayStop();
    engine.start();
    engine.cueForward();
    engine.cueBack();
    EXPECT_FALSE (engine.isPlaying());
    EXPECT_FALSE (engine.hasStreamFinished());
    EXPECT_EQ (engine.getPosition(), 0.0);
    engine.stop();

    ASSERT_TRUE (engine.loadFile (good));
    EXPECT_FALSE (engine.getMarkers().empty());
    EXPECT_NEAR (sourceLengthInS (engine, 44100.0), 4.0, 1.0e-3);
    engine.start();
    EXPECT_TRUE (engine.isPlaying());
    engine.stop();
}

// A header and no frames, and a header whose frames were cut off, are refused
// before anything changes: the file that was loaded stays loaded and plays on
// with its chords, and no load started. So are a wma of an ASF header without
// packets and an mp3 of an ID3v2 tag and an Info frame without frames, as the
// encoder writes them for no input (tests/app/data/).
TEST_F (AudioEngineTest, AFileThatHoldsNoAudioIsRefusedAndWhatWasLoadedStays)
{
    const auto good = write ("triads.wav", triads (44100, 6.0));
    const auto empty = write ("empty.wav", cropped (triads (44100, 1.0), 0));
    juce::WavAudioFormat wav;
    const auto headerOnly = writeCutShort (wav, folder.getChildFile ("header-only.wav"), triads (44100, 1.0), 0);

    AudioEngine engine;
    std::vector<int> log;
    RecordingListener listener (engine, log, 1);
    engine.addListener (&listener);
    ASSERT_TRUE (engine.loadFile (good));
    dispatchFor (200);
    ASSERT_EQ (findAlertWindow(), nullptr);
    const auto markers = engine.getMarkers().size();
    ASSERT_GT (markers, 0u);
    engine.start();
    ASSERT_TRUE (engine.isPlaying());

    const juce::File data (APP_TEST_DATA);
    for (const auto& refused :
         { empty, headerOnly, data.getChildFile ("header-only.wma"), data.getChildFile ("header-only.mp3") })
    {
        SCOPED_TRACE (refused.getFileName());
        EXPECT_FALSE (engine.loadFile (refused));
        EXPECT_EQ (closeAlertWindow(), "SDK Demo. " + refused.getFileName() + " could not be read: it holds no audio.");
        EXPECT_TRUE (engine.isFileLoaded());
        EXPECT_TRUE (engine.isPlaying());
        EXPECT_EQ (engine.getMarkers().size(), markers);
        EXPECT_EQ (engine.getFileInfo().iLengthInSamples, 6 * 44100);
        EXPECT_NEAR (sourceLengthInS (engine, 44100.0), 6.0, 1.0e-3);
        EXPECT_EQ (listener.loadsStarted, 1);
    }
    engine.stop();
}

// A WAV or an AIFF cut short keeps a header that claims every frame: the
// engine plays and analyses the frames the file holds, as many as the
// analyser reads, with the analyser's chords, and says the file is shorter
// than its header claims.
TEST_F (AudioEngineTest, AFileShorterThanItsHeaderLoadsWhatItHoldsAndSaysSo)
{
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    AudioEngine engine;
    for (auto* format : std::initializer_list<juce::AudioFormat*> { &wav, &aiff })
    {
        SCOPED_TRACE (format->getFormatName());
        const auto file = writeCutShort (*format, folder.getChildFile ("cut" + format->getFileExtensions()[0]),
                                         triads (44100, 8.0), 5 * 44100);
        ASSERT_TRUE (engine.loadFile (file));
        EXPECT_EQ (closeAlertWindow(),
                   "SDK Demo. " + file.getFileName() + " is shorter than its header claims: it holds 5.00 s of audio.");
        EXPECT_EQ (engine.getFileInfo().iLengthInSamples, 5 * 44100);
        EXPECT_TRUE (engine.getFileInfo().bShorterThanItsHeader);
        EXPECT_NEAR (sourceLengthInS (engine, 44100.0), 5.0, 1.0e-3);

        const auto reference = referenceAnalysis (file, DictionaryType::extended, BeatGrid::tracker);
        EXPECT_TRUE (reference.shorterThanHeader);
        EXPECT_EQ (reference.secondsRead, 5.0);
        expectSameChords (engine.getMarkers(), reference, 5.0);
    }
}

// A file cut down to a frame or a few holds less than 0.01 s: the note counts
// its frames rather than saying it holds 0.00 s.
TEST_F (AudioEngineTest, AFileCutToAFewFramesSaysHowManyItHolds)
{
    juce::WavAudioFormat wav;
    AudioEngine engine;
    for (const auto frames : { 1, 7 })
    {
        SCOPED_TRACE (frames);
        const auto file = writeCutShort (wav, folder.getChildFile ("few-" + juce::String (frames) + ".wav"),
                                         triads (44100, 1.0), frames);
        ASSERT_TRUE (engine.loadFile (file));
        EXPECT_EQ (closeAlertWindow().upToFirstOccurrenceOf ("\n", false, false),
                   "SDK Demo. " + file.getFileName() + " is shorter than its header claims: it holds "
                       + juce::String (frames) + (frames == 1 ? " frame" : " frames") + " of audio.");
    }
}

// A named pipe would block the load in its open until something writes to
// it, and JUCE takes a socket for a folder: both are refused before anything
// opens them, and what was loaded stays loaded and plays on.
TEST_F (AudioEngineTest, WhatIsNotARegularFileIsRefusedBeforeItIsOpened)
{
    const auto good = write ("triads.wav", triads (44100, 6.0));
    const auto fifo = folder.getChildFile ("fifo.wav");
    ASSERT_TRUE (makeNamedPipe (fifo));
    const auto socketFile = folder.getChildFile ("sock.wav");
    const BoundSocket boundSocket (socketFile);
    ASSERT_TRUE (boundSocket.isBound());

    AudioEngine engine;
    ASSERT_TRUE (engine.loadFile (good));
    dispatchFor (200);
    ASSERT_EQ (findAlertWindow(), nullptr);
    const auto markers = engine.getMarkers().size();
    engine.start();

    const std::pair<juce::File, juce::String> cases[] = { { fifo, "it is a named pipe" },
                                                          { socketFile, "it is a socket" } };
    for (const auto& [refused, reason] : cases)
    {
        SCOPED_TRACE (refused.getFileName());
        EXPECT_FALSE (engine.loadFile (refused));
        EXPECT_EQ (closeAlertWindow(), "SDK Demo. " + refused.getFileName() + " could not be read: " + reason + ".");
        EXPECT_TRUE (engine.isPlaying());
        EXPECT_EQ (engine.getMarkers().size(), markers);
    }
    engine.stop();
}

// Two seconds of strikes are too few for the tracker: the chords come
// without a beat grid, and the note says why.
TEST_F (AudioEngineTest, AFileWithoutBeatsIsSaidToHaveChordsWithoutABeatGrid)
{
    const auto file = write ("two-seconds.wav", triads (44100, 2.0));
    AudioEngine engine;
    ASSERT_TRUE (engine.loadFile (file));
    EXPECT_FALSE (engine.getMarkers().empty());
    EXPECT_EQ (closeAlertWindow(),
               "SDK Demo. two-seconds.wav has chords without a beat grid: the beat tracker found no beats.");
}

// A rate from a damaged header: 1 Hz makes a file of 2000 frames half an
// hour long, 1 MHz lies above what any recording offers.
TEST_F (AudioEngineTest, AFileOutsideTheSupportedRatesIsRefusedBeforeAnyAnalysis)
{
    const auto good = write ("triads.wav", triads (44100, 4.0));

    struct Case
    {
        int rate;
        const char* description;
    };
    const Case cases[] = {
        { 1, "SDK Demo. rate-1.wav cannot be analysed: the sample rate of 1 Hz lies outside the supported 4000 Hz to "
             "768000 Hz." },
        { 1000000, "SDK Demo. rate-1000000.wav cannot be analysed: the sample rate of 1000000 Hz lies outside the "
                   "supported 4000 Hz to 768000 Hz." },
    };

    AudioEngine engine;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.rate);
        ASSERT_TRUE (engine.loadFile (good));
        ASSERT_FALSE (engine.getMarkers().empty());

        auto audio = triads (44100, 0.05);
        audio.sampleRate = c.rate;
        const auto refused = write ("rate-" + juce::String (c.rate) + ".wav", audio);

        EXPECT_FALSE (engine.loadFile (refused));
        EXPECT_EQ (engine.getTransportSource().getTotalLength(), 0);
        // No analysis started: it would have taken the file's length and rate.
        EXPECT_EQ (engine.getFileInfo().iLengthInSamples, 0);
        EXPECT_EQ (engine.getFileInfo().fSampleRate, 0.0);
        // The earlier file's chords are gone, also after a change of vocabulary.
        EXPECT_TRUE (engine.getMarkers().empty());
        engine.setChordMode (0);
        EXPECT_TRUE (engine.getMarkers().empty());

        ASSERT_TRUE (dispatchUntil ([] { return findAlertWindow() != nullptr; }));
        auto* alert = findAlertWindow();
        EXPECT_EQ (alert->getDescription(), c.description);
        EXPECT_EQ (alert->getAlertType(), juce::MessageBoxIconType::WarningIcon);
        alert->exitModalState (0);
        ASSERT_TRUE (dispatchUntil ([] { return findAlertWindow() == nullptr; }));
        engine.setChordMode (1);
    }
}

// What the user should know of a file's chords comes in one alert, a line
// for each thing: samples beyond the magnitude the analysis handles, and a
// rate too low for a beat grid.
TEST_F (AudioEngineTest, HugeSamplesAndARateTooLowForABeatGridAreReportedInOneAlert)
{
    auto audio = triads (8000, 6.0);
    audio.channels[0][100] = 1.0e17f;
    audio.channels[0][200] = -1.0e20f;
    const auto file = write ("huge-8000.wav", audio);

    AudioEngine engine;
    ASSERT_TRUE (engine.loadFile (file));
    EXPECT_FALSE (engine.getMarkers().empty());

    ASSERT_TRUE (dispatchUntil ([] { return findAlertWindow() != nullptr; }));
    auto* alert = findAlertWindow();
    EXPECT_EQ (alert->getDescription(),
               "SDK Demo. huge-8000.wav holds 2 samples beyond 4294967296 in magnitude, "
               "outside the range the analysis handles; the chords and beats may be "
               "missing or wrong.\nhuge-8000.wav has chords without a beat grid: the beat grid needs "
               "at least 11025 Hz.");
    EXPECT_EQ (alert->getAlertType(), juce::MessageBoxIconType::WarningIcon);
    alert->exitModalState (0);
    ASSERT_TRUE (dispatchUntil ([] { return findAlertWindow() == nullptr; }));
}

TEST_F (AudioEngineTest, NonFiniteSamplesAreReportedAndTheFileStillLoads)
{
    auto audio = triads (44100, 6.0);
    audio.channels[0][100] = std::numeric_limits<float>::quiet_NaN();
    audio.channels[0][200] = std::numeric_limits<float>::infinity();
    audio.channels[0][44100] = -std::numeric_limits<float>::infinity();
    const auto file = write ("non-finite.wav", audio);

    AudioEngine engine;
    ASSERT_TRUE (engine.loadFile (file));
    EXPECT_NEAR (sourceLengthInS (engine, 44100.0), 6.0, 1.0e-3);
    EXPECT_FALSE (engine.getMarkers().empty());

    ASSERT_TRUE (dispatchUntil ([] { return findAlertWindow() != nullptr; }));
    auto* alert = findAlertWindow();
    EXPECT_EQ (alert->getDescription(), "SDK Demo. non-finite.wav holds 3 samples that are NaN or infinite; the "
                                        "chords take the parts that hold them for silence.");
    EXPECT_EQ (alert->getAlertType(), juce::MessageBoxIconType::WarningIcon);
    alert->exitModalState (0);
    ASSERT_TRUE (dispatchUntil ([] { return findAlertWindow() == nullptr; }));

    // A clean file tells nothing.
    ASSERT_TRUE (engine.loadFile (write ("clean.wav", triads (44100, 4.0))));
    dispatchFor (200);
    EXPECT_EQ (findAlertWindow(), nullptr);
}

TEST_F (AudioEngineTest, BeforeAnyLoadTheCommandsDoNothing)
{
    AudioEngine engine;
    engine.togglePlayStop();
    engine.cueForward();
    engine.cueBack();
    engine.setPosition (2.0);
    EXPECT_FALSE (engine.isPlaying());
    EXPECT_FALSE (engine.hasStreamFinished());
    EXPECT_EQ (engine.getPosition(), 0.0);
    EXPECT_TRUE (engine.getMarkers().empty());
    EXPECT_EQ (engine.getFileInfo().iLengthInSamples, 0);
    engine.stop();
}

// Under the sanitizers: a failed, a cancelled and a good load in a row, then
// the engine's end, leave nothing behind.
TEST_F (AudioEngineTest, ThreeLoadsInARowThenTheEngineGoes)
{
    const auto noise = writeNoise (folder, "noise.wav");
    const auto longFile = write ("long.wav", triads (44100, 120.0));
    const auto good = write ("triads.wav", triads (44100, 4.0));
    {
        AudioEngine engine;
        EXPECT_FALSE (engine.loadFile (noise));
        ASSERT_TRUE (dispatchUntil ([] { return findAlertWindow() != nullptr; }));
        findAlertWindow()->exitModalState (0);
        ASSERT_TRUE (dispatchUntil ([] { return findAlertWindow() == nullptr; }));

        cancelAnalysisSoon();
        EXPECT_TRUE (engine.loadFile (longFile));
        EXPECT_TRUE (engine.loadFile (good));
        engine.start();
    }
    dispatchFor (50);
}

// Stopping must not wait for a device that never pulls the transport: Stop,
// the space bar, a load and the program's end while playing all stop it. The
// listeners still hear that playback stopped. Run with no device here, and
// with ALSA's null device in the NullAudio entry.
void expectEveryStopReturnsAtOnce (const juce::File& file)
{
    const auto elapsedMs = [] (const std::function<void()>& action) {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        action();
        return juce::Time::getMillisecondCounterHiRes() - start;
    };

    AudioEngine engine;
    std::vector<int> log;
    RecordingListener listener (engine, log, 1);
    engine.addListener (&listener);
    ASSERT_TRUE (engine.loadFile (file));

    const std::pair<const char*, std::function<void()>> stops[] = {
        { "stop", [&] { engine.stop(); } },
        { "togglePlayStop", [&] { engine.togglePlayStop(); } },
    };
    for (const auto& [name, action] : stops)
    {
        SCOPED_TRACE (name);
        // A wait for the device would cost every stop its second; a busy
        // machine delays one stop now and then. So the fastest of three.
        auto fastestMs = std::numeric_limits<double>::max();
        for (int attempt = 0; attempt < 3; ++attempt)
        {
            // Straight after the start: a device without pace would reach
            // the file's end while the loop waited for the listeners.
            engine.start();
            ASSERT_TRUE (engine.isPlaying());
            fastestMs = std::min (fastestMs, elapsedMs (action));
            EXPECT_FALSE (engine.isPlaying());
            EXPECT_EQ (engine.getPosition(), 0.0);
            ASSERT_TRUE (dispatchUntil (
                [&] { return ! listener.playingWhenTold.empty() && ! listener.playingWhenTold.back(); }));
            listener.playingWhenTold.clear();
        }
        EXPECT_LT (fastestMs, 50.0);
    }

    // A load stops what plays before its analysis; the time up to the
    // analysis window's loop, which includes opening the window, is what the
    // user waits for.
    engine.start();
    EXPECT_TRUE (engine.isPlaying());
    auto windowUpAfterMs = -1.0;
    const auto loadStart = juce::Time::getMillisecondCounterHiRes();
    juce::Timer::callAfterDelay (1, [&] { windowUpAfterMs = juce::Time::getMillisecondCounterHiRes() - loadStart; });
    ASSERT_TRUE (engine.loadFile (file));
    EXPECT_GE (windowUpAfterMs, 0.0);
    EXPECT_LT (windowUpAfterMs, 500.0);

    // The program's end while playing: the fastest of three, as above.
    auto fastestEndMs = std::numeric_limits<double>::max();
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        auto ending = std::make_unique<AudioEngine>();
        ASSERT_TRUE (ending->loadFile (file));
        ending->start();
        fastestEndMs = std::min (fastestEndMs, elapsedMs ([&] { ending.reset(); }));
    }
    EXPECT_LT (fastestEndMs, 50.0);
}

TEST_F (AudioEngineTest, EveryStopReturnsAtOnce)
{
    expectEveryStopReturnsAtOnce (write ("triads.wav", triads (44100, 6.0)));
}

TEST (NullAudioEngine, EveryStopReturnsAtOnce)
{
    const auto asoundrc = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".asoundrc");
    if (! asoundrc.loadFileAsString().contains ("type null"))
        GTEST_SKIP() << "needs ALSA's null device as the default output (its own CTest entry sets it)";

    TemporaryFolder folder;
    const auto file = folder.getChildFile ("triads.wav");
    writeFloatWav (file, triads (44100, 6.0));
    expectEveryStopReturnsAtOnce (file);
}

// Without a device the transport knows no seconds; a position set by the
// user is kept in the file's frames, so that a click or an arrow shows where
// playback would start.
TEST_F (AudioEngineTest, PositionsHoldWithOrWithoutADevice)
{
    const auto file = write ("triads.wav", triads (44100, 6.0));
    AudioEngine engine;
    ASSERT_TRUE (engine.loadFile (file));
    engine.setPosition (2.5);
    EXPECT_NEAR (engine.getPosition(), 2.5, 1.0e-3);
    engine.stop();
    EXPECT_EQ (engine.getPosition(), 0.0);
}

// In its own CTest entry, where ALSA's null device is the default output: a
// real device that pulls as fast as it can, so a file ends in milliseconds.
TEST (NullAudioEngine, PlaysToTheEndThenStartsAgainFrom0)
{
    const auto asoundrc = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".asoundrc");
    if (! asoundrc.loadFileAsString().contains ("type null"))
        GTEST_SKIP() << "needs ALSA's null device as the default output (its own CTest entry sets it)";

    TemporaryFolder folder;
    const auto file = folder.getChildFile ("two-seconds.wav");
    writeFloatWav (file, triads (44100, 2.0));

    AudioEngine engine;
    std::vector<int> log;
    RecordingListener listener (engine, log, 1);
    engine.addListener (&listener);
    ASSERT_TRUE (engine.loadFile (file));
    ASSERT_FALSE (noDeviceRuns (engine));
    EXPECT_NEAR (engine.getTransportSource().getLengthInSeconds(), 2.0, 1.0e-3);

    // With a device the transport moves: positions and stop really apply.
    engine.setPosition (1.5);
    EXPECT_NEAR (engine.getPosition(), 1.5, 1.0e-3);
    engine.stop();
    EXPECT_EQ (engine.getPosition(), 0.0);

    const auto toldOfTheEnd = [&] { return ! listener.playingWhenTold.empty() && ! listener.playingWhenTold.back(); };
    engine.start();
    ASSERT_TRUE (dispatchUntil ([&] { return ! engine.isPlaying() && toldOfTheEnd(); }));
    EXPECT_TRUE (engine.hasStreamFinished());
    EXPECT_GE (engine.getPosition(), 2.0);

    listener.playingWhenTold.clear();
    engine.togglePlayStop();
    EXPECT_LT (engine.getPosition(), 1.0);
    ASSERT_TRUE (dispatchUntil ([&] { return engine.hasStreamFinished() && toldOfTheEnd(); }));
    EXPECT_GE (engine.getPosition(), 2.0);
}
