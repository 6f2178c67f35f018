#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <stdexcept>

// The first component with the component ID anywhere under root, the
// nearest first; null when there is none.
inline juce::Component* findChildWithIDInTree (const juce::Component& root, juce::StringRef id)
{
    if (auto* child = root.findChildWithID (id))
        return child;
    for (const auto* child : root.getChildren())
        if (auto* found = findChildWithIDInTree (*child, id))
            return found;
    return nullptr;
}

// The component with the component ID under root, as the type the caller
// expects. Raises std::runtime_error naming the ID when there is none or it
// is of another type, which fails the test that asked with that message.
template <typename Type>
Type& childWithID (const juce::Component& root, juce::StringRef id)
{
    auto* child = findChildWithIDInTree (root, id);
    if (child == nullptr)
        throw std::runtime_error ("no child with the component ID \"" + juce::String (id).toStdString() + "\"");
    auto* typed = dynamic_cast<Type*> (child);
    if (typed == nullptr)
        throw std::runtime_error ("the child with the component ID \"" + juce::String (id).toStdString()
                                  + "\" is of another type than the test expects");
    return *typed;
}
