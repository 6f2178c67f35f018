#include "app/analysis/AudioFormats.h"
#include "app/analysis/ProcessFileWindow.h"
#include "app/view/MainComponent.h"
#include "app/window/MainAppWindow.h"
#include "app/window/pelmoDemoApplication.h"
#include "tests/app/AlertWindows.h"
#include "tests/app/AnalysisFixtures.h"
#include "tests/app/MainComponentChildren.h"
#include "tests/app/MessageLoop.h"
#include "tests/app/TemporaryFolder.h"

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <functional>
#include <iostream>
#include <memory>
#include <thread>

// The program end to end: the real application, window and component, driven
// as a user drives them, under an X server. The one argument names the
// scenario; any failed check makes the exit code 1.

namespace
{

bool failed = false;

void check (bool condition, const juce::String& what)
{
    if (condition)
        return;
    std::cout << "FAILED: " << what << std::endl;
    failed = true;
}

juce::File tempPng (const juce::String& name)
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (name);
}

bool runs (const juce::StringArray& command);

// The X server's screen as a user would see it, taken raw (xwd is quick
// enough to catch a window that is up only for a moment), then converted.
bool captureXScreen (const juce::File& xwd)
{
    xwd.deleteFile();
    return runs ({ "xwd", "-root", "-silent", "-out", xwd.getFullPathName() }) && xwd.existsAsFile();
}

bool convertToPng (const juce::File& xwd, const juce::File& png)
{
    png.deleteFile();
    const auto converted =
        runs ({ "convert", "xwd:" + xwd.getFullPathName(), png.getFullPathName() }) && png.existsAsFile();
    xwd.deleteFile();
    return converted;
}

bool saveXScreenshot (const juce::File& png)
{
    const auto xwd = png.withFileExtension ("xwd");
    return captureXScreen (xwd) && convertToPng (xwd, png);
}

bool runs (const juce::StringArray& command)
{
    juce::ChildProcess process;
    if (! process.start (command))
        return false;
    process.readAllProcessOutput();
    return process.waitForProcessToFinish (120000) && process.getExitCode() == 0;
}

// Runs the command while the message loop goes on, for commands that talk to
// this program's windows through the X server.
bool runsWhileDispatching (const juce::StringArray& command)
{
    juce::ChildProcess process;
    if (! process.start (command, 0))
        return false;
    return dispatchUntil ([&] { return ! process.isRunning(); }) && process.getExitCode() == 0;
}

// Calls the action once, from the message loop the progress window runs,
// as soon as the analysis window is up.
class WhileAnalysing final : private juce::Timer
{
public:
    explicit WhileAnalysing (std::function<void()> actionToRun) : action (std::move (actionToRun)) { startTimer (20); }
    ~WhileAnalysing() override { stopTimer(); }

    bool hasRun() const { return ran; }

private:
    void timerCallback() override
    {
        if (! isAnalysisWindowRunning())
            return;
        // Give the window a moment on the screen before acting on it.
        if (firstSeen == 0)
            firstSeen = juce::Time::getMillisecondCounter();
        if (juce::Time::getMillisecondCounter() - firstSeen < 150)
            return;
        stopTimer();
        ran = true;
        action();
    }

    std::function<void()> action;
    juce::uint32 firstSeen = 0;
    bool ran = false;
};

// The fixture as the ffmpeg tool encodes it, decoded again by the program's
// own reader into a float WAV for the reference driver, which reads WAV only.
bool encodeMp3 (const juce::File& wav, const juce::File& mp3, const juce::File& decoded)
{
    if (! runs ({ "ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-i", wav.getFullPathName(), "-c:a", "libmp3lame",
                  "-b:a", "320k", mp3.getFullPathName() }))
        return false;

    juce::AudioFormatManager formats;
    registerAudioFormats (formats);
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (mp3));
    if (reader == nullptr)
        return false;
    TestAudio audio;
    audio.sampleRate = (int) reader->sampleRate;
    juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        audio.channels.emplace_back (buffer.getReadPointer (channel),
                                     buffer.getReadPointer (channel) + buffer.getNumSamples());
    writeFloatWav (decoded, audio);
    return true;
}

