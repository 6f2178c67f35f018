// The tools' audio reader says what is wrong with a file it cannot open, and
// hands every sample of a file it reads to its channel.

#include "tools/audio/SoundFile.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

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
// The sample of frame i, channel c of the files the reading test writes:
// every sample differs from every other.
float sampleOf(int frame, int channel)
{
    return static_cast<float>(frame) + 0.125f * static_cast<float>(channel);
}

// A float WAV of frames frames and channels channels of sampleOf.
void writeNumberedWav(const fs::path& path, int frames, int channels)
{
    SF_INFO info{};
    info.samplerate = 8000;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    std::vector<float> interleaved;
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            interleaved.push_back(sampleOf(i, c));
    EXPECT_EQ(sf_writef_float(file, interleaved.data(), frames), frames);
    sf_close(file);
}
} // namespace

// Mono, stereo (which has a path of its own) and three channels, read in
// pieces shorter and longer than the reader's groups of frames, from a short
// file and from one longer than two of the pieces it reads ahead.
TEST(SoundFile, ReadsEverySampleIntoItsChannelInPiecesOfAnySize)
{
    const fs::path dir = fs::temp_directory_path() / ("sound-file-read-test-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    struct Case
    {
        int frames;
        std::vector<int> pieces;
    };
    const Case cases[] = {{53, {1, 7, 8, 19, 64}}, {40009, {1, 1000, 16384, 50000}}};
    for (const Case& file : cases)
        for (const int channels : {1, 2, 3})
            for (const int piece : file.pieces)
            {
                SCOPED_TRACE(testing::Message()
                             << file.frames << " frames, " << channels << " channels, pieces of " << piece);
                const fs::path path = dir / ("numbered-" + std::to_string(channels) + ".wav");
                writeNumberedWav(path, file.frames, channels);
                SoundFile audio(path.string());
                ASSERT_EQ(audio.getNumOfChannels(), channels);
                std::vector<std::vector<float>> read(static_cast<std::size_t>(channels),
                                                     std::vector<float>(file.frames + 64, -1.0f));
                std::vector<float*> pointers(static_cast<std::size_t>(channels));
                int done = 0;
                for (int n = 1; n > 0; done += n)
                {
                    for (int c = 0; c < channels; ++c)
                        pointers[static_cast<std::size_t>(c)] = read[static_cast<std::size_t>(c)].data() + done;
                    n = audio.read(pointers.data(), piece);
                }
                EXPECT_EQ(done, file.frames);
                for (int c = 0; c < channels; ++c)
                    for (int i = 0; i < file.frames + 64; ++i)
                        ASSERT_EQ(read[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)],
                                  i < file.frames ? sampleOf(i, c) : -1.0f)
                            << "frame " << i << ", channel " << c;
            }
    fs::remove_all(dir);
}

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
