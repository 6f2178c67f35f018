#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

// A file that holds fewer frames than its header claims (cut short, or cut in
// the middle of a frame) is read for what it holds: the program's readers
// take that for their length and carry this mark in their metadata values,
// so that whoever holds one of them may tell the user.
void markShorterThanItsHeader (juce::AudioFormatReader& reader);
bool isShorterThanItsHeader (const juce::AudioFormatReader& reader);
