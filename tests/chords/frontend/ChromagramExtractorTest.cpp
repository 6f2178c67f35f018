/*
 * Tests the path from audio blocks to the network input: samples are resampled to the analysis
 * rate, cut into overlapping frames and turned into rows of log energies, with the tuning
 * estimated along the way. Most tests build an extractor for a declared length, feed it synthetic
 * signals in chosen block sizes and read the results afterwards. Expected frame counts come from a
 * separate resampler driven with the same calls, so the two must be set up alike. Further tests
 * cover refused arguments, silence, non-finite samples and the exchange of feature rows with a
 * matrix.
 */
#include "chords/frontend/ChromagramExtractor.h"

#include "chords/frontend/CFrameMatrix.h"
#include "chords/frontend/TuningFrequency.h"
#include "dsp/resample/ResampleBase.h"

#include "tests/chords/FrontEndSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace chromagramExtractorTest
{
namespace
{
using namespace chordstest;

constexpr int kBands = ChromagramExtractor::kNetworkBands;
constexpr int kFrameLength = ChromagramExtractor::kFrameLength;
constexpr int kHop = ChromagramExtractor::kHop;
constexpr float kAnalysisRate = ChromagramExtractor::kAnalysisRate;
constexpr int kMaxBlockFrames = ChromagramExtractor::kMaxBlockFrames;
// The value of a band without energy on the log10 scale, log10(1e-7); the loudest band of a file
// is at 0.
constexpr float kNoEnergy = -7.0f;

// The first channel's size is declared as the file length, so there must be at least one channel
// and all should be equally long. The input is returned by value because the extractor ends with
// this function.
std::vector<float> analyseToInput(float rate, const std::vector<Signal>& channels, const std::vector<int>& blockSizes)
{
    ChromagramExtractor extractor(rate, static_cast<int>(channels[0].size()), static_cast<int>(channels.size()));
    analyse(extractor, channels, blockSizes);
    return extractor.getNetworkInput();
}

// Frames the front end cuts from m resampled samples: those that fit behind
// the half frame of zeros that starts the first frame, one hop apart, and the
// closing frame.
int expectedFrames(long long m)
{
    // With m equal to half a frame, the zeros and samples fill exactly one frame, so the result is
    // 2 with the closing one; with one sample fewer it is 1. Each further hop of samples adds a
    // frame.
    const long long held = m + kFrameLength / 2;
    const long long during = held >= kFrameLength ? (held - kFrameLength) / kHop + 1 : 0;
    return static_cast<int>(during + 1);
}

// The resampler's output count for the same calls, from an instance of its own.
long long resampledCount(float rate, int length, const std::vector<int>& blockSizes)
{
    CResampleBase* resampler = nullptr;
    EXPECT_EQ(resampleCreateInstance(&resampler, 16, kMaxBlockFrames, 1, 0, 1), 0);
    std::vector<float> in(kMaxBlockFrames, 0.0f);
    // Room for one block and one frame more at the rate ratio, plus a margin of 256, since a call
    // can also give out samples held back from earlier ones.
    std::vector<float> out(static_cast<std::size_t>(std::ceil((kMaxBlockFrames + 1.0) * kAnalysisRate / rate)) + 256);
    long long m = 0;
    int done = 0;
    // The block sizes repeat in a cycle and the last block is cut to what remains: 44100 frames in
    // blocks of 1024 make 43 full blocks and one of 68. Silence is enough as input because only
    // the number of output samples is used.
    for (std::size_t b = 0; done < length; ++b)
    {
        const int n = std::min(blockSizes[b % blockSizes.size()], length - done);
        m += resampleProcess(resampler, in.data(), out.data(), rate, kAnalysisRate, 1, n);
        done += n;
    }
    resampleDestroyInstance(&resampler);
    return m;
}

// Returns the band index of the largest value, the lowest index if several are equal. The row must
// hold kBands values.
int argMax(const float* row)
{
    return static_cast<int>(std::max_element(row, row + kBands) - row);
}
} // namespace

TEST(ChromagramExtractor, ConstructionRefusesInvalidArguments)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float rate;
        int length;
        int channels;
        const char* parameter;
    };
    // Where several arguments are bad, the message shows the order of the checks: rate first, then
    // length, then channels. The nextafter entries are the closest floats outside the accepted
    // range of 4000 to 768000.
    const std::vector<Case> cases = {
        {0.0f, 0, 0, "fSampleRate"},
        {-44100.0f, 1, 1, "fSampleRate"},
        {nan, 1, 1, "fSampleRate"},
        {inf, 1, 1, "fSampleRate"},
        {std::nextafter(768000.0f, inf), 1, 1, "fSampleRate"},
        {std::nextafter(4000.0f, 0.0f), 1, 1, "fSampleRate"},
        {1.0f, 1, 1, "fSampleRate"},
        {1e-3f, 1, 1, "fSampleRate"},
        {44100.0f, 0, 0, "iFileSizeInFrames"},
        {44100.0f, -5, 1, "iFileSizeInFrames"},
        {44100.0f, 1, 0, "iNumOfChannels"},
        {44100.0f, 1, -2, "iNumOfChannels"},
        {44100.0f, 1, 1025, "iNumOfChannels"},
        {44100.0f, 1, 1000000000, "iNumOfChannels"},
    };
    for (const Case& c : cases)
    {
        try
        {
            // The exception text must be exactly the parameter's name. An exception of another
            // type is not caught here and fails the test.
            ChromagramExtractor extractor(c.rate, c.length, c.channels);
            ADD_FAILURE() << "accepted rate " << c.rate << " length " << c.length << " channels " << c.channels;
        }
        catch (const std::invalid_argument& e)
        {
            EXPECT_EQ(std::string(e.what()), c.parameter) << "rate " << c.rate;
        }
    }
}

