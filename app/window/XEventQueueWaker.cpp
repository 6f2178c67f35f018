// Xlib's declarations, which the framework's header gives only on request.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "app/window/XEventQueueWaker.h"

namespace
{
// Whether Xlib holds events that it has read but nobody has taken: counting
// them reads nothing from the socket.
bool eventsWaitInXlibsQueue (::Display* display)
{
    juce::XWindowSystemUtilities::ScopedXLock lock;
    return juce::X11Symbols::getInstance()->xEventsQueued (display, QueuedAlready) > 0;
}
} // namespace

XEventQueueWaker::XEventQueueWaker (juce::Component& windowToWake)
    : window (windowToWake), vBlank (&windowToWake, [this] {
          if (auto* display = juce::XWindowSystem::getInstance()->getDisplay())
              if (eventsWaitInXlibsQueue (display))
                  triggerAsyncUpdate();
      })
{
}

XEventQueueWaker::~XEventQueueWaker()
{
    cancelPendingUpdate();
}

// Runs after the blank's repaint, whose check for finished paints would
// otherwise read the client message into the queue as well.
void XEventQueueWaker::handleAsyncUpdate()
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    auto* peer = window.getPeer();
    if (display == nullptr || peer == nullptr || ! eventsWaitInXlibsQueue (display))
        return;

    auto* x11 = juce::X11Symbols::getInstance();
    juce::XWindowSystemUtilities::ScopedXLock lock;
    static const auto wakeAtom = x11->xInternAtom (display, "_PELMO_WAKE", False);

    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.display = display;
    event.xclient.window = (::Window) peer->getNativeHandle();
    event.xclient.message_type = wakeAtom;
    event.xclient.format = 32;
    x11->xSendEvent (display, event.xclient.window, False, NoEventMask, &event);
    x11->xFlush (display);
}
