#pragma once

#include "app/view/DrawnZone.h"

// The frame around the waveform: a scrolling viewport holding the DrawnZone,
// the zoom buttons right of it (enabled while a file is loaded), the hint
// shown while nothing is loaded, and the timer that keeps the playhead in
// sight; the timer runs only while the file plays.
class orvAudioThumbnail : public juce::Component,
                          public juce::Button::Listener,
                          public juce::Timer,
                          public DrawnZone::Listener,
                          public juce::ScrollBar::Listener
{
public:
    // Listeners are not owned and are not deleted through this interface.
    class Listener
    {
    public:
        // The user clicked into the waveform; the position is in
        // getClickedPosition.
        virtual void positionClicked() = 0;

    protected:
        ~Listener() = default;
    };

    explicit orvAudioThumbnail (juce::AudioFormatManager& formatManager);
    ~orvAudioThumbnail() override;

    void addListener (Listener* listener);

    // Back to the empty look: no file, no zones, the hint, zoom 1, the zoom
    // buttons disabled.
    void clear();

    // Shows the file's waveform at the given zoom; numSamples and sampleRate
    // are the file's as analysed.
    void loadFile (const juce::File& file, juce::int64 numSamples, double sampleRate, float zoom);

    // Adds nothing while no file of some length is loaded. The label of the
    // zone at the view's left edge stays readable as zones come.
    void addZone (double startSeconds, juce::Colour areaColour, const juce::String& label, juce::Colour lineColour);
    void clearZones();

    double getClickedPosition() const { return zone.getClickedPosition(); }
    void setPosition (double seconds) { zone.setPosition (seconds); }
    // Starts following the playhead when playing starts; the timer runs
    // while playing.
    void setPlaying (bool on);

    // Read-only views of the children, for tests.
    const DrawnZone& getZone() const { return zone; }
    const juce::Viewport& getViewport() const { return viewport; }
    const juce::TextButton& getZoomInButton() const { return zoomInButton; }
    const juce::TextButton& getZoomOutButton() const { return zoomOutButton; }
    const juce::Label& getHintLabel() const { return hintLabel; }

    // One implementation for wheel events over the frame and over the zone:
    // the wheel zooms about the pointer; a sideways wheel, or the wheel with
    // Shift, scrolls.
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;

    void positionClicked() override;
    void buttonClicked (juce::Button* button) override;
    void scrollBarMoved (juce::ScrollBar* scrollBar, double newRangeStart) override;
    void timerCallback() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    // Moves the view for the program, not for the user: the scroll bar's
    // report of the move arrives while viewMovedByProgram is set.
    void moveViewByProgram (int x, int y);

    DrawnZone zone;
    juce::TextButton zoomInButton { "+" };
    juce::TextButton zoomOutButton { "-" };
    juce::Label hintLabel { {}, "Press load to open a file, or drag a file here." };
    juce::int64 numSamples = 0;
    double lengthInSeconds = 0.0;
    juce::Viewport viewport;
    juce::Array<Listener*> listeners;
    bool viewMovedByProgram = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (orvAudioThumbnail)
};
