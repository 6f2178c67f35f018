#include "app/analysis/AudioFormats.h"
#include "app/view/orvAudioThumbnail.h"
#include "tests/app/TemporaryFolder.h"
#include "tests/app/ViewTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

// The frame around the waveform at the size of the main window's view row:
// its layout, zoom buttons, scrolling, following, loading and clearing.

namespace
{

using juce::Rectangle;

const juce::Colour thumbnailRed (0xffff0000);

struct Frame
{
    Frame()
    {
        registerAudioFormats (formats);
        view.setSize (940, 191);
    }

    // The frame's children, as the user reaches them.
    juce::Button& button (const juce::String& text)
    {
        for (auto* child : view.getChildren())
            if (auto* b = dynamic_cast<juce::Button*> (child); b != nullptr && b->getButtonText() == text)
                return *b;
        throw std::logic_error ("no such button");
    }

    void press (const juce::String& text)
    {
        button (text).triggerClick();
        viewtest::dispatchPending();
    }

    juce::ScrollBar& scrollBar()
    {
        for (auto* child : view.getChildren())
            if (auto* viewport = dynamic_cast<juce::Viewport*> (child))
                return viewport->getHorizontalScrollBar();
        throw std::logic_error ("no viewport");
    }

    // The zone, to click into it.
    DrawnZone& zoneToTouch()
    {
        for (auto* child : view.getChildren())
            if (auto* viewport = dynamic_cast<juce::Viewport*> (child))
                return *dynamic_cast<DrawnZone*> (viewport->getViewedComponent());
        throw std::logic_error ("no viewport");
    }

    const DrawnZone& zone() const { return view.getZone(); }
    int viewX() const { return view.getViewport().getViewPositionX(); }

    juce::AudioFormatManager formats;
    orvAudioThumbnail view { formats };
};

// Loads a file of the length without waiting for its summary: the view's
// geometry needs only the length.
void loadSeconds (Frame& f, double seconds, float zoom)
{
    f.view.loadFile (juce::File(), juce::int64 (seconds * 1000.0), 1000.0, zoom);
}

struct CountingListener final : public orvAudioThumbnail::Listener
{
    void positionClicked() override { ++count; }
    int count = 0;
};

} // namespace

TEST (orvAudioThumbnail, LaysOutTheViewRow)
{
    Frame f;
    const auto& viewport = f.view.getViewport();
    // The zoom buttons in a column right of the view, "+" above "-".
    EXPECT_EQ (viewport.getBounds(), Rectangle<int> (3, 3, 907, 185));
    EXPECT_EQ (f.view.getZoomInButton().getBounds(), Rectangle<int> (913, 3, 24, 24));
    EXPECT_EQ (f.view.getZoomOutButton().getBounds(), Rectangle<int> (913, 30, 24, 24));
    EXPECT_EQ (f.view.getHintLabel().getBounds(), Rectangle<int> (20, 20, 867, 145));
    EXPECT_EQ (f.view.getZoomInButton().getButtonText(), "+");
    EXPECT_EQ (f.view.getZoomOutButton().getButtonText(), "-");

    // Nothing loaded: the hint shows, black, 24 high, centred.
    const auto& hint = f.view.getHintLabel();
    EXPECT_TRUE (hint.isVisible());
    EXPECT_EQ (hint.getText(), "Press load to open a file, or drag a file here.");
    EXPECT_EQ (hint.getFont().getHeight(), 24.0f);
    EXPECT_EQ (hint.findColour (juce::Label::textColourId), juce::Colour (0xff000000));
    EXPECT_EQ (hint.getJustificationType(), juce::Justification::centred);

    // The zone fills the viewport's width, above the scroll bar, which stays
    // even with nothing to scroll.
    const auto thickness = viewport.getScrollBarThickness();
    EXPECT_EQ (f.zone().getBounds(), Rectangle<int> (0, 0, 907, 185 - thickness - 27));
    EXPECT_TRUE (f.scrollBar().isVisible());
    EXPECT_FALSE (f.scrollBar().autoHides());
    EXPECT_FALSE (f.zone().isPlaying());
}

// A chord that starts just before the end keeps its label and line in
// sight: the zoom buttons lie beside the view, not over it.
TEST (orvAudioThumbnail, ZoomButtonsLeaveTheLastChordInSight)
{
    Frame f;
    loadSeconds (f, 10.0, 1.0f);
    f.view.addZone (9.8, juce::Colours::transparentBlack, "G:maj", thumbnailRed);
    const auto label = f.view.getLocalArea (&f.zone(), f.zone().getZoneLabelBounds (0));
    const auto line = f.view.getLocalArea (&f.zone(), f.zone().getZoneLineRectangle (0).getSmallestIntegerContainer());
    ASSERT_TRUE (f.view.getViewport().getBounds().intersects (label));
    ASSERT_TRUE (f.view.getViewport().getBounds().contains (line));

    for (const auto* button : { &f.view.getZoomInButton(), &f.view.getZoomOutButton() })
    {
        SCOPED_TRACE (button->getButtonText());
        EXPECT_FALSE (button->getBounds().intersects (f.view.getViewport().getBounds()));
        EXPECT_FALSE (button->getBounds().intersects (label));
        EXPECT_FALSE (button->getBounds().intersects (line));
    }
}