TEST(ChromagramExtractor, ProcessAudioRefusesBadBlocks)
{
    ChromagramExtractor extractor(kAnalysisRate, 100000, 2);
    // One frame longer than the largest block, so the oversized call below still points at memory
    // that exists.
    const Signal left = noise(kMaxBlockFrames + 1, 0.5f, 1);
    const Signal right = noise(kMaxBlockFrames + 1, 0.5f, 2);
    const float* channels[2] = {left.data(), right.data()};
    const float* missing[2] = {left.data(), nullptr};

    EXPECT_FALSE(extractor.processAudio(channels, kMaxBlockFrames + 1));
    EXPECT_FALSE(extractor.processAudio(channels, -1));
    EXPECT_FALSE(extractor.processAudio(nullptr, 100));
    EXPECT_FALSE(extractor.processAudio(missing, 100));
    // An empty block is valid and changes nothing. The refused calls before it must not leave
    // samples behind either, or the exact frame count below would be off.
    EXPECT_TRUE(extractor.processAudio(channels, 0));
    EXPECT_EQ(extractor.getNumOfFrames(), 0);

    // A full block at the analysis rate: 16350 samples come out (the
    // resampler keeps 34 for its look-ahead), which hold 29 frames behind
    // the half frame of zeros; the closing frame comes only with the finish.
    EXPECT_TRUE(extractor.processAudio(channels, kMaxBlockFrames));
    EXPECT_EQ(extractor.getNumOfFrames(), 29);
    const long long resampled = resampledCount(kAnalysisRate, kMaxBlockFrames, {kMaxBlockFrames});
    // One less than the formula gives, because the input is not finished and the closing frame has
    // not been made.
    EXPECT_EQ(extractor.getNumOfFrames(), expectedFrames(resampled) - 1);
}

