#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The application's flat grey look: its own colours, buttons with a
// white-to-grey fill, a square tick box, plain combo boxes and progress bars,
// and message boxes whose icon stands beside the text and whose numbers stay
// on one line with the word after them. Everything else is drawn as
// LookAndFeel_V2 draws it.
class DemoLook : public juce::LookAndFeel_V2
{
public:
    // The share of their colour's alpha that arrows keep while their control
    // is disabled: the combo box's, and the chord buttons' (CueButton).
    static constexpr float disabledArrowAlpha = 0.3f;

    DemoLook();

    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool shouldDrawButtonAsHighlighted,
                           bool shouldDrawButtonAsDown) override;
    void drawTickBox (juce::Graphics& g, juce::Component& component, float x, float y, float w, float h, bool ticked,
                      bool isEnabled, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    void drawPopupMenuBackground (juce::Graphics& g, int width, int height) override;

    void drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox& box) override;

    void drawProgressBar (juce::Graphics& g, juce::ProgressBar& progressBar, int width, int height, double progress,
                          const juce::String& textToShow) override;

    // The base class's message box, with every space that follows a digit
    // made a no-break space: a rate keeps its "Hz", a count its noun, instead
    // of the unit starting a line of its own.
    juce::AlertWindow* createAlertWindow (const juce::String& title, const juce::String& message,
                                          const juce::String& button1, const juce::String& button2,
                                          const juce::String& button3, juce::MessageBoxIconType iconType,
                                          int numButtons, juce::Component* associatedComponent) override;

    // The base class draws the icon larger than the room the window keeps
    // for it, from outside the window's corner, so that it is cut off and
    // runs behind the text. Here it fits into that room, left of the text.
    void drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert, const juce::Rectangle<int>& textArea,
                       juce::TextLayout& textLayout) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DemoLook)
};