TEST (orvAudioThumbnail, ZoomButtonsStepByATenthWithinOneAndAHundred)
{
    Frame f;
    // Nothing loaded: nothing to zoom.
    EXPECT_FALSE (f.button ("+").isEnabled());
    EXPECT_FALSE (f.button ("-").isEnabled());
    loadSeconds (f, 10.0, 1.0f);
    EXPECT_TRUE (f.button ("+").isEnabled());
    EXPECT_TRUE (f.button ("-").isEnabled());

    f.press ("-");
    EXPECT_EQ (f.zone().getZoom(), 1.0f);

    for (const auto expected : { 1.1f, 1.21f, 1.331f, 1.4641f, 1.61051f })
    {
        f.press ("+");
        EXPECT_NEAR (f.zone().getZoom(), expected, 1e-5f);
        EXPECT_EQ (f.zone().getWidth(), juce::roundToInt (907.0f * f.zone().getZoom()));
    }

    for (int i = 0; i < 60; ++i)
        f.view.buttonClicked (&f.button ("+"));
    EXPECT_EQ (f.zone().getZoom(), 100.0f);
    EXPECT_EQ (f.zone().getWidth(), 90700);

    f.view.clear();
    EXPECT_FALSE (f.button ("+").isEnabled());
    EXPECT_FALSE (f.button ("-").isEnabled());
}

// Idle means idle: the timer that keeps the playhead in sight runs only while
// the file plays.
TEST (orvAudioThumbnail, TimerRunsOnlyWhilePlaying)
{
    Frame f;
    EXPECT_FALSE (f.view.isTimerRunning());
    loadSeconds (f, 10.0, 1.0f);
    EXPECT_FALSE (f.view.isTimerRunning());
    f.view.setPlaying (true);
    EXPECT_TRUE (f.view.isTimerRunning());
    f.view.setPlaying (false);
    EXPECT_FALSE (f.view.isTimerRunning());
}

TEST (orvAudioThumbnail, ResizeKeepsTheRelativeScrollPosition)
{
    Frame f;
    loadSeconds (f, 60.0, 4.0f);
    ASSERT_EQ (f.zone().getWidth(), 3628);
    f.scrollBar().setCurrentRangeStart (1000.0, juce::sendNotificationSync);
    ASSERT_EQ (f.viewX(), 1000);

    f.view.setSize (1240, 191);
    ASSERT_EQ (f.zone().getWidth(), 4828);
    EXPECT_EQ (f.viewX(), (int) std::floor (1000.0f / 3628.0f * 4828.0f + 0.5f));
    EXPECT_EQ (f.zone().getHeight(), 185 - f.view.getViewport().getScrollBarThickness() - 27);
}

TEST (orvAudioThumbnail, ZoomingOrScrollingByHandStopsFollowingAndAClickRestartsIt)
{
    Frame f;
    CountingListener listener;
    f.view.addListener (&listener);
    loadSeconds (f, 60.0, 4.0f);
    f.view.setPlaying (true);
    ASSERT_TRUE (f.zone().isFollowing());

    f.press ("+");
    EXPECT_FALSE (f.zone().isFollowing());

    // A click into the zone, passed on to the frame's listeners.
    auto& zone = f.zoneToTouch();
    zone.mouseDown (viewtest::mouseEventAt (zone, { 100.0f, 60.0f }));
    EXPECT_TRUE (f.zone().isFollowing());
    EXPECT_EQ (listener.count, 1);
    EXPECT_DOUBLE_EQ (f.view.getClickedPosition(), 100.0f / (float) zone.getWidth() * 60.0);

    // Dragging the scroll bar.
    f.scrollBar().setCurrentRangeStart (500.0);
    viewtest::dispatchPending();
    EXPECT_EQ (f.viewX(), 500);
    EXPECT_FALSE (f.zone().isFollowing());

    // Switching the playhead on again restarts following.
    f.view.setPlaying (false);
    f.view.setPlaying (true);
    EXPECT_TRUE (f.zone().isFollowing());

    // A sideways wheel scrolls by 16 px a unit.
    f.view.mouseWheelMove (viewtest::mouseEventAt (f.view, { 400.0f, 100.0f }), viewtest::wheel (-2.0f, 0.0f));
    EXPECT_EQ (f.viewX(), 532);
    EXPECT_FALSE (f.zone().isFollowing());

    // With the playhead hidden, scrolling by hand leaves following alone.
    f.view.setPlaying (false);
    zone.mouseDown (viewtest::mouseEventAt (zone, { 100.0f, 60.0f }));
    f.press ("+");
    f.scrollBar().setCurrentRangeStart (100.0);
    viewtest::dispatchPending();
    EXPECT_TRUE (f.zone().isFollowing());
}

