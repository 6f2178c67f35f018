/*
 * Checks which paths count as supported audio and the fixed texts of the view: title, maker page
 * and credit line. The tests call free functions and share no state, so they can run in any order.
 * The credit wording takes its year from getLocalYear, which has its own test against the C
 * library.
 */
#include "app/view/CreditText.h"
#include "app/view/SupportedFiles.h"

#include <gtest/gtest.h>

#include <ctime>
#include <limits>

TEST (SupportedFiles, ExtensionFromTheLastDotAfterTheLastSeparator)
{
    // Case is ignored, and the name before the dot may be empty. In "a.wav.txt" the extension is
    // ".txt", so the earlier ".wav" does not count.
    const struct
    {
        const char* path;
        bool supported;
    } cases[] = {
        { "C:\\music\\Song.MP3", true },
        { "C:\\music.d\\song", false }, // the dot belongs to a folder
        { "C:\\music\\song.", false },  // the extension is the dot alone
        { ".wav", true },
        { "/home/u/Song.WMA", true },
        { "/home/u/music.d/song", false },
        { "/home/u/a.aif", true },
        { "/home/u/a.AIFF", true },
        { "/home/u/a.wav.txt", false },
        { "x.flac", false }, // readable, but not offered
        { "x.ogg", false },
        { "", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (isSupportedAudioFile (c.path), c.supported) << c.path;
}

TEST (SupportedFiles, ExtensionsInOrder)
{
    // StringArray equality compares position by position, so a reordered list fails too.
    EXPECT_EQ (getSupportedAudioExtensions(), juce::StringArray ({ ".wav", ".aiff", ".aif", ".mp3", ".wma" }));
}

TEST (SupportedFiles, TitleNamesTheChordEngineVersion)
{
    EXPECT_EQ (getTitleText(), "PELMO 2.0");
}

TEST (SupportedFiles, MakerPageIsTheReadmeBesideTheProgram)
{
    const auto url = getMakerWebPage().toString (false);
    EXPECT_TRUE (url.startsWith ("file://")) << url;
    EXPECT_TRUE (url.endsWith ("/README.md")) << url;

    const auto readme = getMakerWebPage().getLocalFile();
    EXPECT_EQ (readme.getParentDirectory(),
               juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory());
    // README.md must lie beside the test executable itself when this runs.
    EXPECT_TRUE (readme.existsAsFile()) << readme.getFullPathName();
}

TEST (CreditText, YearOfTheCurrentTimeOr1900)
{
    const auto now = std::time (nullptr);
    std::tm local {};
    ASSERT_NE (localtime_r (&now, &local), nullptr);
    // tm_year counts from 1900: 124 stands for 2024.
    EXPECT_EQ (getLocalYear (now), local.tm_year + 1900);
    EXPECT_GE (getLocalYear (now), 2024);

    // Beyond any year the calendar record can hold.
    EXPECT_EQ (getLocalYear (std::numeric_limits<std::time_t>::max()), 1900);
    EXPECT_EQ (getLocalYear (std::numeric_limits<std::time_t>::min()), 1900);
}

TEST (CreditText, Wording)
{
    // One clock reading serves both calls, so a year ending mid-test cannot make them differ.
    const auto now = std::time (nullptr);
    EXPECT_EQ (getCreditText (now), "(c) " + juce::String (getLocalYear (now)) + " Chord Recognition Project");
}