// Frames are cut from the resampled stream however the input is blocked;
// the count follows from the number of resampled samples.
TEST(ChromagramExtractor, FrameCountFollowsTheResampledSamples)
{
    struct Case
    {
        float rate;
        int length;
        std::vector<int> blocks;
    };
    // At the analysis rate 34 samples stay in the resampler, so the first five cases sit on the
    // edges of the formula: 1, 1, 2, 2 and 3 frames. The first is shorter than the look-ahead
    // itself and still gets its closing frame.
    const std::vector<Case> cases = {
        {kAnalysisRate, 20, {1024}},
        {kAnalysisRate, 34 + kFrameLength / 2 - 1, {1024}},
        {kAnalysisRate, 34 + kFrameLength / 2, {100}},
        {kAnalysisRate, 34 + kFrameLength / 2 + kHop - 1, {1024}},
        {kAnalysisRate, 34 + kFrameLength / 2 + kHop, {7, 1000}},
        {44100.0f, 44100, {1024}},
        {48000.0f, 100000, {16384, 3, 999}},
        {8000.0f, 30000, {4096}},
    };
    for (const Case& c : cases)
    {
        ChromagramExtractor extractor(c.rate, c.length, 1);
        analyse(extractor, {noise(c.length, 0.3f, 3)}, c.blocks);
        const int expected = expectedFrames(resampledCount(c.rate, c.length, c.blocks));
        EXPECT_EQ(extractor.getNumOfFrames(), expected) << "rate " << c.rate << " length " << c.length;
        EXPECT_EQ(extractor.getNumOfInputRows(), expected);
        EXPECT_EQ(extractor.getNumOfInputColumns(), kBands);
        // The chromagram has two rows for each row of network input.
        EXPECT_EQ(extractor.getNumOfChromagramRows(), 2 * expected);
        EXPECT_EQ(extractor.getNetworkInput().size(), static_cast<std::size_t>(expected) * kBands);
    }
    // The analysis rate passes 34 samples fewer than it was given.
    EXPECT_EQ(resampledCount(kAnalysisRate, 1000, {1024}), 1000 - 34);
}

// The resampler may hold its last output back at some cuts of the stream, so
// the closing frame can lack one sample; every frame before it is the same.
TEST(ChromagramExtractor, BlockSizesDoNotChangeTheFrames)
{
    const float rate = 44100.0f;
    const int length = 3 * 44100;
    Signal left = harmonicNotes(length, rate, 440.0);
    const Signal extra = noise(length, 0.05f, 4);
    for (int i = 0; i < length; ++i)
        left[i] += extra[i];
    const Signal right = sine(length, rate, 220.0, 0.2f);

    const std::vector<float> reference = analyseToInput(rate, {left, right}, {1024});
    for (const std::vector<int>& blocks : std::vector<std::vector<int>>{{16384}, {1, 777, 16384, 5, 4096}, {333}})
    {
        const std::vector<float> input = analyseToInput(rate, {left, right}, blocks);
        ASSERT_EQ(input.size(), reference.size());
        float worst = 0.0f;
        // Stops one row before the end, leaving out the closing frame. The bound is written as a
        // sum because the sizes are unsigned and a subtraction could wrap on a short input.
        for (std::size_t i = 0; i + kBands < input.size(); ++i)
            worst = std::max(worst, std::fabs(input[i] - reference[i]));
        EXPECT_LE(worst, 1e-5f) << "first block " << blocks[0];
        // A difference of one sample in the count is allowed between two ways of cutting the
        // stream, while the number of frames, checked above, has to be the same.
        EXPECT_LE(std::abs(resampledCount(rate, length, blocks) - resampledCount(rate, length, {1024})), 1);
    }
}

TEST(ChromagramExtractor, StereoWithEqualChannelsEqualsMono)
{
    const float rate = 48000.0f;
    const Signal s = harmonicNotes(48000, rate, 440.0);
    // The vectors are compared for exact equality, so mixing two equal channels may not add even a
    // rounding error to the result.
    EXPECT_EQ(analyseToInput(rate, {s, s}, {1024}), analyseToInput(rate, {s}, {1024}));
}

TEST(ChromagramExtractor, SilenceIsTheFloorEverywhere)
{
    // Even a single sample has to give a frame. With nothing to estimate from, the tuning comes
    // out at about 440 Hz.
    for (int length : {1, 5000, 44100})
    {
        ChromagramExtractor extractor(44100.0f, length, 2);
        const Signal zeros(static_cast<std::size_t>(length), 0.0f);
        analyse(extractor, {zeros, zeros}, {1024});
        ASSERT_GE(extractor.getNumOfFrames(), 1);
        for (float v : extractor.getNetworkInput())
            ASSERT_EQ(v, kNoEnergy) << "length " << length;
        EXPECT_NEAR(extractor.getTuningFrequency(), 440.0f, 0.05f);
    }
    EXPECT_EQ(std::log10(1e-7f), kNoEnergy);
}