TEST (orvAudioThumbnail, TimerJumpsTheViewToThePlayheadPageByPage)
{
    Frame f;
    loadSeconds (f, 100.0, 10.0f);
    const auto width = f.zone().getWidth();
    ASSERT_EQ (width, 9070);
    f.view.setPlaying (true);

    const auto playheadAt = [&] (double seconds) { return (int) ((float) (seconds / 100.0) * (float) width); };
    const auto movesTo = [&] (double seconds) {
        f.view.setPosition (seconds);
        return dispatchUntil ([&] { return f.zone().getPlayheadX() == playheadAt (seconds); });
    };

    // Within the first page the view stays.
    ASSERT_TRUE (movesTo (5.0));
    viewtest::dispatchPending();
    EXPECT_EQ (f.viewX(), 0);

    // Past the right edge, twice in a row: each time the view starts at the
    // playhead, and following goes on.
    for (const auto seconds : { 12.0, 23.0 })
    {
        SCOPED_TRACE (seconds);
        ASSERT_TRUE (movesTo (seconds));
        ASSERT_TRUE (dispatchUntil ([&] { return f.viewX() == playheadAt (seconds); }));
        viewtest::dispatchPending();
        EXPECT_TRUE (f.zone().isFollowing());
    }

    // Before the left edge (a click further back): the view jumps back.
    ASSERT_TRUE (movesTo (3.0));
    ASSERT_TRUE (dispatchUntil ([&] { return f.viewX() == playheadAt (3.0); }));

    // Not following: the view stays where it is.
    f.scrollBar().setCurrentRangeStart (0.0);
    viewtest::dispatchPending();
    ASSERT_FALSE (f.zone().isFollowing());
    ASSERT_TRUE (movesTo (50.0));
    viewtest::dispatchPending();
    EXPECT_EQ (f.viewX(), 0);
}

TEST (orvAudioThumbnail, WheelZoomsAboutThePointerFromTheZoneAndTheFrame)
{
    Frame f;
    loadSeconds (f, 60.0, 4.0f);
    f.scrollBar().setCurrentRangeStart (2000.0, juce::sendNotificationSync);
    ASSERT_EQ (f.viewX(), 2000);
    auto& zone = f.zoneToTouch();

    // One notch up over the zone, 400 px into the view: the waveform under the
    // pointer stays under it.
    const auto oldWidth = (float) zone.getWidth();
    zone.mouseWheelMove (viewtest::mouseEventAt (zone, { 2400.0f, 50.0f }),
                         viewtest::wheel (0.0f, viewtest::wheelNotch));
    EXPECT_NEAR (f.zone().getZoom(), 4.0f * (1.0f + viewtest::wheelNotch), 1e-4f);
    const auto anchor = juce::roundToInt (2400.0f / oldWidth * (float) zone.getWidth());
    EXPECT_EQ (f.viewX(), anchor - 400);

    // The same from the frame's own route: the pointer in the frame is 3 px
    // right of the view's left edge.
    const auto widthBefore = (float) zone.getWidth();
    const auto inZone = (float) (f.viewX() + 200);
    f.view.mouseWheelMove (viewtest::mouseEventAt (f.view, { 203.0f, 50.0f }),
                           viewtest::wheel (0.0f, -viewtest::wheelNotch));
    EXPECT_EQ (f.viewX(), juce::roundToInt (inZone / widthBefore * (float) zone.getWidth()) - 200);
}

