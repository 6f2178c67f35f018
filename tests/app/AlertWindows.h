#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The warning box a failed load leaves on the desktop, or null.
inline juce::AlertWindow* findAlertWindow()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)))
            return alert;
    return nullptr;
}
