#pragma once

#include "app/audio/AudioEngine.h"
#include "app/view/CueButton.h"
#include "app/view/DemoLook.h"
#include "app/view/HoverTooltips.h"
#include "app/view/orvAudioThumbnail.h"

#include <juce_gui_extra/juce_gui_extra.h>

// The whole user interface, the main window's content: the waveform view
// with its chord zones, the Load, Play and chord-cue buttons, the vocabulary
// box, the heading, the credit line, the symbol and the logo button. Files
// are loaded with Load or by a drop; the space bar plays and stops. The
// component joins the audio engine's reports to the view and the view's
// clicks to the engine. The controls that need a file are enabled exactly
// while one is loaded.
class MainComponent final : public juce::Component,
                            public juce::FileDragAndDropTarget,
                            public juce::ComboBox::Listener,
                            public AudioEngine::Listener,
                            public orvAudioThumbnail::Listener,
                            private juce::FocusChangeListener
{
public:
    MainComponent();
    ~MainComponent() override;

    // Plays, or stops and rewinds, and shows on the Play button what the
    // transport does afterwards. The Play button and the space bar.
    void togglePlayback();

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;

    // Every file drag is taken: a file of a type the program does not read is
    // answered with a message where it was dropped. While another of the
    // program's windows is modal (the analysis, a message box, a menu) the
    // framework ignores a drop, and the drag's source is told that it is
    // refused, at each move over the window.
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragMove (const juce::StringArray& files, int x, int y) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    void comboBoxChanged (juce::ComboBox* box) override;

    void playbackStateChanged() override;
    void fileLoadStarted() override;
    void playbackPositionChanged() override;
    void positionClicked() override;

    // The engine behind the view, for tests, which compare what the view
    // shows with what the engine holds. The children are found by their
    // component IDs (MainComponentIDs.h).
    const AudioEngine& getEngine() const { return engine; }
    // The tooltips' mouse listener, for tests, which hand it mouse events.
    HoverTooltips& getTooltips() { return tooltips; }

private:
    // Load: asks for a file, starting in the folder of the last file loaded,
    // and loads the one chosen. Cancel leaves everything as it was.
    void loadButtonClicked();

    // Has the engine load the file; on success shows it with its chord
    // zones. The engine stops playback and the view is cleared (see
    // fileLoadStarted) unless the engine refuses the file before it starts,
    // which leaves everything as it was.
    void loadFile (const juce::File& file);

    // The vocabulary box's width that shows its longest item whole at the
    // height, so that no vocabulary reads cut short. Sizes the box to the
    // height, whose look takes its font from it.
    int getVocabularyBoxWidth (int height);

    void addZones();
    void updateControls();
    // Moves the playhead to the engine's position.
    void showPosition();

    // Takes the keyboard focus from the window whenever the window itself
    // has it: the window has no use for keys, the space bar needs it here.
    void globalFocusChanged (juce::Component* focusedComponent) override;

    DemoLook demoLook;
    // The engine comes before the view, which reads through the engine's
    // format manager: built first, the manager exists when the view takes
    // it, and it goes only after the view's reading thread has ended.
    AudioEngine engine;
    orvAudioThumbnail thumbnail;
    juce::TextButton playButton { "Play", "Play" };
    juce::TextButton loadButton { "Load", "Load" };
    CueButton cueForwardButton { "cueFwd", 0.0f };
    CueButton cueBackButton { "cueBack", 0.5f };
    juce::ImageButton logoButton;
    juce::Label creditLabel;
    juce::Label titleLabel;
    juce::Label appNameLabel;
    juce::ComboBox chordModeBox;
    juce::DrawableImage iconImage;
    juce::BubbleMessageComponent dropMessage;
    juce::File chooserFolder { juce::File::getSpecialLocation (juce::File::userHomeDirectory) };
    HoverTooltips tooltips { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};