// X reports one wheel: with Shift it scrolls as a sideways wheel of the same
// amount does, up to the left, and never zooms; over the zone as over the
// frame.
TEST (orvAudioThumbnail, WheelWithShiftScrollsAsTheSidewaysWheel)
{
    for (const auto notches : { 1.0f, -1.0f, 3.0f, -3.0f })
    {
        SCOPED_TRACE (notches);
        const auto delta = notches * viewtest::wheelNotch;
        Frame sideways, shifted, shiftedOverZone;
        for (auto* f : { &sideways, &shifted, &shiftedOverZone })
        {
            loadSeconds (*f, 60.0, 4.0f);
            f->scrollBar().setCurrentRangeStart (2000.0, juce::sendNotificationSync);
            ASSERT_EQ (f->viewX(), 2000);
        }

        sideways.view.mouseWheelMove (viewtest::mouseEventAt (sideways.view, { 400.0f, 100.0f }),
                                      viewtest::wheel (delta, 0.0f));
        shifted.view.mouseWheelMove (
            viewtest::mouseEventAt (shifted.view, { 400.0f, 100.0f }, juce::ModifierKeys::shiftModifier),
            viewtest::wheel (0.0f, delta));
        auto& zone = shiftedOverZone.zoneToTouch();
        zone.mouseWheelMove (viewtest::mouseEventAt (zone, { 2400.0f, 50.0f }, juce::ModifierKeys::shiftModifier),
                             viewtest::wheel (0.0f, delta));

        // Wheel up (a positive delta) moves the view towards the start.
        EXPECT_EQ (sideways.viewX() < 2000, delta > 0.0f);
        for (const auto* f : { &shifted, &shiftedOverZone })
        {
            EXPECT_EQ (f->viewX(), sideways.viewX());
            EXPECT_EQ (f->zone().getZoom(), 4.0f);
        }
    }
}

TEST (orvAudioThumbnail, LoadingResetsTheZoomAndReadsTheSummary)
{
    TemporaryFolder folder;
    const auto file = folder.getChildFile ("sine.wav");
    viewtest::writeSineWav (file, 100000, 44100.0);

    Frame f;
    loadSeconds (f, 10.0, 3.0f);
    ASSERT_EQ (f.zone().getZoom(), 3.0f);
    f.view.addZone (4.0, juce::Colours::transparentBlack, "C:maj", thumbnailRed);
    ASSERT_EQ (f.zone().getNumZones(), 1);

    f.view.loadFile (file, 100000, 44100.0, 1.0f);
    EXPECT_EQ (f.zone().getZoom(), 1.0f);
    EXPECT_EQ (f.zone().getWidth(), 907);
    EXPECT_EQ (f.zone().getNumZones(), 0);
    EXPECT_FALSE (f.view.getHintLabel().isVisible());

    const auto& thumbnail = f.zone().getThumbnail();
    ASSERT_TRUE (dispatchUntil ([&] { return thumbnail.isFullyLoaded(); }));
    EXPECT_DOUBLE_EQ (thumbnail.getTotalLength(), 100000.0 / 44100.0);

    // A zone at a time in seconds lands at its share of the length.
    f.view.addZone (100000.0 / 44100.0 / 4.0, juce::Colours::transparentBlack, "A:min", thumbnailRed);
    EXPECT_FLOAT_EQ (f.zone().getZoneStartFraction (0), 0.25f);

    // Clearing returns to the empty look.
    f.view.clear();
    EXPECT_TRUE (f.view.getHintLabel().isVisible());
    EXPECT_EQ (f.zone().getNumZones(), 0);
    EXPECT_EQ (f.zone().getZoom(), 1.0f);
    EXPECT_EQ (thumbnail.getTotalLength(), 0.0);
    EXPECT_EQ (f.zone().getHeight(), 185 - f.view.getViewport().getScrollBarThickness() - 3);

    // A directory is not read.
    f.view.loadFile (folder.getChildFile ("sine.wav").getParentDirectory(), 100, 44100.0, 1.0f);
    viewtest::dispatchPending();
    EXPECT_EQ (thumbnail.getTotalLength(), 0.0);
    EXPECT_EQ (thumbnail.getNumChannels(), 0);
}

// With no length the start of a zone cannot be placed: nothing is added
// (the zone's start would be infinite or not a number).
TEST (orvAudioThumbnail, AddsNoZoneWithoutALength)
{
    TemporaryFolder folder;
    const auto file = folder.getChildFile ("sine.wav");
    viewtest::writeSineWav (file, 44100, 44100.0);
    const auto empty = folder.getChildFile ("empty.wav");
    viewtest::writeSineWav (empty, 0, 44100.0);

    Frame f;
    f.view.addZone (1.0, juce::Colours::transparentBlack, "C:maj", thumbnailRed);
    EXPECT_EQ (f.zone().getNumZones(), 0);

    f.view.loadFile (file, 44100, 44100.0, 1.0f);
    f.view.clear();
    f.view.addZone (0.5, juce::Colours::transparentBlack, "C:maj", thumbnailRed);
    EXPECT_EQ (f.zone().getNumZones(), 0);

    f.view.loadFile (empty, 0, 44100.0, 1.0f);
    f.view.addZone (0.0, juce::Colours::transparentBlack, "N", thumbnailRed);
    f.view.addZone (0.5, juce::Colours::transparentBlack, "C:maj", thumbnailRed);
    EXPECT_EQ (f.zone().getNumZones(), 0);

    // The view still draws.
    const auto snapshot = f.view.createComponentSnapshot (f.view.getLocalBounds());
    EXPECT_EQ (snapshot.getWidth(), 940);
}
