#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// What the sideways wheel's test does with Xlib itself; Xlib's declarations
// stay in XlibButtons.cpp (see XlibQueue.h).
namespace xlibButtons
{
// Sends the window a press and a release of the X button at the position in
// the peer's coordinates, with no modifier key held, through the X server as
// a mouse's would come.
void clickButton (juce::ComponentPeer& peer, juce::Point<int> position, unsigned int button);
} // namespace xlibButtons
