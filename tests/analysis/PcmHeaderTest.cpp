#include "analysis/PcmHeader.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

// What a WAV or AIFF header claims, against libsndfile, which writes the files
// and counts the frames a file cut short still holds.

namespace pcmHeaderTest
{
namespace
{
namespace fs = std::filesystem;

using Bytes = std::vector<char>;

std::optional<PcmHeader> headerOf(const Bytes& bytes)
{
    return readPcmHeader([&](std::int64_t offset, void* buffer, std::size_t size) -> std::size_t {
        if (offset < 0 || offset >= static_cast<std::int64_t>(bytes.size()))
            return 0;
        const auto n = std::min(size, bytes.size() - static_cast<std::size_t>(offset));
        std::memcpy(buffer, bytes.data() + offset, n);
        return n;
    });
}

class PcmHeaderFiles : public testing::Test
{
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("pcm-header-test-" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
    }
    void TearDown() override { fs::remove_all(m_dir); }

    // A file of frames frames of a ramp, written by libsndfile in format.
    Bytes write(int format, int channels, sf_count_t frames, int sampleRate = 22050)
    {
        const fs::path path = m_dir / "written";
        SF_INFO info{};
        info.samplerate = sampleRate;
        info.channels = channels;
        info.format = format;
        SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
        EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
        if (file == nullptr)
            return {};
        std::vector<float> samples(static_cast<std::size_t>(frames * channels));
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<float>(i % 200) / 400.0f;
        EXPECT_EQ(sf_writef_float(file, samples.data(), frames), frames);
        sf_close(file);
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }

    // What libsndfile counts in the bytes; -1 when it does not open them.
    sf_count_t libsndfileFrames(const Bytes& bytes)
    {
        const fs::path path = m_dir / "cut";
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        SF_INFO info{};
        SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
        if (file == nullptr)
            return -1;
        sf_close(file);
        return info.frames;
    }

    fs::path m_dir;
};

struct FormatCase
{
    const char* name;
    int format;
    int channels;
};

const FormatCase kFormats[] = {
    {"WAV 16-bit mono", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1},
    {"WAV float stereo", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2},
    {"WAV 8-bit, three channels", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 3},
    {"WAVE_FORMAT_EXTENSIBLE 24-bit stereo", SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, 2},
    {"RF64 float mono", SF_FORMAT_RF64 | SF_FORMAT_FLOAT, 1},
    {"AIFF 16-bit stereo", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 2},
    {"AIFF 24-bit mono", SF_FORMAT_AIFF | SF_FORMAT_PCM_24, 1},
    {"AIFF-C float stereo", SF_FORMAT_AIFF | SF_FORMAT_FLOAT, 2},
};
} // namespace

// The claim is the frames written, and stays so when the file is cut
// anywhere after its header: in the middle of a frame, halfway, one byte
// short. The frames held are then what libsndfile counts in what is left.
TEST_F(PcmHeaderFiles, ClaimsWhatWasWrittenAndHoldsWhatLibsndfileCountsWhereverTheFileIsCut)
{
    constexpr sf_count_t kFrames = 5000;
    for (const FormatCase& c : kFormats)
    {
        SCOPED_TRACE(c.name);
        const Bytes whole = write(c.format, c.channels, kFrames);
        const std::optional<PcmHeader> header = headerOf(whole);
        ASSERT_TRUE(header.has_value());
        EXPECT_EQ(header->claimedFrames, kFrames);
        EXPECT_EQ(header->numOfChannels, c.channels);
        const auto size = static_cast<std::int64_t>(whole.size());
        EXPECT_EQ(header->framesHeld(size), kFrames);
        EXPECT_EQ(header->framesHeld(size + 1000), kFrames);

        const std::int64_t frameBytes = header->bytesPerFrame;
        for (const std::int64_t cut : {header->dataStart, header->dataStart + frameBytes - 1,
                                       header->dataStart + 7 * frameBytes + frameBytes / 2,
                                       header->dataStart + (size - header->dataStart) / 2, size - 1})
        {
            SCOPED_TRACE(cut);
            const Bytes cutShort(whole.begin(), whole.begin() + cut);
            const std::optional<PcmHeader> left = headerOf(cutShort);
            ASSERT_TRUE(left.has_value());
            EXPECT_EQ(left->claimedFrames, kFrames);
            EXPECT_EQ(left->dataStart, header->dataStart);
            EXPECT_EQ(left->framesHeld(cut), libsndfileFrames(cutShort));
        }
    }
}

// The rate as the header states it, the rates a reader refuses among them:
// a WAV's integer field, an AIFF's extended float of any exponent.
TEST_F(PcmHeaderFiles, ReadsTheRateTheWriterStated)
{
    for (const FormatCase& c : kFormats)
        for (const int rate : {1, 4000, 11025, 44100, 96000, 655350})
        {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(rate) + " Hz");
            const std::optional<PcmHeader> header = headerOf(write(c.format, c.channels, 10, rate));
            ASSERT_TRUE(header.has_value());
            EXPECT_EQ(header->sampleRate, static_cast<double>(rate));
        }
}

// Compressed encodings, other formats, a file cut inside its header and
// random bytes under a WAV's or an AIFF's first words claim nothing.
TEST_F(PcmHeaderFiles, ClaimsNothingForWhatItCannotCount)
{
    EXPECT_FALSE(headerOf(write(SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 1, 4000)).has_value());
    EXPECT_FALSE(headerOf(write(SF_FORMAT_WAV | SF_FORMAT_ULAW, 1, 4000)).has_value());
    EXPECT_FALSE(headerOf(write(SF_FORMAT_AIFF | SF_FORMAT_ULAW, 1, 4000)).has_value());
    EXPECT_FALSE(headerOf(write(SF_FORMAT_AU | SF_FORMAT_PCM_16, 1, 4000)).has_value());
    EXPECT_FALSE(headerOf(write(SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, 4000)).has_value());
    EXPECT_FALSE(headerOf({}).has_value());

    for (const int format : {SF_FORMAT_WAV | SF_FORMAT_PCM_16, SF_FORMAT_AIFF | SF_FORMAT_PCM_16})
    {
        const Bytes whole = write(format, 2, 100);
        const std::int64_t dataStart = headerOf(whole)->dataStart;
        for (std::int64_t cut = 0; cut < dataStart - 8; ++cut)
            EXPECT_FALSE(headerOf(Bytes(whole.begin(), whole.begin() + cut)).has_value()) << cut;

        std::mt19937 random(static_cast<unsigned>(format));
        for (int variant = 0; variant < 200; ++variant)
        {
            Bytes noise(whole.begin(), whole.begin() + 12);
            for (int i = 0; i < 400; ++i)
                noise.push_back(static_cast<char>(random() & 0xff));
            // Whatever it makes of them, the answer holds together.
            if (const std::optional<PcmHeader> header = headerOf(noise))
            {
                EXPECT_GT(header->bytesPerFrame, 0);
                EXPECT_GE(header->claimedFrames, 0);
                EXPECT_GE(header->framesHeld(1 << 20), 0);
            }
        }
    }
}
} // namespace pcmHeaderTest