// The zones hold the reference's chords: its labels at its start times over
// the file's length. The program leaves out a last entry that starts at or
// past the end, so the reference may hold one more.
void checkZonesOfTheReference (const MainComponent& component, const Analysis& reference)
{
    const MainComponentChildren children (component);
    const auto& zone = children.thumbnail.getZone();
    const auto info = component.getEngine().getFileInfo();
    const auto length = (double) info.iLengthInSamples / info.fSampleRate;
    const auto& chords = reference.chords;

    check (zone.getNumZones() > 0, "at least one zone");
    check (zone.getNumZones() == (int) chords.size() || zone.getNumZones() == (int) chords.size() - 1,
           "zones " + juce::String (zone.getNumZones()) + " for " + juce::String ((int) chords.size()) + " chords");
    for (int i = 0; i < juce::jmin (zone.getNumZones(), (int) chords.size()); ++i)
    {
        const auto& chord = chords[(size_t) i];
        check (zone.getZoneLabelText (i) == juce::String (chord.label),
               "zone " + juce::String (i) + " label " + zone.getZoneLabelText (i) + ", expected " + chord.label);
        check (zone.getZoneStartFraction (i) == (float) (chord.start / length),
               "zone " + juce::String (i) + " start " + juce::String (zone.getZoneStartFraction (i)) + ", expected "
                   + juce::String ((float) (chord.start / length)));
    }
    if (zone.getNumZones() < (int) chords.size())
        check (chords.back().start >= length, "the reference's extra chord starts at the end");
}

// A red zone line and the black waveform in a snapshot of the content.
void checkSnapshot (const MainComponent& component, const juce::Image& snapshot)
{
    const MainComponentChildren children (component);
    const auto& zone = children.thumbnail.getZone();
    const auto origin = zone.getScreenPosition() - component.getScreenPosition();
    // The waveform lies below the labels' 20-pixel strip.
    const auto waveformMiddle = origin.y + 20 + (zone.getHeight() - 20) / 2;

    const auto isRed = [] (juce::Colour c) { return c.getRed() > 200 && c.getGreen() < 80 && c.getBlue() < 80; };
    // The playhead, at the start while stopped, is drawn above a line there.
    auto first = 0;
    while (first < zone.getNumZones()
           && zone.getPlayhead().getBounds().contains ((int) zone.getZoneLineRectangle (first).getX(), 0))
        ++first;
    check (first < zone.getNumZones(), "a zone line beside the playhead");
    if (first >= zone.getNumZones())
        return;
    const auto lineX = origin.x + (int) zone.getZoneLineRectangle (first).getX();
    auto red = false;
    for (int dx = 0; dx < 2; ++dx)
        red = red || isRed (snapshot.getPixelAt (lineX + dx, waveformMiddle + 20));
    check (red, "a red line at the first visible zone's start");

    auto black = 0;
    for (int x = origin.x; x < origin.x + zone.getWidth(); ++x)
        black += snapshot.getPixelAt (x, waveformMiddle) == juce::Colours::black ? 1 : 0;
    check (black > zone.getWidth() / 2, "the black waveform across the middle row");
}

juce::StringArray zoneLabels (const MainComponent& component)
{
    const MainComponentChildren children (component);
    const auto& zone = children.thumbnail.getZone();
    juce::StringArray labels;
    for (int i = 0; i < zone.getNumZones(); ++i)
        labels.add (zone.getZoneLabelText (i));
    return labels;
}

void pressSpace (MainAppWindow& window)
{
    auto* peer = window.getPeer();
    check (peer != nullptr, "the window has a peer");
    if (peer != nullptr)
        peer->handleKeyPress (juce::KeyPress (' '));
}

