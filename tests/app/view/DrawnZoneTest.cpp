#include "app/analysis/AudioFormats.h"
#include "app/view/DrawnZone.h"
#include "tests/app/ViewTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The waveform component alone, in a parent of its own: its zones, playhead,
// clicks and wheel events.

namespace
{

using juce::Rectangle;

const juce::Colour red (0xffff0000);

// A zone component of the given size inside a parent of the same width, as the
// viewport holds it at zoom 1.
struct ZoneFixture
{
    explicit ZoneFixture (int width, int height = 100)
    {
        registerAudioFormats (formats);
        parent.setSize (width, height);
        parent.addAndMakeVisible (zone);
        zone.setSize (width, height);
    }

    juce::AudioFormatManager formats;
    juce::Component parent;
    DrawnZone zone { formats };
};

// Records the order in which listeners are called.
struct Recorder final : public DrawnZone::Listener
{
    Recorder (std::vector<std::string>& calls, std::string name) : log (calls), id (std::move (name)) {}

    void positionClicked() override { log.push_back (id + " click"); }

    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override
    {
        log.push_back (id + " wheel " + std::to_string (event.x) + " " + std::to_string (wheel.deltaY));
    }

    std::vector<std::string>& log;
    std::string id;
};

bool isLastChild (const DrawnZone& zone, const juce::Component& child)
{
    return zone.getChildComponent (zone.getNumChildComponents() - 1) == &child;
}

} // namespace

TEST (DrawnZone, ClickSetsThePositionFollowsAndCallsListenersLastFirst)
{
    ZoneFixture f (100);
    f.zone.setLength (10.0);
    f.zone.setPlaying (true);
    f.zone.stopFollowing();

    std::vector<std::string> calls;
    Recorder first (calls, "first"), second (calls, "second");
    f.zone.addListener (&first);
    f.zone.addListener (&second);
    f.zone.addListener (&first); // already there: not added twice

    f.zone.mouseDown (viewtest::mouseEventAt (f.zone, { 50.0f, 40.0f }));
    EXPECT_DOUBLE_EQ (f.zone.getClickedPosition(), 5.0);
    EXPECT_TRUE (f.zone.isFollowing());

    // The wheel is passed on unchanged, in the same order; the zone itself
    // neither zooms nor moves.
    f.zone.mouseWheelMove (viewtest::mouseEventAt (f.zone, { 30.0f, 40.0f }), viewtest::wheel (0.0f, 0.5f));
    EXPECT_EQ (calls, (std::vector<std::string> { "second click", "first click", "second wheel 30 0.500000",
                                                  "first wheel 30 0.500000" }));
    EXPECT_EQ (f.zone.getZoom(), 1.0f);
    EXPECT_EQ (f.zone.getBounds(), Rectangle<int> (0, 0, 100, 100));
}

TEST (DrawnZone, PlayheadSitsAtThePositionsShareOfTheWidth)
{
    ZoneFixture f (400);
    const auto& playhead = f.zone.getPlayhead();

    // Without a length there is nothing to show, wherever the position is.
    f.zone.setPosition (5.0);
    EXPECT_FALSE (playhead.isVisible());

    // With one it shows, playing or not: a 2 px line between 1 px edges.
    f.zone.setLength (10.0);
    EXPECT_TRUE (playhead.isVisible());
    EXPECT_EQ (f.zone.getPlayheadX(), 200);
    EXPECT_EQ (playhead.getBounds(), Rectangle<int> (199, 0, 4, 100));
    f.zone.setPlaying (true);
    EXPECT_TRUE (playhead.isVisible());
    f.zone.setPlaying (false);
    EXPECT_TRUE (playhead.isVisible());

    // It keeps its share when the width changes, and moves with the position.
    f.zone.setSize (800, 100);
    EXPECT_EQ (f.zone.getPlayheadX(), 400);
    f.zone.setPosition (2.5);
    EXPECT_EQ (f.zone.getPlayheadX(), 200);

    // Clicks pass through it to the waveform.
    EXPECT_EQ (f.zone.getComponentAt (200, 50), &f.zone);

    // Back to no length: hidden.
    f.zone.setLength (0.0);
    EXPECT_FALSE (playhead.isVisible());

    // Playing again restarts following; stopping does not.
    f.zone.stopFollowing();
    f.zone.setPlaying (false);
    EXPECT_FALSE (f.zone.isFollowing());
    f.zone.setPlaying (true);
    EXPECT_TRUE (f.zone.isFollowing());
    f.zone.stopFollowing();
    f.zone.setPlaying (true);
    EXPECT_FALSE (f.zone.isFollowing());
}

