#pragma once

namespace juce
{
class Component;
}

// Tells the source of the X drag over the component's window that the
// window refuses the drop, so that its pointer shows that nothing will
// happen. The framework answers every position of an X drag with an
// acceptance, whatever its drop targets say; sent from a drop target's
// callback, which the framework calls after its own answer, this answer is
// the last and the one the source keeps. The source is the owner of the
// drag's selection, the window that sends the drag's messages in every
// toolkit. The answer asks for further positions, so that a later one can be
// accepted again. Message thread only.
void refuseXdndDragOver (juce::Component& target);