void selectVocabulary (MainComponent& component, const juce::String& text)
{
    const MainComponentChildren children (component);
    auto& box = children.chordModeBox;
    for (int i = 0; i < box.getNumItems(); ++i)
        if (box.getItemText (i) == text)
        {
            box.setSelectedItemIndex (i, juce::sendNotificationSync);
            return;
        }
    check (false, "a vocabulary item " + text);
}

class AppDriver final : public pelmoDemoApplication
{
public:
    void initialise (const juce::String& commandLine) override
    {
        pelmoDemoApplication::initialise (commandLine);
        if (getMainWindow() == nullptr)
            return;

        try
        {
            runScenario (getCommandLineParameterArray()[0]);
        }
        catch (const std::exception& e)
        {
            // Whatever stops the scenario, such as a child missing under its
            // component ID, fails it with the reason.
            check (false, e.what());
        }

        if (failed)
            setApplicationReturnValue (1);
        if (! quitRequested && ! stayRunning)
            systemRequestedQuit();
    }

    void shutdown() override
    {
        pelmoDemoApplication::shutdown();
        if (quitRequested)
        {
            const auto seconds = (juce::Time::getMillisecondCounter() - quitRequestedAt) / 1000.0;
            std::cout << "quit " << seconds << " s after the request" << std::endl;
            check (seconds < 10.0, "the quit within 10 s of the request");
        }
        if (failed)
            setApplicationReturnValue (1);
    }

private:
    void runScenario (const juce::String& scenario)
    {
        if (scenario == "wav")
            loadAndUse (false);
        else if (scenario == "mp3")
            loadAndUse (true);
        else if (scenario == "idle")
            loadAndStayIdle();
        else if (scenario == "states")
            statesAsTheUserSeesThem();
        else if (scenario == "keys")
            spaceBarAfterTheVocabularyBox();
        else if (scenario == "notes")
            filesThatAreNotWhatTheySeem();
        else if (scenario == "close")
            quitDuringAnalysis ([this] { getMainWindow()->closeButtonPressed(); });
        else if (scenario == "sigint")
            quitDuringAnalysis ([] { std::raise (SIGINT); });
        else if (scenario == "dropquit")
            quitWhereTheDropsAnalysisEnded();
        else
            check (false, "a known scenario, not \"" + scenario + "\"");
    }

    MainComponent& component() { return getMainWindow()->getMainComponent(); }
    MainComponentChildren children() { return MainComponentChildren (component()); }

    // Drops the band fixture on the window (as WAV, or as an mp3 of it), then
    // checks the zones, the pictures, playing and the vocabulary.
    void loadAndUse (bool asMp3)
    {
        auto file = folder.getChildFile ("band-4-4-100.wav");
        writeFloatWav (file, rhythmFixture ("band-4-4-100"));
        auto referenceFile = file;
        if (asMp3)
        {
            if (! runs ({ "ffmpeg", "-version" }))
            {
                std::cout << "SKIPPED: needs the ffmpeg command-line tool to encode the mp3" << std::endl;
                return;
            }
            referenceFile = folder.getChildFile ("band-4-4-100-decoded.wav");
            const auto mp3 = folder.getChildFile ("band-4-4-100.mp3");
            check (encodeMp3 (file, mp3, referenceFile), "the mp3 encoded and decoded");
            file = mp3;
        }
        const auto prefix = asMp3 ? juce::String ("pelmo-demo-mp3-") : juce::String ("pelmo-demo-wav-");

        const juce::StringArray files { file.getFullPathName() };
        check (component().isInterestedInFileDrag (files), "the component takes the file");
        component().filesDropped (files, 10, 10);

        check (children().playButton.isEnabled(), "Play enabled after the load");
        check (children().chordModeBox.isEnabled(), "the vocabulary box enabled after the load");
        checkZonesOfTheReference (component(),
                                  referenceAnalysis (referenceFile, DictionaryType::extended, BeatGrid::tracker));

        check (dispatchUntil ([this] { return children().thumbnail.getZone().getThumbnail().isFullyLoaded(); }),
               "the waveform fully loaded");
        viewUpdates();
        const auto loadedShot = tempPng (prefix + "loaded.png");
        check (saveXScreenshot (loadedShot), "the loaded window's screenshot");
        std::cout << "loaded window screenshot: " << loadedShot.getFullPathName() << std::endl;
        auto& content = *getMainWindow()->getContentComponent();
        const auto snapshot = content.createComponentSnapshot (content.getLocalBounds());
        const auto snapshotFile = tempPng (prefix + "content.png");
        snapshotFile.deleteFile();
        {
            juce::FileOutputStream stream (snapshotFile);
            check (stream.openedOk() && juce::PNGImageFormat().writeImageToStream (snapshot, stream),
                   "the content snapshot written");
        }
        std::cout << "content snapshot: " << snapshotFile.getFullPathName() << std::endl;
        checkSnapshot (component(), snapshot);

        pressSpace (*getMainWindow());
        check (children().playButton.getButtonText() == "Stop", "Play reads Stop after the space bar");
        pressSpace (*getMainWindow());
        check (children().playButton.getButtonText() == "Play", "Play reads Play after the second press");

        selectVocabulary (component(), "detect chords: major and minor");
        const auto labels = zoneLabels (component());
        check (! labels.isEmpty(), "zones after the vocabulary switch");
        for (const auto& label : labels)
            check (label == "N" || label.endsWith (":maj") || label.endsWith (":min"),
                   "a major, minor or no-chord label, not " + label);

        requestQuit ([this] { systemRequestedQuit(); });
    }

