/*
 * Listens to the tree's mouse events, creating the tooltip window on entry to a component with a
 * tooltip and destroying it on exit.
 */
#include "app/view/HoverTooltips.h"

namespace
{
bool hasTooltip (juce::Component* component)
{
    auto* client = dynamic_cast<juce::TooltipClient*> (component);
    return client != nullptr && client->getTooltip().isNotEmpty();
}
} // namespace

HoverTooltips::HoverTooltips (juce::Component& treeToWatch) : tree (treeToWatch)
{
    // True includes nested children, whose events arrive with the child as eventComponent.
    tree.addMouseListener (this, true);
}

HoverTooltips::~HoverTooltips()
{
    tree.removeMouseListener (this);
}

void HoverTooltips::mouseEnter (const juce::MouseEvent& event)
{
    if (window == nullptr && hasTooltip (event.eventComponent))
        window = std::make_unique<juce::TooltipWindow>();
}

void HoverTooltips::mouseExit (const juce::MouseEvent& event)
{
    if (hasTooltip (event.eventComponent))
        window.reset();
}
