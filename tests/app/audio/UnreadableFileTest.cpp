#include "app/analysis/AudioFormats.h"
#include "app/audio/UnreadableFile.h"
#include "tests/app/SpecialFiles.h"
#include "tests/app/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

// Why a file could not be read, for each way a load can fail before any
// reader exists.

namespace unreadableFileTest
{
namespace
{

// Random bytes; none at all make an empty file (JUCE's replaceWithData would
// delete it).
juce::File writeBytes (const juce::File& file, size_t size)
{
    if (size == 0)
    {
        file.create();
        return file;
    }
    juce::MemoryBlock bytes (size);
    juce::Random (36).fillBitsRandomly (bytes.getData(), bytes.getSize());
    file.replaceWithData (bytes.getData(), bytes.getSize());
    return file;
}

} // namespace

TEST (UnreadableFile, NamesTheReasonOfEachFailure)
{
    TemporaryFolder folder;
    juce::AudioFormatManager formats;
    registerAudioFormats (formats);

    const struct
    {
        juce::File file;
        const char* reason;
    } cases[] = {
        { folder.getChildFile ("missing.wav"), "it does not exist" },
        { folder.getChildFile ("folder.wav"), "it is a folder" },
        { writeBytes (folder.getChildFile ("empty.wav"), 0), "it is empty" },
        { writeBytes (folder.getChildFile ("noise.wav"), 4096), "the WAV file reader does not take its contents" },
        { writeBytes (folder.getChildFile ("noise.aiff"), 4096), "the AIFF file reader does not take its contents" },
        { writeBytes (folder.getChildFile ("noise.mp3"), 4096), "the MP3/WMA file reader does not take its contents" },
        { writeBytes (folder.getChildFile ("noise.xyz"), 4096), "no reader of the program takes its contents" },
    };
    ASSERT_TRUE (folder.getChildFile ("folder.wav").createDirectory());
    for (const auto& c : cases)
    {
        ASSERT_EQ (formats.createReaderFor (c.file), nullptr) << c.file.getFileName();
        EXPECT_EQ (describeUnreadableFile (c.file, formats), juce::String (c.reason)) << c.file.getFileName();
    }
}

// A named pipe, a socket and a device are no files to open, also behind a
// symbolic link; JUCE's own look takes a socket for a folder. A regular file,
// a folder and a missing file are not special.
TEST (UnreadableFile, NamesWhatIsNoFileToOpen)
{
    TemporaryFolder folder;
    juce::AudioFormatManager formats;
    registerAudioFormats (formats);
    const auto fifo = folder.getChildFile ("fifo.wav");
    ASSERT_TRUE (makeNamedPipe (fifo));
    const auto socketFile = folder.getChildFile ("sock.wav");
    const BoundSocket boundSocket (socketFile);
    ASSERT_TRUE (boundSocket.isBound());
    const auto link = folder.getChildFile ("link.wav");
    ASSERT_TRUE (fifo.createSymbolicLink (link, true));

    const struct
    {
        juce::File file;
        const char* reason;
    } cases[] = {
        { fifo, "it is a named pipe" },
        { link, "it is a named pipe" },
        { socketFile, "it is a socket" },
        { juce::File ("/dev/null"), "it is a device" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (describeSpecialFile (c.file), juce::String (c.reason)) << c.file.getFileName();
        EXPECT_EQ (describeUnreadableFile (c.file, formats), juce::String (c.reason)) << c.file.getFileName();
    }
    ASSERT_TRUE (folder.getChildFile ("folder.wav").createDirectory());
    for (const auto* name : { "folder.wav", "missing.wav" })
        EXPECT_EQ (describeSpecialFile (folder.getChildFile (name)), juce::String()) << name;
    EXPECT_EQ (describeSpecialFile (writeBytes (folder.getChildFile ("noise.wav"), 16)), juce::String());
}

// A file the system does not open gives the system's reason. The root user
// opens every file: the case then cannot be made.
TEST (UnreadableFile, GivesTheSystemsReasonForAFileItDidNotOpen)
{
    TemporaryFolder folder;
    juce::AudioFormatManager formats;
    registerAudioFormats (formats);
    const auto file = writeBytes (folder.getChildFile ("locked.wav"), 4096);
    ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), 0), 0);
    if (juce::FileInputStream (file).openedOk())
        GTEST_SKIP() << "this user opens files without read permission";

    EXPECT_EQ (describeUnreadableFile (file, formats), "the system did not open it (Permission denied)");
}

} // namespace unreadableFileTest