    // Loads the band fixture and leaves the program running in its own
    // message loop, for a measurement of its idle CPU from outside
    // (/proc/<pid>/stat); Ctrl-C ends it. Run by hand, not by CTest.
    void loadAndStayIdle()
    {
        const auto file = folder.getChildFile ("band-4-4-100.wav");
        writeFloatWav (file, rhythmFixture ("band-4-4-100"));
        component().filesDropped ({ file.getFullPathName() }, 10, 10);
        check (dispatchUntil ([this] { return children().thumbnail.getZone().getThumbnail().isFullyLoaded(); }),
               "the waveform fully loaded");
        std::cout << "loaded" << std::endl;
        stayRunning = true;
    }

    // The window after a load, after Cancel of a second load, after a click
    // while stopped, during an analysis, after its Cancel and after a failed
    // load, each saved as a screenshot of
    // the X server for a developer to look at.
    void statesAsTheUserSeesThem()
    {
        const auto file = folder.getChildFile ("band-4-4-100.wav");
        writeFloatWav (file, rhythmFixture ("band-4-4-100"));
        component().filesDropped ({ file.getFullPathName() }, 10, 10);
        check (dispatchUntil ([this] { return children().thumbnail.getZone().getThumbnail().isFullyLoaded(); }),
               "the waveform fully loaded");
        const auto zones = children().thumbnail.getZone().getNumZones();
        screenshot ("load");

        if (! juce::FileChooser::isPlatformDialogAvailable())
        {
            cancelWhenModal();
            for (auto* child : component().getChildren())
                if (auto* button = dynamic_cast<juce::Button*> (child);
                    button != nullptr && button->getName() == "Load")
                    button->triggerClick();
            check (dispatchUntil ([] {
                       return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0
                              && chooserWasCancelled;
                   }),
                   "the file chooser cancelled");
            check (children().thumbnail.getZone().getNumZones() == zones, "the zones kept after Cancel");
            check (children().playButton.isEnabled(), "Play enabled after Cancel");
            screenshot ("cancel");
        }

        auto& zone = const_cast<DrawnZone&> (children().thumbnail.getZone());
        const juce::Point<float> click (0.4f * (float) zone.getWidth(), 60.0f);
        const auto now = juce::Time::getCurrentTime();
        zone.mouseDown ({ juce::Desktop::getInstance().getMainMouseSource(), click,
                          juce::ModifierKeys::leftButtonModifier, juce::MouseInputSource::defaultPressure,
                          juce::MouseInputSource::defaultOrientation, juce::MouseInputSource::defaultRotation,
                          juce::MouseInputSource::defaultTiltX, juce::MouseInputSource::defaultTiltY, &zone, &zone, now,
                          click, now, 1, false });
        check (zone.getPlayhead().isVisible() && std::abs (zone.getPlayheadX() - (int) click.x) <= 1,
               "the playhead where the waveform was clicked");
        screenshot ("click-stopped");

        // The progress window of a load long enough to catch on the screen
        // on any machine, then its Cancel: the file plays without chords.
        const auto longFile = folder.getChildFile ("band-stereo-4min.wav");
        writeFloatWav (longFile, rhythmFixture ("band-stereo-4min"));
        {
            const auto png = tempPng ("pelmo-demo-progress.png");
            const auto xwd = png.withFileExtension ("xwd");
            WhileAnalysing cancelAfterTheScreenshot ([&] {
                check (captureXScreen (xwd), "the progress window's screenshot");
                juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
            });
            component().filesDropped ({ longFile.getFullPathName() }, 10, 10);
            check (cancelAfterTheScreenshot.hasRun(), "the screenshot and Cancel while the analysis ran");
            check (convertToPng (xwd, png), "the progress window's screenshot converted");
            std::cout << "progress screenshot: " << png.getFullPathName() << std::endl;
        }
        check (children().playButton.isEnabled(), "Play enabled after a cancelled analysis");
        check (children().thumbnail.getZone().getNumZones() == 0, "no zones after a cancelled analysis");
        screenshot ("analysis-cancelled");

        const auto broken = folder.getChildFile ("noise.wav");
        juce::MemoryBlock bytes (4096);
        juce::Random (36).fillBitsRandomly (bytes.getData(), bytes.getSize());
        broken.replaceWithData (bytes.getData(), bytes.getSize());
        component().filesDropped ({ broken.getFullPathName() }, 10, 10);
        check (! children().playButton.isEnabled(), "Play disabled after a failed load");
        screenshot ("failed-load");
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();

        requestQuit ([this] { systemRequestedQuit(); });
    }

