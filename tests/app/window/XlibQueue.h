#pragma once

namespace juce
{
class ComponentPeer;
}

// What the waker's test does with Xlib itself. Xlib's declarations stay in
// XlibQueue.cpp: their macros (None, Bool, Status ...) break the headers of
// whatever a file includes after them, GoogleTest's among them.
namespace xlibQueue
{
// Sends the window a key press for 'x' through the X server, then makes a
// round trip (XSync) outside the message loop's reading of X, which reads
// the key press into Xlib's queue. Answers whether Xlib then holds events
// that nobody has taken.
bool leaveKeyPressInXlibsQueue (juce::ComponentPeer& peer);
} // namespace xlibQueue