// Frames quieter than 2^-15 RMS count as silent: their bands sit on the
// floor, while the loudest band of the file reaches 0.
TEST(ChromagramExtractor, SilentFramesAmongLoudOnesAreTheFloor)
{
    const float rate = kAnalysisRate;
    Signal s = noise(8000, 0.5f, 5);
    const Signal quiet = noise(8000, 1e-5f, 6);
    // Samples 2000 to 3999 become exact zeros and 5000 to 6999 very quiet noise, at 1e-5 well
    // under the limit of about 3.05e-5. The rest stays loud.
    std::fill(s.begin() + 2000, s.begin() + 4000, 0.0f);
    std::copy(quiet.begin() + 5000, quiet.begin() + 7000, s.begin() + 5000);

    ChromagramExtractor extractor(rate, 8000, 1);
    analyse(extractor, {s}, {1024});
    const std::vector<float>& input = extractor.getNetworkInput();
    // Frame i covers samples hop x i - half a frame on, one frame long; the
    // resampler's filter reaches 17 samples further either way.
    auto frameWithin = [](int first, int last, int i) {
        // Starts 17 samples early for the filter; the 34 added at the end makes up for that shift
        // and adds 17 behind the frame.
        const int start = kHop * i - kFrameLength / 2 - 17;
        return start >= first && start + kFrameLength + 34 <= last;
    };
    auto frameTouches = [](int first, int last, int i) {
        const int start = kHop * i - kFrameLength / 2 - 17;
        return start < last && start + kFrameLength + 34 > first;
    };
    int silentFrames = 0;
    for (int i = 0; i < extractor.getNumOfFrames(); ++i)
    {
        const float* row = input.data() + i * kBands;
        if (frameWithin(2000, 4000, i) || frameWithin(5000, 7000, i))
        {
            ++silentFrames;
            for (int k = 0; k < kBands; ++k)
                ASSERT_EQ(row[k], kNoEnergy) << "frame " << i << " band " << k;
        }
        else if (!frameTouches(2000, 4000, i) && !frameTouches(5000, 7000, i))
        {
            // On the log scale -3 is a thousandth of the file's highest energy, far above the
            // floor of -7.
            EXPECT_GT(*std::max_element(row, row + kBands), -3.0f) << "frame " << i;
        }
    }
    // Makes sure the silent branch really ran; without the count, a change of hop or frame length
    // could leave it empty and the test would still pass.
    EXPECT_EQ(silentFrames, 3);
    EXPECT_NEAR(*std::max_element(input.begin(), input.end()), 0.0f, 1e-6f);
    EXPECT_GE(*std::min_element(input.begin(), input.end()), kNoEnergy);
}

TEST(ChromagramExtractor, SineOf440HzPeaksInBand99)
{
    const float rate = 44100.0f;
    const int length = 2 * 44100;
    ChromagramExtractor extractor(rate, length, 1);
    analyse(extractor, {sine(length, rate, 440.0, 0.5f)}, {1024});
    const std::vector<float>& input = extractor.getNetworkInput();
    const int frames = extractor.getNumOfFrames();
    // Guards the loop below, which skips two frames at either end and would check nothing on a
    // very short result. Frames are about a tenth of a second apart, so two seconds give around
    // 20.
    ASSERT_GT(frames, 10);
    // The first and last frames are partly zeros; all others hold the tone.
    for (int i = 2; i < frames - 2; ++i)
        EXPECT_EQ(argMax(input.data() + i * kBands), 99) << "frame " << i;
    EXPECT_NEAR(*std::max_element(input.begin(), input.end()), 0.0f, 1e-6f);
}

TEST(ChromagramExtractor, TuningIsEstimatedFromTheWholeFile)
{
    const float rate = 22050.0f;
    const int length = 4 * 22050;
    // The tunings lie 8 Hz apart and the tolerance is 0.5 Hz, so an estimate that always stayed at
    // 440 would fail.
    for (double tuning : {432.0, 440.0, 448.0})
    {
        ChromagramExtractor extractor(rate, length, 1);
        analyse(extractor, {harmonicNotes(length, rate, tuning)}, {1024});
        EXPECT_NEAR(extractor.getTuningFrequency(), tuning, 0.5) << "tuning " << tuning;
    }
}