    // After a load that plays, files that are not what they seem: one that
    // holds no audio (a header alone, as `sox -n -r 44100 -c 1 z.wav trim 0
    // 0` writes it) is answered and leaves the playing file as it was; one cut
    // to 0.17 s whose header still claims 40 s loads the 0.17 s it holds, as
    // many as the analyser reads, and its note says so, and that so short a
    // file has no beats for a grid. Each message box is saved as a
    // screenshot.
    void filesThatAreNotWhatTheySeem()
    {
        const auto band = folder.getChildFile ("band-4-4-100.wav");
        writeFloatWav (band, rhythmFixture ("band-4-4-100"));
        component().filesDropped ({ band.getFullPathName() }, 10, 10);
        const auto& zone = children().thumbnail.getZone();
        check (dispatchUntil ([&zone] { return zone.getThumbnail().isFullyLoaded(); }), "the waveform fully loaded");
        pressSpace (*getMainWindow());
        check (children().playButton.getButtonText() == "Stop", "Play reads Stop after the space bar");
        const auto zones = zoneLabels (component());
        const auto length = zone.getThumbnail().getTotalLength();

        const auto empty = folder.getChildFile ("z.wav");
        writeFloatWav (empty, cropped (triads (44100, 1.0), 0));
        component().filesDropped ({ empty.getFullPathName() }, 10, 10);
        check (messageBoxText ("no-audio") == "SDK Demo. z.wav could not be read: it holds no audio.",
               "the message for a file that holds no audio");
        check (component().getEngine().isPlaying(), "the earlier file still playing");
        check (children().playButton.getButtonText() == "Stop", "Play still reads Stop");
        check (children().playButton.isEnabled() && children().chordModeBox.isEnabled(),
               "Play and the vocabulary box still enabled");
        check (zoneLabels (component()) == zones, "the earlier file's zones kept");
        check (zone.getThumbnail().getTotalLength() == length, "the earlier file's waveform kept");

        const auto cut = folder.getChildFile ("cut.wav");
        const auto whole = triads (44100, 40.0);
        writeFloatWav (cut, whole);
        const juce::int64 held = 7497; // 0.17 s
        juce::MemoryBlock bytes;
        cut.loadFileAsData (bytes);
        // The frames come last, four bytes each.
        const auto header = (juce::int64) bytes.getSize() - 4 * whole.numFrames();
        cut.replaceWithData (bytes.getData(), (size_t) (header + 4 * held));
        component().filesDropped ({ cut.getFullPathName() }, 10, 10);
        check (messageBoxText ("cut-short")
                   == "SDK Demo. cut.wav is shorter than its header claims: it holds 0.17 s of audio.\ncut.wav has "
                      "chords without a beat grid: the beat tracker found no beats.",
               "the note for a file shorter than its header claims");
        check (component().getEngine().getFileInfo().iLengthInSamples == held, "the frames the file holds loaded");
        check (dispatchUntil ([&zone] { return zone.getThumbnail().isFullyLoaded(); }), "the cut waveform loaded");
        check (zone.getThumbnail().getTotalLength() == (double) held / 44100.0,
               "the waveform as long as the file holds");
        const auto reference = referenceAnalysis (cut, DictionaryType::extended, BeatGrid::tracker);
        check (reference.shorterThanHeader && reference.secondsRead == (double) held / 44100.0,
               "the analyser holds the same frames and says so too");

        requestQuit ([this] { systemRequestedQuit(); });
    }

