#pragma once

#include "chords/Chords.h"

// What tests and tools find the main component's parts by, rather than
// through accessors of the component: the component IDs of its children
// (juce::Component::setComponentID, found with findChildWithID), and the
// item IDs of the vocabulary box.
namespace MainComponentIDs
{
inline constexpr const char* thumbnail = "thumbnail";
inline constexpr const char* playButton = "playButton";
inline constexpr const char* loadButton = "loadButton";
inline constexpr const char* cueForwardButton = "cueForwardButton";
inline constexpr const char* cueBackButton = "cueBackButton";
inline constexpr const char* logoButton = "logoButton";
inline constexpr const char* creditLabel = "creditLabel";
inline constexpr const char* titleLabel = "titleLabel";
inline constexpr const char* appNameLabel = "appNameLabel";
inline constexpr const char* chordModeBox = "chordModeBox";
inline constexpr const char* iconImage = "iconImage";
inline constexpr const char* dropMessage = "dropMessage";

// The vocabulary box's items, in the box's order: the extended vocabulary
// is item 1, major and minor chords item 2 (a combo box's item IDs start at
// 1, 0 meaning no item).
constexpr int vocabularyItem (DictionaryType type) noexcept
{
    return type == DictionaryType::majorMinor ? 2 : 1;
}

// The dictionary type of one of the box's items (1 or 2).
constexpr DictionaryType dictionaryTypeOfItem (int itemID) noexcept
{
    return itemID == 2 ? DictionaryType::majorMinor : DictionaryType::extended;
}
} // namespace MainComponentIDs
