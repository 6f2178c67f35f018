#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Keeps X events from waiting unread in Xlib's queue. The framework's message
// loop reads X events when the connection's socket becomes readable, but
// calls elsewhere on the message thread read that socket too: the check for
// finished shared-memory paints on every repaint, and each round trip. An
// event they read is moved into Xlib's queue and stays there until the next
// event arrives, so a key press could act only at the next mouse move. At
// every vertical blank this looks at the queue; when events wait there, it
// sends the window a client message of its own once the blank's repaint is
// done, which makes the socket readable, and the loop then reads the queue
// as well.
class XEventQueueWaker final : private juce::AsyncUpdater
{
public:
    explicit XEventQueueWaker (juce::Component& window);
    ~XEventQueueWaker() override;

private:
    void handleAsyncUpdate() override;

    juce::Component& window;
    juce::VBlankAttachment vBlank;

    JUCE_DECLARE_NON_COPYABLE (XEventQueueWaker)
};