    // The text of the message box that comes up, saved as a screenshot
    // first; the box is then closed. The look joins a number to its unit with
    // a no-break space; the text is read with plain spaces.
    juce::String messageBoxText (const juce::String& state)
    {
        if (! dispatchUntil ([] { return findAlertWindow() != nullptr; }))
            return {};
        screenshot (state);
        const auto text = findAlertWindow()->getDescription().replaceCharacter (0xa0, ' ');
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        dispatchUntil ([] { return findAlertWindow() == nullptr; });
        return text;
    }

    void screenshot (const juce::String& state)
    {
        // The exposure of what a closed dialog covered can wait unread in
        // Xlib's queue (see spaceBarAfterTheVocabularyBox): painted anew, the
        // window shows its state, not what the dialog left behind.
        getMainWindow()->repaint();
        viewUpdates();
        const auto png = tempPng ("pelmo-demo-" + state + ".png");
        check (saveXScreenshot (png), "the screenshot after " + state);
        std::cout << state << " screenshot: " << png.getFullPathName() << std::endl;
    }

    // Cancels the next modal component, the file chooser, once it is up.
    static inline bool chooserWasCancelled = false;
    static void cancelWhenModal()
    {
        chooserWasCancelled = false;
        juce::Timer::callAfterDelay (300, [] {
            auto* manager = juce::ModalComponentManager::getInstance();
            if (manager->getNumModalComponents() == 0)
                return cancelWhenModal();
            saveXScreenshot (tempPng ("pelmo-demo-chooser.png"));
            manager->cancelAllModalComponents();
            chooserWasCancelled = true;
        });
    }

