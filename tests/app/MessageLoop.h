#pragma once

#include <juce_events/juce_events.h>

#include <functional>

// Runs the message loop until the condition holds; false when it still does
// not after a generous time (a guard against hanging, not a time limit).
inline bool dispatchUntil (const std::function<bool()>& condition)
{
    const auto giveUp = juce::Time::getMillisecondCounter() + 20000;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > giveUp)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    return true;
}
