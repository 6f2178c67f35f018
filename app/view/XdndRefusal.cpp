// Xlib's declarations, which the framework's header gives only on request.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "app/view/XdndRefusal.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
// XdndStatus's flags: bit 0 accepts the drop, bit 1 asks for every position.
constexpr long refusedWithPositions = 2;
} // namespace

void refuseXdndDragOver (juce::Component& target)
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    auto* peer = target.getPeer();
    if (display == nullptr || peer == nullptr)
        return;

    auto* x11 = juce::X11Symbols::getInstance();
    // Held until the function returns, so that no other thread's Xlib calls come between the owner
    // query and the send.
    juce::XWindowSystemUtilities::ScopedXLock lock;
    // Static, since an atom keeps its value while the X server runs: the round trip to the server
    // is made once, not at each move of the drag.
    static const auto selectionAtom = x11->xInternAtom (display, "XdndSelection", False);
    static const auto statusAtom = x11->xInternAtom (display, "XdndStatus", False);
    const auto source = x11->xGetSelectionOwner (display, selectionAtom);
    if (source == None)
        return;

    // Zeroed, so that the message's remaining data fields name no rectangle and no action.
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.display = display;
    event.xclient.window = source;
    event.xclient.message_type = statusAtom;
    event.xclient.format = 32;
    event.xclient.data.l[0] = (long) peer->getNativeHandle();
    event.xclient.data.l[1] = refusedWithPositions;
    x11->xSendEvent (display, source, False, NoEventMask, &event);
    // Without the flush the message could wait in Xlib's output buffer while the source still
    // shows the earlier acceptance.
    x11->xFlush (display);
}