    // Real key presses and clicks through the X server, which delivers keys
    // to the window that has its focus; there is no window manager to hand
    // the focus back when a popup closes. The space bar plays and stops,
    // also after the vocabulary box's popup was used, and each key acts at
    // once, also when a repaint's check for finished paints has read it into
    // Xlib's queue.
    void spaceBarAfterTheVocabularyBox()
    {
        if (! runs ({ "xdotool", "version" }))
        {
            std::cout << "SKIPPED: needs xdotool to send key presses and clicks" << std::endl;
            return;
        }

        const auto file = folder.getChildFile ("band-4-4-100.wav");
        writeFloatWav (file, rhythmFixture ("band-4-4-100"));
        component().filesDropped ({ file.getFullPathName() }, 10, 10);
        check (dispatchUntil ([this] { return component().hasKeyboardFocus (true); }), "the focus back in the window");

        const auto pressSpaceThroughX = [this] (bool playingAfter, const juce::String& when) {
            check (runsWhileDispatching ({ "xdotool", "key", "space" }), "xdotool key space");
            check (dispatchUntil ([&] { return component().getEngine().isPlaying() == playingAfter; }),
                   "the space bar " + juce::String (playingAfter ? "plays" : "stops") + " " + when);
        };
        pressSpaceThroughX (true, "after the load");
        pressSpaceThroughX (false, "after the load");

        // The box's popup opened with a click, an item chosen with the keys.
        const auto box = children().chordModeBox.getScreenBounds().getCentre();
        check (
            runsWhileDispatching ({ "xdotool", "mousemove", juce::String (box.x), juce::String (box.y), "click", "1" }),
            "xdotool click on the vocabulary box");
        check (dispatchUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; }),
               "the vocabulary popup open");
        check (runsWhileDispatching ({ "xdotool", "key", "Down", "Return" }), "xdotool keys in the popup");
        const auto majorMinorItem = MainComponentIDs::vocabularyItem (DictionaryType::majorMinor);
        check (dispatchUntil ([&] {
                   return juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0
                          && children().chordModeBox.getSelectedId() == majorMinorItem;
               }),
               "the second vocabulary chosen");

        pressSpaceThroughX (true, "after the vocabulary box");
        pressSpaceThroughX (false, "after the vocabulary box");

        requestQuit ([this] { systemRequestedQuit(); });
    }

    // Drops the four-minute fixture and, while its analysis runs, asks to
    // quit; the analysis must end and the program exit.
    void quitDuringAnalysis (std::function<void()> request)
    {
        const auto file = folder.getChildFile ("band-stereo-4min.wav");
        writeFloatWav (file, rhythmFixture ("band-stereo-4min"));
        WhileAnalysing quitter ([&] { requestQuit (request); });
        component().filesDropped ({ file.getFullPathName() }, 10, 10);
        check (quitter.hasRun(), "the quit requested while the analysis ran");
    }

    // A drop comes from a message the window's peer posts, so its analysis
    // window runs its modal loop inside the outermost loop's pass over the
    // message queue. A quit asked for during the analysis is carried out by
    // the quit timer once the analysis window has gone. Here the drop's
    // callback stays busy after the analysis, as the rest of a load may on a
    // busy machine, until the timer's message waits in the queue: the same
    // pass then dispatches the timer and the quit, a pass the outermost loop
    // takes for one that dispatched nothing. The program must still end.
    void quitWhereTheDropsAnalysisEnded()
    {
        const auto file = folder.getChildFile ("band-stereo-4min.wav");
        writeFloatWav (file, rhythmFixture ("band-stereo-4min"));
        stayRunning = true;
        juce::MessageManager::callAsync ([this, file] {
            WhileAnalysing quitter ([this] { requestQuit ([this] { getMainWindow()->closeButtonPressed(); }); });
            component().filesDropped ({ file.getFullPathName() }, 10, 10);
            check (quitter.hasRun(), "the quit requested while the analysis ran");
            // Ten times the quit timer's interval.
            juce::Thread::sleep (200);
        });
    }

    // A quit that never ends the program fails the scenario instead of
    // hanging it; an ended program takes the watch with it.
    void requestQuit (const std::function<void()>& request)
    {
        quitRequested = true;
        quitRequestedAt = juce::Time::getMillisecondCounter();
        std::thread ([] {
            std::this_thread::sleep_for (std::chrono::seconds (20));
            std::cout << "FAILED: the program still runs 20 s after the quit request" << std::endl;
            std::_Exit (1);
        }).detach();
        request();
    }

    // Lets the view paint what it has read before the screen is taken.
    static void viewUpdates() { juce::MessageManager::getInstance()->runDispatchLoopUntil (1000); }

    TemporaryFolder folder;
    bool quitRequested = false;
    bool stayRunning = false;
    juce::uint32 quitRequestedAt = 0;
};

} // namespace

START_JUCE_APPLICATION (AppDriver)