TEST(ChromagramExtractor, TuningSetter)
{
    ChromagramExtractor extractor(44100.0f, 44100, 1);
    // Zero means that no frequency has been set or estimated yet; the refused values below must
    // leave it so.
    EXPECT_EQ(extractor.getTuningFrequency(), 0.0f);
    EXPECT_FALSE(extractor.setTuningFrequency(427.47f));
    EXPECT_FALSE(extractor.setTuningFrequency(std::numeric_limits<float>::quiet_NaN()));
    EXPECT_EQ(extractor.getTuningFrequency(), 0.0f);
    // The accepted range begins between 427.47 and 427.48 and ends between 452.89 and 452.90, so
    // these pairs test both edges closely.
    EXPECT_TRUE(extractor.setTuningFrequency(427.48f));
    EXPECT_TRUE(extractor.setTuningFrequency(452.89f));
    EXPECT_FALSE(extractor.setTuningFrequency(452.90f));
    EXPECT_EQ(extractor.getTuningFrequency(), 452.89f);

    // A frequency set before the input is finished is kept.
    analyse(extractor, {harmonicNotes(44100, 44100.0f, 440.0)}, {1024});
    EXPECT_EQ(extractor.getTuningFrequency(), 452.89f);
    // The setter still works after the analysis and replaces the kept value.
    EXPECT_TRUE(extractor.setTuningFrequency(430.0f));
    EXPECT_EQ(extractor.getTuningFrequency(), 430.0f);
}

// Samples that are not numbers or infinite make their frames silent; they
// never reach the file's extremes, so every other frame keeps its normalised
// energies, but for the file's minimum, which a silent frame brings to 0.
TEST(ChromagramExtractor, NonFiniteSamplesMakeSilentFrames)
{
    const float rate = 5512.0f;
    const int length = 20000;
    const Signal clean = harmonicNotes(length, rate, 440.0);
    const std::vector<float> reference = analyseToInput(rate, {clean}, {1024});

    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                      -std::numeric_limits<float>::infinity()})
    {
        Signal s = clean;
        s[10000] = bad;
        ChromagramExtractor extractor(rate, length, 1);
        analyse(extractor, {s}, {1024});
        const std::vector<float>& input = extractor.getNetworkInput();
        ASSERT_EQ(input.size(), reference.size());
        int floorFrames = 0;
        for (int i = 0; i < extractor.getNumOfFrames(); ++i)
        {
            const float* row = input.data() + i * kBands;
            const float* expected = reference.data() + i * kBands;
            // A frame counts as hit by the bad sample when all its bands are on the floor; the
            // reference is not consulted for this.
            const bool touched = std::all_of(row, row + kBands, [](float v) { return v == kNoEnergy; });
            floorFrames += touched ? 1 : 0;
            for (int k = 0; k < kBands; ++k)
            {
                ASSERT_TRUE(std::isfinite(row[k])) << "frame " << i;
                if (!touched)
                {
                    // Compared as energies, not logarithms, because the shifted minimum matters
                    // most near the floor: 1e-7 against 1e-6 is a whole unit on the log scale but
                    // only 9e-7 here, within the tolerance.
                    ASSERT_NEAR(std::pow(10.0f, row[k]), std::pow(10.0f, expected[k]), 1e-5f)
                        << "frame " << i << " band " << k;
                }
            }
        }
        // Frames overlap, so one bad sample can fall into several of them, but no more than three
        // may be lost.
        EXPECT_GE(floorFrames, 1);
        EXPECT_LE(floorFrames, 3);
        EXPECT_TRUE(isAcceptedTuningFrequency(extractor.getTuningFrequency()));
    }
}

