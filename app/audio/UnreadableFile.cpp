/*
 * Words the reason a file could not be read by testing from the outside in: its kind, its
 * presence, whether it opens, its length, and last the format its extension names, so each answer
 * presumes the earlier ones did not apply.
 */
#include "app/audio/UnreadableFile.h"

#include <filesystem>

juce::String describeSpecialFile (const juce::File& file)
{
    namespace fs = std::filesystem;
    // Given an error code, status reports a failed lookup through its result instead of throwing,
    // so a missing file falls to the default and gives an empty string.
    std::error_code error;
    switch (fs::status (file.getFullPathName().toStdString(), error).type())
    {
        case fs::file_type::fifo: return "it is a named pipe";
        case fs::file_type::socket: return "it is a socket";
        case fs::file_type::block:
        case fs::file_type::character: return "it is a device";
        default: return {};
    }
}

juce::String describeUnreadableFile (const juce::File& file, juce::AudioFormatManager& formats)
{
    // JUCE takes a socket for a folder.
    if (const auto special = describeSpecialFile (file); special.isNotEmpty())
        return special;
    if (file.isDirectory())
        return "it is a folder";
    if (! file.existsAsFile())
        return "it does not exist";

    juce::FileInputStream stream (file);
    if (stream.failedToOpen())
        return "the system did not open it (" + stream.getStatus().getErrorMessage() + ")";
    if (stream.getTotalLength() == 0)
        return "it is empty";

    // The formats' names: "WAV file", "AIFF file", ..., "MP3/WMA file".
    if (auto* format = formats.findFormatForFileExtension (file.getFileExtension()))
        return "the " + format->getFormatName() + " reader does not take its contents";
    // Reached when no registered format claims the extension.
    return "no reader of the program takes its contents";
}
