#pragma once

#include "app/analysis/AudioAnalyser.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <memory>
#include <optional>
#include <vector>

// Where "next chord" goes from the position (seconds): the first marker that
// starts more than a millisecond after it, or 0 past the last one. The
// transport truncates every position it is given to whole samples, so a
// marker it was sent to reads back a little early; without the millisecond
// the same marker would be found again and the cue would never move on.
// The markers stand in time order.
double cueForwardTarget (const std::vector<ChordMarker>& markers, double position);

// Where "previous chord" goes from the position (seconds): the start of the
// chord the position is in, or the chord before that while the position is
// still within 0.4 s of its start; 0 before the first marker.
double cueBackTarget (const std::vector<ChordMarker>& markers, double position);

// Everything that turns a file into sound and chords: the audio device, the
// transport that plays the loaded file, the analysis, the loading of a file
// (analysis first, then the playback source), the transport commands and a
// 20 ms timer that reports the playback position; the timer runs only while
// the file plays.
//
// Without a device that opens, everything but the sound works: the transport
// is never pulled, so it plays with its position standing still, and a
// position set by the user is kept in the file's own frames.
//
// Message thread only. The engine has no lock of its own: the transport's
// source is replaced only while the device's player is detached from it.
class AudioEngine final : private juce::ChangeListener,
                          private juce::Timer
{
public:
    // Listeners are not owned and are not deleted through this interface;
    // they ask the engine for the state they need.
    class Listener
    {
    public:
        // The transport started or stopped, or reached the end of the file.
        virtual void playbackStateChanged() = 0;
        // A file was taken for loading: playback has stopped, the file that
        // was loaded goes, and the new one's analysis begins.
        virtual void fileLoadStarted() = 0;
        // Every 20 ms while the transport plays.
        virtual void playbackPositionChanged() = 0;

    protected:
        ~Listener() = default;
    };

    AudioEngine();
    ~AudioEngine() override;

    // Registers a listener once; there is no removal, as the only listener
    // lives as long as the engine.
    void addListener (Listener* listener);

    // Stops what played, tells the listeners, analyses the file behind the
    // modal progress window and makes it the transport's source, stopped at
    // 0; a cancelled analysis still loads the file, without chords. Answers
    // whether the file became the playback source: when no reader can be made
    // for it, or its rate or channel count lies outside what the system
    // analyses (then before any analysis), the transport is left without a
    // source, the last file's chords are gone, the user is told, and false
    // comes back. A file that a reader takes but that holds no frames (a
    // header alone) is refused before anything changes: the user is told,
    // false comes back, and the file that was loaded stays, playing or not.
    // A file that holds NaN or infinite samples, or samples beyond the
    // magnitude the analysis handles, loads, and the user is told how many;
    // so is one shorter than its header claims, with the frames it holds, and
    // one without a beat grid (a rate too low for one, or no beats found),
    // with chords that change anywhere.
    bool loadFile (const juce::File& file);

    // Whether a file is the transport's source.
    bool isFileLoaded() const { return readerSource != nullptr; }

    // The vocabulary by its DictionaryType number, as AudioAnalyser takes it:
    // 1 the extended vocabulary, 0 major and minor chords only. A change
    // that arrives while an analysis runs (a notification queued before the
    // load, delivered by the progress window's message loop) takes effect
    // when it ends: the worker collects the chords meanwhile.
    void setChordMode (int mode);
    const std::vector<ChordMarker>& getMarkers() const;
    AudioFileInfo getFileInfo() const;

    void setPosition (double seconds);
    double getPosition() const;
    bool hasStreamFinished() const;
    bool isPlaying() const;

    // Stops when playing, else starts.
    void togglePlayStop();
    // Starts from 0 once the end of the file was reached.
    void start();
    // Stops and rewinds to 0; returns at once, with or without a running
    // device.
    void stop();
    void cueForward();
    void cueBack();

    static juce::String getLibraryVersion();

    // The formats the engine reads, lent to the waveform view so that both
    // read the same files.
    juce::AudioFormatManager& getFormatManager() noexcept { return formatManager; }

    // A read-only view of the transport, for listeners and tests.
    const juce::AudioTransportSource& getTransportSource() const noexcept { return transportSource; }

private:
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void timerCallback() override;

    void callListeners (void (Listener::*call)());

    // Stops the transport without waiting for a device that never pulls it;
    // may rewind it to 0.
    void stopTransport();
    bool isDeviceRunning() const;

    juce::AudioFormatManager formatManager;
    juce::AudioTransportSource transportSource;
    juce::AudioDeviceManager deviceManager;
    juce::AudioSourcePlayer sourcePlayer;
    std::unique_ptr<juce::AudioFormatReaderSource> readerSource;
    double sourceRate = 0.0; // the rate the transport resamples readerSource from
    AudioAnalyser analyser;
    bool analysing = false;                    // while the progress window's worker owns the analyser
    std::optional<int> chordModeAfterAnalysis; // setChordMode's argument, passed on as it came
    std::vector<Listener*> listeners;

    JUCE_DECLARE_NON_COPYABLE (AudioEngine)
};
