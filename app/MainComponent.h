#pragma once

#include "app/AudioEngine.h"
#include "app/DemoLook.h"
#include "app/orvAudioThumbnail.h"

// The whole user interface, the main window's content: the waveform view
// with its chord zones, the Load, Play and chord-cue buttons, the vocabulary
// box, the heading, the credit line, the symbol and the logo button. Files
// are loaded with Load or by a drop; the space bar plays and stops. The
// component joins the audio engine's reports to the view and the view's
// clicks to the engine.
class MainComponent final : public juce::Component,
                            public juce::FileDragAndDropTarget,
                            public juce::ComboBox::Listener,
                            public AudioEngine::Listener,
                            public orvAudioThumbnail::Listener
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

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    void comboBoxChanged (juce::ComboBox* box) override;

    void playbackStateChanged() override;
    void playbackPositionChanged() override;
    void positionClicked() override;

    // Read-only views of the children, for tests.
    const orvAudioThumbnail& getThumbnail() const { return thumbnail; }
    const AudioEngine& getEngine() const { return engine; }
    const juce::TextButton& getPlayButton() const { return playButton; }
    const juce::TextButton& getLoadButton() const { return loadButton; }
    const juce::ArrowButton& getCueForwardButton() const { return cueForwardButton; }
    const juce::ArrowButton& getCueBackButton() const { return cueBackButton; }
    const juce::ImageButton& getLogoButton() const { return logoButton; }
    const juce::Label& getCreditLabel() const { return creditLabel; }
    const juce::Label& getTitleLabel() const { return titleLabel; }
    const juce::Label& getAppNameLabel() const { return appNameLabel; }
    const juce::ComboBox& getChordModeBox() const { return chordModeBox; }
    const juce::DrawableImage& getIconImage() const { return iconImage; }

    // The vocabulary box for tests, which select items as a user does.
    juce::ComboBox& getChordModeBox() { return chordModeBox; }

private:
    // Load: stop, clear the view, ask for a file and load it.
    void loadButtonClicked();
    void openFile();

    // Analyses the file and makes it the playback source; on success shows
    // it with its chord zones and enables playing and the vocabulary box.
    void loadFile (const juce::File& file);

    void addZones();

    DemoLook demoLook;
    orvAudioThumbnail thumbnail;
    AudioEngine engine;
    juce::TextButton playButton { "Play", "Play" };
    juce::TextButton loadButton { "Load", "Load" };
    juce::ArrowButton cueForwardButton { "cueFwd", 0.0f, juce::Colour (0xff000000) };
    juce::ArrowButton cueBackButton { "cueBack", 0.5f, juce::Colour (0xff000000) };
    juce::ImageButton logoButton;
    juce::Label creditLabel;
    juce::Label titleLabel;
    juce::Label appNameLabel;
    juce::ComboBox chordModeBox;
    juce::DrawableImage iconImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};