TEST(ChromagramExtractor, FeatureRowsOutAndIn)
{
    ChromagramExtractor extractor(11025.0f, 30000, 1);
    analyse(extractor, {harmonicNotes(30000, 11025.0f, 440.0)}, {1024});
    const int rows = extractor.getNumOfInputRows();
    ASSERT_GT(rows, 2);

    CFrameMatrix wrongCapacity;
    // The capacity must equal the number of rows exactly; one row of spare room is already
    // refused.
    wrongCapacity.resize(rows + 1, 1, kBands);
    EXPECT_FALSE(extractor.getFeatures(wrongCapacity));
    CFrameMatrix wrongColumns;
    wrongColumns.resize(rows, 1, 24);
    EXPECT_FALSE(extractor.getFeatures(wrongColumns));
    // A refused matrix is left without rows.
    EXPECT_EQ(wrongColumns.getNumRows(), 0);

    CFrameMatrix matrix;
    matrix.resize(rows, 1, kBands);
    ASSERT_TRUE(extractor.getFeatures(matrix));
    ASSERT_EQ(matrix.getNumRows(), rows);
    EXPECT_FALSE(extractor.getFeatures(matrix)) << "a filled matrix";
    for (int i = 0; i < rows; ++i)
    {
        // Times are in seconds, with row i starting i hops of 551 samples in at 5512 samples per
        // second; row 10 is at about 0.9996.
        EXPECT_EQ(matrix.getTime(i), static_cast<float>(i) * 551.0f / 5512.0f);
        for (int k = 0; k < kBands; ++k)
            ASSERT_EQ(matrix.getRow(i)[k], extractor.getNetworkInput()[i * kBands + k]);
    }

    // Rows put back in replace the network input, not the analysed frames.
    CFrameMatrix imported;
    // Appending the third row fills the capacity of 3 and makes the matrix grow, so the import has
    // to go by the number of rows and not by the capacity.
    imported.resize(3, 1, 4);
    const float values[3][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}};
    for (int i = 0; i < 3; ++i)
        imported.appendRow(values[i], static_cast<float>(i));
    extractor.setFeatures(imported);
    EXPECT_EQ(extractor.getNumOfInputRows(), 3);
    EXPECT_EQ(extractor.getNumOfInputColumns(), 4);
    EXPECT_EQ(extractor.getNumOfChromagramRows(), 6);
    EXPECT_EQ(extractor.getNumOfFrames(), rows);
    // The rows are stored one after another without gaps, so value k of row i is at i * 4 + k.
    EXPECT_EQ(extractor.getNetworkInput(), std::vector<float>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
}

// Up-sampled from the lowest rates accepted, the largest blocks fit the
// fixed output room whole: the frames are those of the stream resampled one
// input frame per call.
TEST(ChromagramExtractor, LowRatesResampleTheSameStream)
{
    for (const float rate : {4000.0f, 5000.0f})
    {
        const int length = 40000;
        ChromagramExtractor extractor(rate, length, 1);
        // The blocks cycle through 32770 frames, and the remaining 7230 are taken as a shortened
        // fourth block.
        analyse(extractor, {noise(length, 0.5f, 7)}, {16384, 3, 16383});

        CResampleBase* resampler = nullptr;
        ASSERT_EQ(resampleCreateInstance(&resampler, 16, 1, 1, 0, 1), 0);
        // Each call passes one input frame, which gives one or two samples at these rates; the
        // margin covers anything more that is given out at once.
        std::vector<float> out(static_cast<std::size_t>(std::ceil(2.0 * kAnalysisRate / rate)) + 256);
        const float zero = 0.0f;
        long long m = 0;
        for (int i = 0; i < length; ++i)
            m += resampleProcess(resampler, &zero, out.data(), rate, kAnalysisRate, 1, 1);
        resampleDestroyInstance(&resampler);
        // Samples dropped for lack of output room would make the extractor's stream shorter and
        // could cost it frames against this count.
        EXPECT_EQ(extractor.getNumOfFrames(), expectedFrames(m)) << "rate " << rate;
    }
}

// The resampler's output of the largest blocks fits its buffer at the
// extremes of the rates accepted.
TEST(ChromagramExtractor, ExtremeRatesKeepWithinTheirBuffers)
{
    for (float rate : {4000.0f, 768000.0f})
    {
        // At the highest rate about 143 thousand input frames make one frame.
        const int length = rate > 100000.0f ? 50 * 16384 : 3 * 16384 + 1;
        const std::vector<int> blocks = {16384, 1, 16383};
        ChromagramExtractor extractor(rate, length, 1);
        analyse(extractor, {noise(length, 0.5f, 7)}, blocks);
        EXPECT_EQ(extractor.getNumOfFrames(), expectedFrames(resampledCount(rate, length, blocks))) << "rate " << rate;
        // More than the closing frame alone, so at least one frame was cut while the blocks came
        // in.
        EXPECT_GT(extractor.getNumOfFrames(), 1) << "rate " << rate;
    }
}

} // namespace chromagramExtractorTest
