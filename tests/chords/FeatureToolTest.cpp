// pelmo-features, run as the training would run it, against the engine's own
// front end on the same file.

#include "chords/frontend/ChromagramExtractor.h"

#include "tests/chords/FrontEndSignals.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace featureToolTest
{
namespace
{
// The process id keeps the files of test runs going on at the same time apart.
std::string tempPath(const std::string& name)
{
    return testing::TempDir() + "pelmo_features_" + std::to_string(getpid()) + "_" + name;
}

// Runs the tool through the shell and returns its exit status, or -1 if it did not exit normally.
// Callers quote paths themselves.
int runTool(const std::string& arguments)
{
    // Appended piece by piece: GCC 12 warns falsely (-Warray-bounds) on the
    // same string built by a chain of operator+ on temporaries.
    std::string command = "\"";
    command.append(PELMO_FEATURES_TOOL).append("\" ").append(arguments).append(" 2>/dev/null");
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A file that cannot be opened gives an empty vector, so check the size before indexing.
std::vector<unsigned char> fileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The little-endian 32-bit word at offset.
std::uint32_t word(const std::vector<unsigned char>& bytes, std::size_t offset)
{
    std::uint32_t w = 0;
    // Starts from the highest byte, so B4 00 00 00 gives 180 on a host of either byte order. The
    // caller ensures that offset + 3 is in range.
    for (int i = 3; i >= 0; --i)
        w = (w << 8) | bytes[offset + i];
    return w;
}

float floatAt(const std::vector<unsigned char>& bytes, std::size_t offset)
{
    const std::uint32_t w = word(bytes, offset);
    float f;
    std::memcpy(&f, &w, sizeof f);
    return f;
}
} // namespace

TEST(FeatureTool, FramesEqualTheEngineInputBitForBit)
{
    // Two seconds of stereo in 32-bit floats, which the file keeps exactly,
    // tuned sharp so that the frames are shifted.
    const float rate = 22050.0f;
    const int length = 44100;
    // 446 Hz lies about 23 cents above 440 Hz, enough for the tuning shift of 1 asserted below.
    const chordstest::Signal left = chordstest::harmonicNotes(length, rate, 446.0);
    chordstest::Signal right = chordstest::noise(length, 0.05f, 11);
    // The channels differ, so dropping one of them would change the input.
    for (int i = 0; i < length; ++i)
        right[i] += 0.5f * left[i];

    const std::string wav = tempPath("in.wav");
    const std::string out = tempPath("out.bin");
    {
        SF_INFO info{};
        info.samplerate = static_cast<int>(rate);
        info.channels = 2;
        info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
        SNDFILE* file = sf_open(wav.c_str(), SFM_WRITE, &info);
        ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
        std::vector<float> interleaved(2 * static_cast<std::size_t>(length));
        for (int i = 0; i < length; ++i)
        {
            interleaved[2 * i] = left[i];
            interleaved[2 * i + 1] = right[i];
        }
        ASSERT_EQ(sf_writef_float(file, interleaved.data(), length), length);
        // Closing completes the file, which must happen before the tool reads it.
        ASSERT_EQ(sf_close(file), 0);
    }

    ASSERT_EQ(runTool("\"" + wav + "\" \"" + out + "\""), 0);
    const std::vector<unsigned char> bytes = fileBytes(out);
    // The output is already in memory, so a failed comparison below leaves no files behind.
    std::remove(wav.c_str());
    std::remove(out.c_str());

    // The engine, fed as the application feeds it.
    ChromagramExtractor extractor(rate, length, 2);
    // 44100 frames make 43 blocks of 1024 and a last one of 68.
    chordstest::analyse(extractor, {left, right}, {1024});
    const nnet::Tensor input = extractor.getShiftedNetworkInput();
    const int frames = extractor.getNumOfInputRows();
    // With a shift of 0, a tool that left the frames unshifted would pass too.
    ASSERT_EQ(extractor.getTuningShift(), 1);

    // A 24-byte header, then four bytes per value. This must be an ASSERT, since the reads below
    // index without bounds checks.
    ASSERT_EQ(bytes.size(), 24 + 4 * input.values.size());
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "PMFT");
    EXPECT_EQ(word(bytes, 4), 1u);
    EXPECT_EQ(word(bytes, 8), static_cast<std::uint32_t>(frames));
    EXPECT_EQ(word(bytes, 12), 180u);
    EXPECT_EQ(floatAt(bytes, 16), extractor.getTuningFrequency());
    EXPECT_EQ(static_cast<std::int32_t>(word(bytes, 20)), 1);
    for (std::size_t i = 0; i < input.values.size(); ++i)
    {
        // Comparing bits also tells 0.0 from -0.0, which float equality does not.
        const std::uint32_t expected = std::bit_cast<std::uint32_t>(input.values[i]);
        ASSERT_EQ(word(bytes, 24 + 4 * i), expected) << "frame " << i / 180 << " band " << i % 180;
    }
}

TEST(FeatureTool, ReportsFailures)
{
    const std::string out = tempPath("never.bin");
    // Missing arguments give status 2, an unreadable input 1, and the latter must leave no output
    // file.
    EXPECT_EQ(runTool(""), 2);
    EXPECT_EQ(runTool("\"" + tempPath("missing.wav") + "\" \"" + out + "\""), 1);
    EXPECT_FALSE(std::ifstream(out).good());
}

} // namespace featureToolTest
