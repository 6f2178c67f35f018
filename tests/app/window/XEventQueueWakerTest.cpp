// Xlib's declarations, which the framework's header gives only on request
// (so this file compiles on its own, outside the unity batches).
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "app/window/MainAppWindow.h"
#include "tests/app/MessageLoop.h"
#include "tests/app/ViewTestSupport.h"

#include <gtest/gtest.h>

namespace
{
struct CountingKeyListener final : juce::KeyListener
{
    bool keyPressed (const juce::KeyPress&, juce::Component*) override
    {
        ++keys;
        return true;
    }

    int keys = 0;
};

// Xlib's KeyPress event type; the framework's header takes the macro's name
// for its own class.
constexpr int kXKeyPress = 2;
} // namespace

// A round trip made outside the message loop's reading of X (here XSync)
// reads a waiting key press into Xlib's queue, after which the connection's
// socket has nothing left to read and the loop would not look at the queue
// until the next event came. The window still gets the key.
TEST (XEventQueueWaker, AKeyLeftInXlibsQueueStillArrives)
{
    MainAppWindow window;
    ASSERT_TRUE (dispatchUntil ([&] { return window.isShowing() && window.getPeer() != nullptr; }));
    CountingKeyListener listener;
    window.addKeyListener (&listener);
    window.grabKeyboardFocus();
    viewtest::dispatchPending();

    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    auto* x11 = juce::X11Symbols::getInstance();
    const auto windowH = (::Window) window.getPeer()->getNativeHandle();
    {
        juce::XWindowSystemUtilities::ScopedXLock lock;
        XEvent event {};
        event.xkey.type = kXKeyPress;
        event.xkey.display = display;
        event.xkey.window = windowH;
        event.xkey.root = x11->xRootWindow (display, x11->xDefaultScreen (display));
        event.xkey.keycode = x11->xKeysymToKeycode (display, XK_x);
        event.xkey.same_screen = True;
        x11->xSendEvent (display, windowH, False, KeyPressMask, &event);
        x11->xSync (display, False);
        ASSERT_GT (x11->xEventsQueued (display, QueuedAlready), 0);
    }

    EXPECT_TRUE (dispatchUntil ([&] { return listener.keys > 0; }));
    window.removeKeyListener (&listener);
}
