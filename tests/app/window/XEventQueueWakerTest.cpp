#include "app/window/MainAppWindow.h"
#include "tests/app/MessageLoop.h"
#include "tests/app/ViewTestSupport.h"
#include "tests/app/window/XlibQueue.h"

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

    ASSERT_TRUE (xlibQueue::leaveKeyPressInXlibsQueue (*window.getPeer()));

    EXPECT_TRUE (dispatchUntil ([&] { return listener.keys > 0; }));
    window.removeKeyListener (&listener);
}
