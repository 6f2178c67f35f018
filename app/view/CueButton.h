#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The previous and next chord buttons: the framework's arrow button, which
// draws its black arrow alike in every state, drawn faded while disabled,
// as the look draws the other controls that cannot be used.
class CueButton final : public juce::ArrowButton
{
public:
    // The arrow points along the direction, in turns clockwise from the right.
    CueButton (const juce::String& name, float arrowDirection);

    void paintButton (juce::Graphics& g, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CueButton)
};
