// The tools' audio reader says what is wrong with a file it cannot open.

#include "tools/audio/SoundFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace
{
namespace fs = std::filesystem;

// What opening path raises, or "" when it opens.
std::string openFailure(const fs::path& path)
{
    try
    {
        SoundFile audio(path.string());
        return "";
    }
    catch (const std::runtime_error& e)
    {
        return e.what();
    }
}

void write(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// A 16-bit mono WAV header that promises frames it does not hold, cut before
// its data chunk.
std::string wavHeaderWithoutData()
{
    std::string header = "RIFF";
    header += std::string("\x24\x00\x00\x00", 4) + "WAVEfmt ";
    header += std::string("\x10\x00\x00\x00\x01\x00\x01\x00\x44\xac\x00\x00\x88\x58\x01\x00\x02\x00\x10\x00", 20);
    return header;
}
} // namespace

TEST(SoundFile, SaysWhatIsWrongWithAFileItCannotOpen)
{
    const fs::path dir = fs::temp_directory_path() / ("sound-file-test-" + std::to_string(::getpid()));
    fs::create_directories(dir / "folder.wav");
    write(dir / "empty.wav", "");
    write(dir / "text.wav", "this is not audio\n");
    write(dir / "text.mp3", "this is not audio\n");
    write(dir / "cut.wav", wavHeaderWithoutData());

    const struct
    {
        const char* name;
        const char* start; // what the message starts with
    } cases[] = {
        {"missing.wav", "not found"},
        {"missing.mp3", "not found"},
        {"folder.wav", "a directory, not an audio file"},
        {"empty.wav", "empty: no audio"},
        {"text.wav", "format not recognised"},
        // libsndfile's MP3 reader claims a file it cannot start on does not
        // exist.
        {"text.mp3", "format not recognised, or a damaged MP3"},
        {"cut.wav", "damaged or unsupported: Error in WAV file"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(openFailure(dir / c.name).rfind(c.start, 0), 0u) << c.name << ": " << openFailure(dir / c.name);

    // Permissions do not keep the superuser out.
    const fs::path locked = dir / "locked.wav";
    write(locked, "RIFF");
    fs::permissions(locked, fs::perms::none);
    if (std::FILE* file = std::fopen(locked.c_str(), "rb"))
        std::fclose(file);
    else
        EXPECT_EQ(openFailure(locked), "not readable: Permission denied");
    fs::remove_all(dir);
}
