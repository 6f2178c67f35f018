#include "app/audio/AudioEngine.h"

#include "analysis/HeldAudio.h"
#include "app/analysis/AudioFormats.h"
#include "app/analysis/ProcessFileWindow.h"
#include "app/audio/UnreadableFile.h"
#include "dsp/signal/AudioInputLimits.h"

#include <algorithm>

double cueForwardTarget (const std::vector<ChordMarker>& markers, double position)
{
    for (const auto& marker : markers)
        if ((double) marker.fTimeInS > position + 0.001)
            return marker.fTimeInS;
    return 0.0;
}

double cueBackTarget (const std::vector<ChordMarker>& markers, double position)
{
    // The chord the position is in: the last one that starts before it.
    auto current = markers.size();
    while (current > 0 && (double) markers[current - 1].fTimeInS >= position)
        --current;
    if (current == 0)
        return 0.0;

    const auto start = markers[current - 1].fTimeInS;
    if (position >= (double) start + 0.4)
        return start;

    // Just after a chord's start the user means the chord before it.
    for (auto earlier = current - 1; earlier > 0; --earlier)
        if (markers[earlier - 1].fTimeInS < start)
            return markers[earlier - 1].fTimeInS;
    return 0.0;
}

AudioEngine::AudioEngine()
{
    transportSource.addChangeListener (this);
    // Without a device the program still analyses and shows files; it is
    // only silent, so there is nothing to report.
    deviceManager.initialiseWithDefaultDevices (0, 2);
    deviceManager.addAudioCallback (&sourcePlayer);
    registerAudioFormats (formatManager);
}

AudioEngine::~AudioEngine()
{
    // Closed first, the device no longer pulls the transport, which then
    // stops when its source goes.
    deviceManager.closeAudioDevice();
    transportSource.setSource (nullptr);
    sourcePlayer.setSource (nullptr);
    deviceManager.removeAudioCallback (&sourcePlayer);
}

void AudioEngine::addListener (Listener* listener)
{
    if (std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back (listener);
}

bool AudioEngine::loadFile (const juce::File& file)
{
    // A named pipe would block this thread in its open until something
    // writes to it: refused before any reader opens it, and what was loaded
    // stays loaded.
    if (const auto special = describeSpecialFile (file); special.isNotEmpty())
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "SDK Demo",
                                                file.getFileName() + " could not be read: " + special + ".");
        return false;
    }

    std::unique_ptr<juce::AudioFormatReader> reader (formatManager.createReaderFor (file));

    // A header without frames would make a source of no length that never
    // plays: refused before anything changes, as the chooser's Cancel leaves
    // everything, so that what was loaded stays loaded and plays on.
    if (reader != nullptr && reader->lengthInSamples <= 0)
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "SDK Demo",
                                                file.getFileName() + " could not be read: it holds no audio.");
        return false;
    }

    // Taking the source away stops the transport without a word to the
    // listeners; stopped here, they hear of it.
    stopTransport();
    callListeners (&Listener::fileLoadStarted);

    // The sources are swapped only while the player is detached. The old
    // reader goes at once, so that readerSource is set exactly while the
    // transport has a source.
    sourcePlayer.setSource (nullptr);
    transportSource.setSource (nullptr);
    readerSource.reset();
    sourceRate = 0.0;

    // A rate or channel count from a damaged header would make the engines
    // analyse hours of audio or allocate gigabytes: such a file is refused
    // before any engine exists, and the last file's chords go with it.
    if (reader != nullptr)
    {
        const auto unsupported = describeUnsupportedAudio (reader->sampleRate, (int) reader->numChannels);
        if (! unsupported.empty())
        {
            analyser.clear();
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "SDK Demo",
                                                    file.getFileName() + " cannot be analysed: " + unsupported + ".");
            return false;
        }
    }

    // A cancelled analysis leaves no chords; the file is played all the same.
    {
        const juce::ScopedValueSetter<bool> busy (analysing, true);
        analyseWithProgressWindow (file, analyser);
    }
    if (chordModeAfterAnalysis.has_value())
    {
        analyser.setChordMode (*chordModeAfterAnalysis);
        chordModeAfterAnalysis.reset();
    }

    if (reader == nullptr)
    {
        juce::AlertWindow::showMessageBoxAsync (
            juce::MessageBoxIconType::WarningIcon, "SDK Demo",
            file.getFileName() + " could not be read: " + describeUnreadableFile (file, formatManager) + ".");
        return false;
    }

    // What the user should know of the file and its chords, in one message.
    juce::StringArray notes;
    if (const auto info = analyser.getFileInfo(); info.bShorterThanItsHeader && info.fSampleRate > 0.0)
        notes.add (file.getFileName() + " is shorter than its header claims: it holds "
                   + describeHeldAudio (info.iLengthInSamples, info.fSampleRate) + " of audio.");
    if (const auto numOfNonFinite = analyser.getNumOfNonFiniteSamples(); numOfNonFinite > 0)
        notes.add (file.getFileName() + " holds " + juce::String (numOfNonFinite)
                   + " samples that are NaN or infinite; the chords take the parts that hold them for silence.");
    if (const auto numOfOutOfRange = analyser.getNumOfOutOfRangeSamples(); numOfOutOfRange > 0)
        notes.add (
            file.getFileName() + " holds " + juce::String (numOfOutOfRange) + " samples beyond "
            + juce::String ((juce::int64) kMaxSampleMagnitude)
            + " in magnitude, outside the range the analysis handles; the chords and beats may be missing or wrong.");
    if (const auto beatGridNote = analyser.getBeatGridNote(); beatGridNote.isNotEmpty())
        notes.add (file.getFileName() + " has chords without a beat grid: " + beatGridNote + ".");
    if (! notes.isEmpty())
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "SDK Demo",
                                                notes.joinIntoString ("\n"));

    // The transport resamples from the file's rate to the device's.
    auto fileRate = analyser.getFileInfo().fSampleRate;
    if (fileRate <= 0.0)
        fileRate = reader->sampleRate;

    readerSource = std::make_unique<juce::AudioFormatReaderSource> (reader.release(), true);
    sourceRate = fileRate;
    transportSource.setSource (readerSource.get(), 0, nullptr, sourceRate);
    sourcePlayer.setSource (&transportSource);
    return true;
}

