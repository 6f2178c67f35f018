#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

// Why no reader of the formats could be made for the file, as the end of a
// sentence that begins "<file name> could not be read: ": it does not
// exist, it is a folder, the system did not open it (with the system's
// reason), it is empty, or the reader of its extension's format does not
// take its contents.
juce::String describeUnreadableFile (const juce::File& file, juce::AudioFormatManager& formats);
