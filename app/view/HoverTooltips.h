#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

// The tooltips of a component and all its children, shown by a
// juce::TooltipWindow with the framework's defaults that exists only while
// the pointer is over a component with a tooltip. A tooltip window asks the
// X server for the pointer eight times a second for as long as it exists,
// which would keep the idle program awake.
class HoverTooltips final : public juce::MouseListener
{
public:
    explicit HoverTooltips (juce::Component& tree);
    ~HoverTooltips() override;

    // Whether the tooltip window exists, for tests.
    bool isActive() const { return window != nullptr; }

    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;

private:
    juce::Component& tree;
    std::unique_ptr<juce::TooltipWindow> window;

    JUCE_DECLARE_NON_COPYABLE (HoverTooltips)
};
