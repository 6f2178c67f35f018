// Xlib's declarations, which the framework's header gives only on request.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "app/window/SidewaysWheelButtons.h"

#include <juce_gui_basics/juce_gui_basics.h>

// Xlib's hooks for the conversion of events as they come from the server.
#include <X11/Xlibint.h>
// Xlibint.h's own, which would replace the standard library's.
#undef min
#undef max

namespace
{

constexpr unsigned int sidewaysLeftButton = 6;
constexpr unsigned int sidewaysRightButton = 7;

using WireToEvent = Bool (*) (Display*, XEvent*, xEvent*);

// Xlib's own conversion of a button press, which does the work.
WireToEvent xlibsButtonPress = nullptr;

Bool convertButtonPress (Display* display, XEvent* event, xEvent* wire)
{
    if (! xlibsButtonPress (display, event, wire))
        return False;

    auto& press = event->xbutton;
    if (press.button == sidewaysLeftButton || press.button == sidewaysRightButton)
    {
        press.button = press.button == sidewaysLeftButton ? Button4 : Button5;
        press.state |= ShiftMask;
    }
    return True;
}

} // namespace

void takeSidewaysWheelButtons()
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    if (display == nullptr || xlibsButtonPress != nullptr)
        return;

    // Held, no event is converted before the previous conversion is known.
    juce::XWindowSystemUtilities::ScopedXLock lock;
    xlibsButtonPress = XESetWireToEvent (display, ButtonPress, convertButtonPress);
}
