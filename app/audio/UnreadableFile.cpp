#include "app/audio/UnreadableFile.h"

juce::String describeUnreadableFile (const juce::File& file, juce::AudioFormatManager& formats)
{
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
    return "no reader of the program takes its contents";
}
