#pragma once

#include "app/view/Playhead.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <memory>

// The loaded file's waveform at the current zoom width, one line, area and
// label per chord zone, and the playhead, shown whenever a file of some
// length is loaded, playing or not. It sits inside a viewport of the frame
// around it (orvAudioThumbnail), which scrolls it and sets its zoom.
class DrawnZone : public juce::Component,
                  public juce::ChangeListener,
                  public juce::ChangeBroadcaster
{
public:
    struct Zone
    {
        float startFraction; // the zone's start as a fraction of the file's length
        juce::Colour colour; // of its area
        juce::String label;
    };

    // One zone's children. Members go in reverse order: label, area, line.
    struct ZoneDrawables
    {
        std::unique_ptr<juce::DrawableRectangle> line;
        std::unique_ptr<juce::DrawableRectangle> area;
        std::unique_ptr<juce::Label> label;
    };

    // Listeners are not owned and are not deleted through this interface.
    class Listener
    {
    public:
        // The user clicked; the position is in getClickedPosition.
        virtual void positionClicked() = 0;

        // A wheel event over the zone, passed on unchanged.
        virtual void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) = 0;

    protected:
        ~Listener() = default;
    };

    explicit DrawnZone (juce::AudioFormatManager& formatManager);
    ~DrawnZone() override;

    void addListener (Listener* listener);

    void addZone (float startFraction, juce::Colour areaColour, const juce::String& label, juce::Colour lineColour);
    void clearZones();

    // No summary source, zoom 1, following on, length 0.
    void clear();

    // A directory is ignored.
    void loadFile (const juce::File& file);

    // Multiplies the zoom by 1 + delta, within 1 to 100, and sizes the
    // component to its parent's width times the zoom.
    virtual void zoomBy (float delta);

    // Places the playhead at the position's share of the width, or hides it
    // while the length is 0.
    void updatePlayhead();

    // Keeps the label of the zone under the view's left edge (viewX, in this
    // component's coordinates) readable.
    void updateStickyLabel (int viewX);

    void layoutZones();

    // Whether the file plays: while it does, the frame keeps the playhead in
    // sight unless the user zoomed or scrolled away.
    void setPlaying (bool on);
    void stopFollowing();

    int getNumZones() const { return zones.size(); }
    double getClickedPosition() const { return clickedPosition; }
    void setLength (double seconds);
    void setPosition (double seconds);
    bool isPlaying() const { return playing; }
    bool isFollowing() const { return follow; }
    int getPlayheadX() const { return playhead.getLineX(); }
    float getZoom() const { return zoom; }

    // Read-only views of the zones and the playhead, for tests.
    float getZoneStartFraction (int index) const { return zones[index].startFraction; }
    juce::String getZoneLabelText (int index) const { return zoneDrawables[index]->label->getText(); }
    juce::Rectangle<float> getZoneLineRectangle (int index) const;
    juce::Rectangle<float> getZoneAreaRectangle (int index) const;
    juce::Rectangle<int> getZoneLabelBounds (int index) const { return zoneDrawables[index]->label->getBounds(); }
    const juce::Component& getPlayhead() const { return playhead; }
    const juce::AudioThumbnail& getThumbnail() const { return audioThumbnail; }

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    // Where zone i's label stands when it is not held at the view's edge.
    juce::Rectangle<int> laidOutLabelBounds (int index) const;

    juce::AudioThumbnailCache thumbnailCache { 5 };
    juce::AudioThumbnail audioThumbnail;
    juce::Array<Zone> zones;
    juce::OwnedArray<ZoneDrawables> zoneDrawables;
    Playhead playhead;
    float zoom = 1.0f;
    bool follow = true;
    bool playing = false;
    double position = 0.0;
    double length = 0.0;
    double clickedPosition = 0.0;
    juce::Array<Listener*> listeners;
    int stickyIndex = -1; // the zone whose label is held at the view's edge, or -1

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DrawnZone)
};
