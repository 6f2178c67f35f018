/*
 * Writes fixtures to a temporary directory and reads them back by other means, the WAV through
 * libsndfile and the time lists through strtod, to show that nothing is lost on the way. Samples,
 * times and text are compared exactly, so a format with fewer bits or digits fails.
 */
#include "tools/beats-fixtures/FixtureFiles.h"

#include "support/rhythm/CaseTable.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
namespace fs = std::filesystem;

class FixtureFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time out of each other's
        // directory, which TearDown deletes whole.
        dir = fs::temp_directory_path() / ("beats-fixtures-test-" + std::to_string(::getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path dir;
};

rhythm::Audio readWav(const fs::path& file, SF_INFO& info)
{
    // libsndfile wants the format field zeroed before a file is opened for reading.
    info = SF_INFO{};
    // A file that cannot be opened gives an Audio without channels, which the caller's size check
    // catches.
    SNDFILE* sf = sf_open(file.c_str(), SFM_READ, &info);
    if (sf == nullptr)
        return {};
    std::vector<float> interleaved(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_float(sf, interleaved.data(), info.frames);
    sf_close(sf);
    rhythm::Audio audio(static_cast<std::size_t>(info.channels),
                        std::vector<float>(static_cast<std::size_t>(info.frames)));
    // Interleaved sample i belongs to channel i mod channels and frame i / channels: in stereo,
    // sample 5 is frame 2 of channel 1.
    for (std::size_t i = 0; i < interleaved.size(); ++i)
        audio[i % audio.size()][i / audio.size()] = interleaved[i];
    return audio;
}

TEST_F(FixtureFiles, WavReadsBackBitForBit)
{
    const rhythm::RhythmCase* c = rhythm::findCase("band-stereo-panned");
    ASSERT_NE(c, nullptr);
    rhythm::RhythmCase shortCase = *c;
    shortCase.seconds = 3.0;
    shortCase.perturb.snrDb = 10.0;
    rhythm::Audio audio = rhythm::makeFixture(shortCase).audio;
    // Values past full scale and the smallest ones must survive too.
    audio[0][0] = 3.5f;
    audio[1][0] = -1e-30f;

    const fs::path file = dir / "a.wav";
    writeWav(file, audio, shortCase.sampleRate);
    SF_INFO info;
    const rhythm::Audio back = readWav(file, info);
    EXPECT_EQ(info.samplerate, shortCase.sampleRate);
    // Float samples are what lets 3.5 through; an integer format would clip it at full scale.
    EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    ASSERT_EQ(back.size(), 2u);
    for (std::size_t ch = 0; ch < 2; ++ch)
    {
        ASSERT_EQ(back[ch].size(), audio[ch].size());
        EXPECT_EQ(std::memcmp(back[ch].data(), audio[ch].data(), audio[ch].size() * sizeof(float)), 0) << ch;
    }
}

TEST_F(FixtureFiles, TruthFilesHoldOneExactTimePerLine)
{
    const rhythm::RhythmCase c{.seconds = 5.0,
                               .tempoStart = 97.3,
                               .tempoEnd = 101.9,
                               .beatsPerBar = 3,
                               .startOffset = 0.123,
                               .pattern = rhythm::Pattern::drums,
                               .perturb = {.jitterMs = 4.0, .leadInSeconds = 0.7}};
    const rhythm::Fixture f = rhythm::makeFixture(c);
    writeFixture(dir, "case", c, f);

    const auto readTimes = [&](const char* ext) {
        std::ifstream in(dir / (std::string("case") + ext));
        std::vector<double> t;
        // A blank line would add a 0.0 and a missing file gives an empty list, so the comparisons
        // also check the number of lines.
        for (std::string line; std::getline(in, line);)
            t.push_back(std::strtod(line.c_str(), nullptr));
        return t;
    };
    std::vector<double> onsets;
    for (const rhythm::Onset& o : f.truth.onsets)
        onsets.push_back(o.seconds);
    // Equality of doubles after a trip through text needs up to 17 significant digits in the file.
    EXPECT_EQ(readTimes(".onsets"), onsets);
    EXPECT_EQ(readTimes(".beats"), f.truth.beats);
    EXPECT_EQ(readTimes(".halfbeats"), f.truth.halfBeats);
    EXPECT_EQ(readTimes(".downbeats"), f.truth.barStarts);
    EXPECT_EQ(readTimes(".chordchanges"), f.truth.chordChanges);

    std::ifstream meta(dir / "case.meta");
    const std::string text((std::istreambuf_iterator<char>(meta)), std::istreambuf_iterator<char>());
    // The whole text is compared, which fixes the order of the keys, the short form of the numbers
    // and the last newline.
    EXPECT_EQ(text, "tempo_start 97.3\ntempo_end 101.9\nbeats_per_bar 3\n");
    EXPECT_TRUE(fs::exists(dir / "case.wav"));
}

TEST_F(FixtureFiles, ChordChangesOfPads)
{
    const rhythm::RhythmCase c{.seconds = 4.0, .pattern = rhythm::Pattern::pads, .perturb = {.jitterMs = 3.0}};
    const rhythm::Fixture f = rhythm::makeFixture(c);
    // Without this, a file that was never written would read as an empty list and could pass.
    ASSERT_FALSE(f.truth.chordChanges.empty());
    writeFixture(dir, "pads", c, f);
    std::ifstream in(dir / "pads.chordchanges");
    std::vector<double> t;
    for (std::string line; std::getline(in, line);)
        t.push_back(std::strtod(line.c_str(), nullptr));
    EXPECT_EQ(t, f.truth.chordChanges);
}

TEST_F(FixtureFiles, UnwritablePlaceRaises)
{
    const rhythm::Audio audio(1, std::vector<float>(10));
    // The test does not create the folder "missing", so the files cannot be opened; both writers
    // must throw rather than drop the data.
    EXPECT_THROW(writeWav(dir / "missing" / "a.wav", audio, 44100), std::runtime_error);
    EXPECT_THROW(writeTimes(dir / "missing" / "a.beats", std::vector<double>{1.0}), std::runtime_error);
}
} // namespace
