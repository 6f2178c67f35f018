#include "app/view/MainComponent.h"
#include "app/window/MainAppWindow.h"
#include "tests/app/AnalysisFixtures.h"
#include "tests/app/MainComponentChildren.h"
#include "tests/app/MessageLoop.h"
#include "tests/app/TemporaryFolder.h"
#include "tests/app/ViewTestSupport.h"
#include "tests/app/window/TopLevelWindowWatch.h"
#include "tests/app/window/XlibButtons.h"

#include <gtest/gtest.h>

// The main window as the program opens it, on the test display.

TEST (MainAppWindow, OpensCentredAtHalfTheWidthAndAThirdOfTheHeightOfTheUserArea)
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE (display, nullptr);
    const auto area = display->userArea;

    MainAppWindow window;
    viewtest::dispatchPending();

    EXPECT_TRUE (window.isVisible());
    EXPECT_EQ (window.getName(), "PELMO 2.0");

    // Integer halves and thirds, centred.
    const auto bounds = window.getBounds();
    EXPECT_EQ (bounds.getWidth(), area.getWidth() / 2);
    EXPECT_EQ (bounds.getHeight(), area.getHeight() / 3);
    EXPECT_LE (std::abs (bounds.getCentreX() - area.getCentreX()), 1);
    EXPECT_LE (std::abs (bounds.getCentreY() - area.getCentreY()), 1);

    // The test display: 1920 x 1040, all of it the user area without panels.
    if (area == juce::Rectangle<int> (0, 0, 1920, 1040))
    {
        EXPECT_EQ (bounds, juce::Rectangle<int> (480, 347, 960, 346));
    }

    // The component fills the window, the native title bar being outside it.
    EXPECT_EQ (window.getContentComponent(), &window.getMainComponent());
    EXPECT_EQ (window.getMainComponent().getBounds(), window.getLocalBounds());
    EXPECT_TRUE (window.isResizable());
}

// A script that waits for the window by its title must find the one that
// stays: the window opens as one X window, titled from the start, that is
// neither replaced nor mapped twice.
TEST (MainAppWindow, OpensAsOneXWindowTitledFromTheStart)
{
    TopLevelWindowWatch watch;
    ASSERT_TRUE (watch.isWatching());

    MainAppWindow window;
    viewtest::dispatchPending();
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    const auto handle = (unsigned long) peer->getNativeHandle();
    EXPECT_EQ (peer->getComponent().getName(), "PELMO 2.0");

    const auto seen = watch.seen (handle);
    EXPECT_EQ (seen.created, std::vector<unsigned long> { handle });
    EXPECT_EQ (seen.mapped, std::vector<unsigned long> { handle });
    EXPECT_TRUE (seen.destroyed.empty());
}

TEST (MainAppWindow, SizeStaysWithinItsLimits)
{
    MainAppWindow window;
    viewtest::dispatchPending();

    const struct
    {
        juce::Rectangle<int> asked;
        int width, height;
    } cases[] = {
        { { 100, 100, 100, 100 }, 600, 300 },
        { { 0, 0, 20000, 20000 }, 10000, 10000 },
        { { 100, 100, 599, 1000 }, 600, 1000 },
        { { 100, 100, 800, 500 }, 800, 500 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.asked.toString());
        window.setBoundsConstrained (c.asked);
        EXPECT_EQ (window.getWidth(), c.width);
        EXPECT_EQ (window.getHeight(), c.height);
        EXPECT_EQ (window.getMainComponent().getBounds(), window.getLocalBounds());
    }
}

// X's sideways wheel, a tilted wheel's or a touchpad's, comes as buttons 6
// (left) and 7 (right): each press over the waveform scrolls the view as one
// notch of the wheel with Shift does, and leaves the zoom and Shift as they
// were.
TEST (MainAppWindow, SidewaysWheelButtonsScrollTheView)
{
    MainAppWindow window;
    viewtest::dispatchPending();
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    const MainComponentChildren children (window.getMainComponent());
    auto& view = children.thumbnail;
    // A minute at four times the view's width.
    view.loadFile (juce::File(), 60000, 1000.0, 4.0f);
    viewtest::dispatchPending();
    const auto viewX = [&view] { return view.getViewport().getViewPositionX(); };
    ASSERT_EQ (viewX(), 0);
    const auto zoom = view.getZone().getZoom();
    auto* viewport = dynamic_cast<juce::Viewport*> (view.getZone().getParentComponent()->getParentComponent());
    ASSERT_NE (viewport, nullptr);
    const auto step = viewport->getHorizontalScrollBar().getSingleStepSize();
    const auto notch = juce::roundToInt (step * viewtest::wheelNotch);
    ASSERT_GT (notch, 0);
    const auto overTheWaveform = window.getLocalPoint (&view, view.getLocalBounds().getCentre());

    xlibButtons::clickButton (*peer, overTheWaveform, 7);
    EXPECT_TRUE (dispatchUntil ([&] { return viewX() != 0; }));
    EXPECT_EQ (viewX(), notch);
    xlibButtons::clickButton (*peer, overTheWaveform, 7);
    EXPECT_TRUE (dispatchUntil ([&] { return viewX() != notch; }));
    EXPECT_EQ (viewX(), 2 * notch);
    xlibButtons::clickButton (*peer, overTheWaveform, 6);
    EXPECT_TRUE (dispatchUntil ([&] { return viewX() != 2 * notch; }));
    EXPECT_EQ (viewX(), notch);

    EXPECT_EQ (view.getZone().getZoom(), zoom);
    EXPECT_FALSE (juce::ModifierKeys::currentModifiers.isShiftDown());
}

// When the system gives the window its focus, the framework hands it to the
// window itself, and the main component takes it over only from a later
// callback; a key read before that callback still plays and stops.
TEST (MainAppWindowFocus, KeysToTheWindowItselfReachTheMainComponent)
{
    MainAppWindow window;
    auto& component = window.getMainComponent();
    TemporaryFolder folder;
    const auto file = folder.getChildFile ("band-4-4-100.wav");
    writeFloatWav (file, rhythmFixture ("band-4-4-100"));
    component.filesDropped ({ file.getFullPathName() }, 0, 0);
    ASSERT_TRUE (dispatchUntil ([&] { return component.hasKeyboardFocus (false); }));
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);

    window.grabKeyboardFocus();
    ASSERT_TRUE (window.hasKeyboardFocus (false));
    EXPECT_TRUE (peer->handleKeyPress (juce::KeyPress (' ')));
    EXPECT_TRUE (component.getEngine().isPlaying());
    EXPECT_FALSE (peer->handleKeyPress (juce::KeyPress (' ', juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_TRUE (component.getEngine().isPlaying());
    EXPECT_TRUE (peer->handleKeyPress (juce::KeyPress (' ')));
    EXPECT_FALSE (component.getEngine().isPlaying());

    // The component then takes the focus over.
    EXPECT_TRUE (dispatchUntil ([&] { return component.hasKeyboardFocus (false); }));
}