TEST (DrawnZone, ZonesCutEachOtherAndKeepThePlayheadOnTop)
{
    ZoneFixture f (400);
    const auto h = 100.0f;

    f.zone.addZone (0.0f, juce::Colours::transparentBlack, "C:maj", red);
    EXPECT_TRUE (isLastChild (f.zone, f.zone.getPlayhead()));
    EXPECT_EQ (f.zone.getZoneAreaRectangle (0), Rectangle<float> (0, 0, 400, h));
    EXPECT_EQ (f.zone.getZoneLabelBounds (0), Rectangle<int> (3, 0, 400, 24));

    f.zone.addZone (0.5f, juce::Colours::transparentBlack, "A:min", red);
    EXPECT_TRUE (isLastChild (f.zone, f.zone.getPlayhead()));
    ASSERT_EQ (f.zone.getNumZones(), 2);
    // zone, area, line, label per zone, then the playhead
    EXPECT_EQ (f.zone.getNumChildComponents(), 7);

    struct Expected
    {
        float startFraction;
        const char* label;
        Rectangle<float> area, line;
        Rectangle<int> labelBounds;
    };
    const Expected table[] = {
        { 0.0f, "C:maj", { 0, 0, 200, h }, { 0, 0, 1.5f, h }, { 3, 0, 200, 24 } },
        { 0.5f, "A:min", { 200, 0, 200, h }, { 200, 0, 1.5f, h }, { 203, 0, 200, 24 } },
    };
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (f.zone.getZoneStartFraction (i), table[i].startFraction);
        EXPECT_EQ (f.zone.getZoneLabelText (i), table[i].label);
        EXPECT_EQ (f.zone.getZoneAreaRectangle (i), table[i].area);
        EXPECT_EQ (f.zone.getZoneLineRectangle (i), table[i].line);
        EXPECT_EQ (f.zone.getZoneLabelBounds (i), table[i].labelBounds);
    }

    // Twice as wide: every x doubles.
    f.parent.setSize (800, 100);
    f.zone.setSize (800, 100);
    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (f.zone.getZoneLineRectangle (i).getX(), 2.0f * table[i].line.getX());
        EXPECT_EQ (f.zone.getZoneAreaRectangle (i),
                   table[i].area.withX (2.0f * table[i].area.getX()).withWidth (400.0f));
        EXPECT_EQ (f.zone.getZoneLabelBounds (i),
                   Rectangle<int> (2 * table[i].area.toNearestInt().getX() + 3, 0, 400, 24));
    }

    f.zone.clearZones();
    EXPECT_EQ (f.zone.getNumZones(), 0);
    EXPECT_EQ (f.zone.getNumChildComponents(), 1);
    f.zone.updateStickyLabel (100); // no zones: nothing to do
}

TEST (DrawnZone, StickyLabelFollowsTheViewsLeftEdge)
{
    ZoneFixture f (400);
    f.zone.addZone (0.0f, juce::Colours::transparentBlack, "C:maj", red);
    f.zone.addZone (0.5f, juce::Colours::transparentBlack, "A:min", red);
    f.zone.addZone (0.75f, juce::Colours::transparentBlack, "F:maj", red);

    // Inside the first zone: its label starts at the edge and ends 3 px
    // before the next line.
    f.zone.updateStickyLabel (50);
    EXPECT_EQ (f.zone.getZoneLabelBounds (0), Rectangle<int> (53, 0, 144, 24));

    // Inside the second zone.
    f.zone.updateStickyLabel (250);
    EXPECT_EQ (f.zone.getZoneLabelBounds (1), Rectangle<int> (253, 0, 44, 24));

    // Beyond the last line: the last zone, up to the right end.
    f.zone.updateStickyLabel (350);
    EXPECT_EQ (f.zone.getZoneLabelBounds (2), Rectangle<int> (353, 0, 44, 24));

    // Back to the start: the labels held before stand beside their lines
    // again, not shrunk at the far end of their zones.
    f.zone.updateStickyLabel (0);
    EXPECT_EQ (f.zone.getZoneLabelBounds (0), Rectangle<int> (3, 0, 194, 24));
    EXPECT_EQ (f.zone.getZoneLabelBounds (1), Rectangle<int> (203, 0, 100, 24));
    EXPECT_EQ (f.zone.getZoneLabelBounds (2), Rectangle<int> (303, 0, 100, 24));

    // Two zones, as the example of two halves of 400 px.
    ZoneFixture halves (400);
    halves.zone.addZone (0.0f, juce::Colours::transparentBlack, "C:maj", red);
    halves.zone.addZone (0.5f, juce::Colours::transparentBlack, "A:min", red);
    halves.zone.updateStickyLabel (250);
    EXPECT_EQ (halves.zone.getZoneLabelBounds (1), Rectangle<int> (253, 0, 144, 24));
    EXPECT_EQ (halves.zone.getZoneLabelBounds (0), Rectangle<int> (3, 0, 200, 24));

    // Before the first line nothing moves.
    ZoneFixture late (400);
    late.zone.addZone (0.5f, juce::Colours::transparentBlack, "G:maj", red);
    late.zone.updateStickyLabel (100);
    EXPECT_EQ (late.zone.getZoneLabelBounds (0), Rectangle<int> (203, 0, 200, 24));
}

TEST (DrawnZone, ZoomStaysWithinOneAndAHundredOfTheParentsWidth)
{
    ZoneFixture f (400);
    f.zone.zoomBy (-0.1f);
    EXPECT_EQ (f.zone.getZoom(), 1.0f);
    EXPECT_EQ (f.zone.getWidth(), 400);

    f.zone.zoomBy (1.5f);
    EXPECT_EQ (f.zone.getZoom(), 2.5f);
    EXPECT_EQ (f.zone.getWidth(), 1000);
    EXPECT_EQ (f.zone.getHeight(), 100);

    f.zone.zoomBy (99.0f);
    EXPECT_EQ (f.zone.getZoom(), 100.0f);
    EXPECT_EQ (f.zone.getWidth(), 40000);

    // clear forgets the zoom and the length but not the size.
    f.zone.setLength (10.0);
    f.zone.clear();
    EXPECT_EQ (f.zone.getZoom(), 1.0f);
    f.zone.setPlaying (true);
    f.zone.setPosition (5.0);
    f.zone.updatePlayhead();
    EXPECT_EQ (f.zone.getPlayheadX(), 0);
}
