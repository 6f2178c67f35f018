// Xlib's declarations, which the framework's header gives only on request.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "tests/app/window/XlibButtons.h"

namespace xlibButtons
{
// Works on the framework's own display connection, so the events reach the window the way its real
// input does.
void clickButton (juce::ComponentPeer& peer, juce::Point<int> position, unsigned int button)
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    auto* x11 = juce::X11Symbols::getInstance();
    const auto windowH = (::Window) peer.getNativeHandle();
    const auto onScreen = peer.localToGlobal (position);

    // Held over both sends and the flush, so that another thread's Xlib calls do not come between
    // the press and the release.
    juce::XWindowSystemUtilities::ScopedXLock lock;
    for (const auto type : { ButtonPress, ButtonRelease })
    {
        // The braces zero the whole event: state 0 means no modifier held, and time 0 is
        // CurrentTime.
        XEvent event {};
        event.xbutton.type = type;
        event.xbutton.display = display;
        event.xbutton.window = windowH;
        event.xbutton.root = x11->xRootWindow (display, x11->xDefaultScreen (display));
        event.xbutton.x = position.x;
        event.xbutton.y = position.y;
        event.xbutton.x_root = onScreen.x;
        event.xbutton.y_root = onScreen.y;
        event.xbutton.button = button;
        event.xbutton.same_screen = True;
        x11->xSendEvent (display, windowH, False, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
    }
    // XSendEvent only fills Xlib's output buffer; this sends it without waiting for the window to
    // handle the click.
    x11->xFlush (display);
}
} // namespace xlibButtons
