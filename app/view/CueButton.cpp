/*
 * Draws the arrow directly while the button is enabled, and otherwise through a transparency layer
 * that scales the finished picture's alpha by the look's shared constant.
 */
#include "app/view/CueButton.h"

#include "app/view/DemoLook.h"

CueButton::CueButton (const juce::String& name, float arrowDirection)
    : ArrowButton (name, arrowDirection, juce::Colours::black)
{
}

void CueButton::paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    if (isEnabled())
    {
        ArrowButton::paintButton (g, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
        return;
    }

    // The arrow and its shadow fade together, as one picture.
    g.beginTransparencyLayer (DemoLook::disabledArrowAlpha);
    ArrowButton::paintButton (g, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
    // Must match the layer begun above, or later drawing would land in it.
    g.endTransparencyLayer();
}
