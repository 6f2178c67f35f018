/*
 * Builds the title from the chord engine's version, judges audio files by their extension alone
 * without opening them, and opens the page that lies beside the executable.
 */
#include "app/view/SupportedFiles.h"

#include "chords/Chords.h"

juce::String getTitleText()
{
    return "PELMO " + juce::String (PelmoIf::getVersion (0)) + "." + juce::String (PelmoIf::getVersion (1));
}

juce::StringArray getSupportedAudioExtensions()
{
    return { ".wav", ".aiff", ".aif", ".mp3", ".wma" };
}

bool isSupportedAudioFile (const juce::String& path)
{
    const auto dot = path.lastIndexOfChar ('.');
    const auto separator = juce::jmax (path.lastIndexOfChar ('\\'), path.lastIndexOfChar ('/'));
    // In "a.b/song" the dot is at 1 and the separator at 3, so there is no extension; a name
    // without any dot gives -1.
    if (dot < 0 || dot < separator)
        return false;

    return getSupportedAudioExtensions().contains (path.substring (dot), true);
}

juce::URL getMakerWebPage()
{
    return juce::URL (juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("README.md"));
}

void openMakerWebPage()
{
    getMakerWebPage().launchInDefaultBrowser();
}
