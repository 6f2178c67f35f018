#include "app/analysis/AudioFormats.h"
#include "tests/app/MessageLoop.h"
#include "tests/app/TemporaryFolder.h"
#include "tests/app/ViewTestSupport.h"

#include <gtest/gtest.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <vector>

// What the application relies on in JUCE, its build and its platform: the
// modal loop, the waveform summary, the audio formats, the display and the
// audio devices.

namespace
{

// One second of a 440-Hz sine, 44.1 kHz, mono, 16-bit.
void writeOneSecondWav (const juce::File& file)
{
    constexpr int sampleRate = 44100;
    juce::AudioBuffer<float> buffer (1, sampleRate);
    for (int i = 0; i < sampleRate; ++i)
        buffer.setSample (
            0, i, 0.5f * std::sin (juce::MathConstants<float>::twoPi * 440.0f * float (i) / float (sampleRate)));

    auto stream = std::make_unique<juce::FileOutputStream> (file);
    ASSERT_TRUE (stream->openedOk());
    std::unique_ptr<juce::AudioFormatWriter> writer (
        juce::WavAudioFormat().createWriterFor (stream.get(), sampleRate, 1, 16, {}, 0));
    ASSERT_NE (writer, nullptr);
    stream.release(); // the writer owns the stream now
    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples()));
}

std::vector<juce::String> formatNames (juce::AudioFormatManager& manager)
{
    std::vector<juce::String> names;
    for (int i = 0; i < manager.getNumKnownFormats(); ++i)
        names.push_back (manager.getKnownFormat (i)->getFormatName());
    return names;
}

// A worker in a modal progress window: it either finishes after a few steps
// or, when told to wait, runs until it is asked to stop.
class Worker final : public juce::ThreadWithProgressWindow
{
public:
    explicit Worker (bool waitForCancel)
        : ThreadWithProgressWindow ("Working", true, true, -1), waitsForCancel (waitForCancel)
    {
    }

    void run() override
    {
        for (int step = 0; waitsForCancel || step < 10; ++step)
        {
            if (threadShouldExit())
                break;
            setProgress (waitsForCancel ? -1.0 : step / 10.0);
            wait (5);
        }
        ended = true;
    }

    std::atomic<bool> ended { false };

private:
    const bool waitsForCancel;
};

struct Callbacks final : public juce::AudioIODeviceCallback
{
    void audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outputs, int numOutputs,
                                           int numSamples, const juce::AudioIODeviceCallbackContext&) override
    {
        for (int channel = 0; channel < numOutputs; ++channel)
            if (outputs[channel] != nullptr)
                juce::FloatVectorOperations::clear (outputs[channel], numSamples);
        ++count;
    }

    void audioDeviceAboutToStart (juce::AudioIODevice*) override {}
    void audioDeviceStopped() override {}

    std::atomic<int> count { 0 };
};

} // namespace

TEST (Toolchain, ModalProgressWindowReturnsTrueWhenTheWorkerFinishes)
{
    Worker worker (false);
    EXPECT_TRUE (worker.runThread());
    EXPECT_TRUE (worker.ended);
}

TEST (Toolchain, CancellingEveryModalComponentStopsTheWorkerWithoutKillingIt)
{
    Worker worker (true);
    juce::Timer::callAfterDelay (100, [] { juce::ModalComponentManager::getInstance()->cancelAllModalComponents(); });
    EXPECT_FALSE (worker.runThread());
    // With no time-out the worker was waited for, never killed: it left its
    // loop by itself.
    EXPECT_TRUE (worker.ended);
    EXPECT_FALSE (worker.isThreadRunning());
}

TEST (Toolchain, WaveformSummaryOfAOneSecondFileLoadsFully)
{
    TemporaryFolder folder;
    const auto file = folder.getChildFile ("one-second.wav");
    ASSERT_NO_FATAL_FAILURE (writeOneSecondWav (file));

    juce::AudioFormatManager formats;
    registerAudioFormats (formats);
    juce::AudioThumbnailCache cache (4);
    juce::AudioThumbnail thumbnail (512, formats, cache);
    ASSERT_TRUE (thumbnail.setSource (new juce::FileInputSource (file)));

    ASSERT_TRUE (dispatchUntil ([&] { return thumbnail.isFullyLoaded(); }));
    EXPECT_DOUBLE_EQ (thumbnail.getTotalLength(), 1.0);
    EXPECT_EQ (thumbnail.getNumChannels(), 1);
    // The sine's peaks are in the summary: it read the samples, not only the header.
    EXPECT_NEAR (thumbnail.getApproximatePeak(), 0.5f, 0.01f);
}

// JUCE's basic formats first, then our mp3 and wma reader.
TEST (Toolchain, RegisterAudioFormatsListsTheFormatsInOrder)
{
    juce::AudioFormatManager manager;
    registerAudioFormats (manager);
    EXPECT_EQ (formatNames (manager),
               (std::vector<juce::String> { "WAV file", "AIFF file", "FLAC file", "Ogg-Vorbis file", "MP3/WMA file" }));
}

TEST (Toolchain, WindowCentresOnTheTestScreen)
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE (display, nullptr);
    const auto userArea = display->userArea;
    EXPECT_EQ (userArea, juce::Rectangle<int> (0, 0, 1920, 1040));

    juce::DocumentWindow window ("Toolchain", juce::Colours::black, juce::DocumentWindow::allButtons);
    window.centreWithSize (userArea.getWidth() / 2, userArea.getHeight() / 3);
    window.setVisible (true);
    EXPECT_EQ (window.getBounds(), juce::Rectangle<int> (480, 347, 960, 346));
}

TEST (Toolchain, DefaultDevicesOpenWithoutASoundCard)
{
    juce::AudioDeviceManager devices;
    const auto error = devices.initialiseWithDefaultDevices (0, 2);
    SCOPED_TRACE (error.toStdString());

    // Whatever the machine has: no device at all, or one with two outputs and
    // no inputs.
    if (auto* device = devices.getCurrentAudioDevice())
    {
        EXPECT_EQ (device->getActiveInputChannels().countNumberOfSetBits(), 0);
        EXPECT_EQ (device->getActiveOutputChannels().countNumberOfSetBits(), 2);
    }
    devices.closeAudioDevice();
}

// Runs only in its own CTest entry, where HOME's .asoundrc makes ALSA's null
// device the default output.
TEST (NullAudio, DefaultDeviceOpensAndRuns)
{
    const auto asoundrc = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".asoundrc");
    if (! asoundrc.loadFileAsString().contains ("type null"))
        GTEST_SKIP() << "needs ALSA's null device as the default output (its own CTest entry sets it)";

    juce::AudioDeviceManager devices;
    EXPECT_EQ (devices.initialiseWithDefaultDevices (0, 2), juce::String());
    auto* device = devices.getCurrentAudioDevice();
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (device->getTypeName(), "ALSA");
    EXPECT_EQ (device->getActiveOutputChannels().countNumberOfSetBits(), 2);

    Callbacks callbacks;
    devices.addAudioCallback (&callbacks);
    EXPECT_TRUE (dispatchUntil ([&] { return callbacks.count > 10; }));
    devices.removeAudioCallback (&callbacks);
    devices.closeAudioDevice();
}

TEST (Runner, DISABLED_FailsOnPurpose)
{
    FAIL() << "fails on purpose: the run that includes it must exit with a failure";
}
