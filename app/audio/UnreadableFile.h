#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

// Why the file is no file to open, as the end of a sentence that begins
// "<file name> could not be read: ", or empty for a regular file, a folder or
// a missing one: it is a named pipe, a socket or a device (symbolic links
// followed). Opening a named pipe waits until something writes to it, on the
// thread that opens it, so such a file is refused before any reader sees it.
juce::String describeSpecialFile (const juce::File& file);

// Why no reader of the formats could be made for the file, as the end of a
// sentence that begins "<file name> could not be read: ": it does not
// exist, it is a folder, it is no file to open (describeSpecialFile), the system did not open it (with the system's
// reason), it is empty, or the reader of its extension's format does not
// take its contents.
juce::String describeUnreadableFile (const juce::File& file, juce::AudioFormatManager& formats);
