#pragma once

#include <juce_core/juce_core.h>

// "PELMO " and the chord engine's major and minor version: "PELMO 2.0". The
// heading and the window's title.
juce::String getTitleText();

// The extensions the file chooser offers and a drop may carry, with their
// dots: ".wav", ".aiff", ".aif", ".mp3", ".wma".
juce::StringArray getSupportedAudioExtensions();

// Whether the path's extension, from its last "." to the end, is supported,
// regardless of case. A "." before the last separator ("\" or "/") belongs
// to a folder, and the path then has no extension.
bool isSupportedAudioFile (const juce::String& path);

// What a drop of a file of any other type is answered with.
inline constexpr const char* unsupportedFileMessage = "This file type is not supported.";

// The page the logo button opens: this project's README.md, which the build
// places beside the program, as a file:// address.
juce::URL getMakerWebPage();

// Opens getMakerWebPage in the default browser; nothing visible happens when
// the system has none.
void openMakerWebPage();