void AudioEngine::setChordMode (int mode)
{
    if (analysing)
        chordModeAfterAnalysis = mode;
    else
        analyser.setChordMode (mode);
}

const std::vector<ChordMarker>& AudioEngine::getMarkers() const
{
    return analyser.getMarkers();
}

AudioFileInfo AudioEngine::getFileInfo() const
{
    return analyser.getFileInfo();
}

// The transport counts in the device's frames once a device has prepared it,
// and then knows its length in seconds; before, it counts in the source's own
// frames and knows no seconds.
void AudioEngine::setPosition (double seconds)
{
    if (transportSource.getLengthInSeconds() > 0.0)
        transportSource.setPosition (seconds);
    else
        transportSource.setNextReadPosition ((juce::int64) (seconds * sourceRate));
}

double AudioEngine::getPosition() const
{
    if (transportSource.getLengthInSeconds() > 0.0)
        return transportSource.getCurrentPosition();
    return sourceRate > 0.0 ? (double) transportSource.getNextReadPosition() / sourceRate : 0.0;
}

bool AudioEngine::hasStreamFinished() const
{
    // The transport's own test reads its source without looking whether it
    // has one.
    return readerSource != nullptr && transportSource.hasStreamFinished();
}

bool AudioEngine::isPlaying() const
{
    return transportSource.isPlaying();
}

void AudioEngine::togglePlayStop()
{
    if (transportSource.isPlaying())
        stop();
    else
        start();
}

void AudioEngine::start()
{
    if (transportSource.isPlaying())
        return;
    if (hasStreamFinished())
        transportSource.setPosition (0.0);
    transportSource.start();
}

void AudioEngine::stop()
{
    stopTransport();
    setPosition (0.0);
}

void AudioEngine::cueForward()
{
    setPosition (cueForwardTarget (getMarkers(), getPosition()));
}

void AudioEngine::cueBack()
{
    setPosition (cueBackTarget (getMarkers(), getPosition()));
}

juce::String AudioEngine::getLibraryVersion()
{
    return AudioAnalyser::getLibraryVersion();
}

void AudioEngine::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != &transportSource)
        return;

    // Every start and stop of the transport, the end of the file included,
    // is announced here: the position timer runs exactly while it plays.
    if (transportSource.isPlaying())
        startTimer (20);
    else
        stopTimer();
    callListeners (&Listener::playbackStateChanged);
}

void AudioEngine::timerCallback()
{
    if (transportSource.isPlaying())
        callListeners (&Listener::playbackPositionChanged);
}

// AudioTransportSource::stop waits, up to a second, until the device's
// callback has faded the sound out; without a running device no callback
// comes. The transport then stops at once when its source is selected again,
// which also rewinds it, and its listeners are told as stop would tell them.
void AudioEngine::stopTransport()
{
    if (! transportSource.isPlaying())
        return;

    if (isDeviceRunning())
    {
        transportSource.stop();
        return;
    }

    transportSource.setSource (readerSource.get(), 0, nullptr, sourceRate);
    transportSource.sendChangeMessage();
}

bool AudioEngine::isDeviceRunning() const
{
    auto* device = deviceManager.getCurrentAudioDevice();
    return device != nullptr && device->isPlaying();
}

// From the last registered to the first.
void AudioEngine::callListeners (void (Listener::*call)())
{
    for (auto i = listeners.size(); i > 0; --i)
        (listeners[i - 1]->*call)();
}
