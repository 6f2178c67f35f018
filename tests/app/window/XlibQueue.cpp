// Xlib's declarations, which the framework's header gives only on request.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "tests/app/window/XlibQueue.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace xlibQueue
{
bool leaveKeyPressInXlibsQueue (juce::ComponentPeer& peer)
{
    // Xlib's KeyPress event type; the framework's header takes the macro's
    // name for its own class.
    constexpr int xKeyPress = 2;

    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    auto* x11 = juce::X11Symbols::getInstance();
    const auto windowH = (::Window) peer.getNativeHandle();

    juce::XWindowSystemUtilities::ScopedXLock lock;
    XEvent event {};
    event.xkey.type = xKeyPress;
    event.xkey.display = display;
    event.xkey.window = windowH;
    event.xkey.root = x11->xRootWindow (display, x11->xDefaultScreen (display));
    event.xkey.keycode = x11->xKeysymToKeycode (display, XK_x);
    event.xkey.same_screen = True;
    x11->xSendEvent (display, windowH, False, KeyPressMask, &event);
    x11->xSync (display, False);
    return x11->xEventsQueued (display, QueuedAlready) > 0;
}
} // namespace xlibQueue
