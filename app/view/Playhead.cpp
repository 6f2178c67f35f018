/*
 * Paints the playhead as one opaque strip, a dark line on a light ground, and converts between the
 * line's position and the component's bounds.
 */
#include "app/view/Playhead.h"

namespace
{

const juce::Colour edgeColour (0xffffffff);
const juce::Colour lineColour (0xff1a3c8c);

} // namespace

Playhead::Playhead()
{
    setInterceptsMouseClicks (false, false);
    setOpaque (true);
}

void Playhead::place (int x, int height)
{
    // With x = 100 the component spans 99 to 103 and getLineX gives 100 again.
    setBounds (x - edgeWidth, 0, lineWidth + 2 * edgeWidth, height);
}

void Playhead::paint (juce::Graphics& g)
{
    g.fillAll (edgeColour);
    g.setColour (lineColour);
    g.fillRect (edgeWidth, 0, lineWidth, getHeight());
}
