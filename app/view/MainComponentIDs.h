#pragma once

// The component IDs of the main component's children
// (juce::Component::setComponentID), by which tests and tools find them with
// findChildWithID rather than through accessors of the component.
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
} // namespace MainComponentIDs
