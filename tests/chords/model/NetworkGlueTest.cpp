#include "chords/frontend/CFrameMatrix.h"
#include "chords/frontend/ChromagramExtractor.h"
#include "chords/model/EmbeddedModel.h"
#include "nnet/Model.h"
#include "nnet/ModelError.h"
#include "nnet/ModelTests.h"

#include "ModelText.h"
#include "tests/chords/FrontEndSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace networkGlueTest
{
namespace
{
using Rows = std::vector<std::vector<float>>;

constexpr int kBands = 180;
constexpr int kColumns = 24;
constexpr float kNoEnergy = -7.0f;
// Added by the probe network, so that the input's log values come out
// positive and the -7 of an emptied band as 3.
constexpr float kBias = 10.0f;
// The time between two frames, 1 / (5512 / 551) s.
const float kFramePeriod = 1.0f / (5512.0f / 551.0f);

// A network that shows what it is given: a flatten, then a linear dense layer
// with weight 1 from band firstBand + j to output j and a bias of kBias.
nnettest::Json probeNetwork(int firstBand, const std::vector<int>& inputFrame = {kBands, 1}, int outputs = kColumns)
{
    const int inputs = inputFrame[0] * inputFrame[1];
    std::vector<float> weights(static_cast<std::size_t>(inputs * outputs), 0.0f);
    for (int j = 0; j < outputs && firstBand + j < inputs; ++j)
        weights[static_cast<std::size_t>((firstBand + j) * outputs + j)] = 1.0f;
    const nnettest::LayerSpec flatten =
        nnettest::timeDistributed("Flatten", "flatten", {{"data_format", "channels_last"}}, nullptr, 3, 2);
    const nnettest::LayerSpec dense{
        "Dense",
        "dense",
        {{"units", outputs}, {"activation", "linear"}, {"use_bias", true}},
        {{"weights", nnettest::floats(weights)}, {"bias", nnettest::floats(std::vector<float>(outputs, kBias))}}};
    return nnettest::model(inputFrame, {flatten, dense}, {outputs});
}

std::string probe(int firstBand = 0)
{
    return probeNetwork(firstBand).dump();
}

CFrameMatrix matrixOf(const Rows& rows)
{
    CFrameMatrix m;
    m.resize(static_cast<int>(rows.size()), 1, static_cast<int>(rows[0].size()));
    for (std::size_t i = 0; i < rows.size(); ++i)
        m.appendRow(rows[i].data(), static_cast<float>(i));
    return m;
}

// Distinct values in about [-3, 0) for each frame, one higher per frame.
Rows rampFrames(int frames)
{
    Rows rows(static_cast<std::size_t>(frames), std::vector<float>(kBands));
    for (int i = 0; i < frames; ++i)
        for (int k = 0; k < kBands; ++k)
            rows[i][k] = 0.01f * static_cast<float>(k) - 3.0f + static_cast<float>(i);
    return rows;
}

// The 24 outputs a chromagram row holds, back in network order: its first
// half is the treble (outputs 12..23), its second the bass (outputs 0..11).
std::vector<float> outputsOf(const CFrameMatrix& chromagram, int row)
{
    const float* r = chromagram.getRow(row);
    std::vector<float> out(r + 12, r + 24);
    out.insert(out.end(), r, r + 12);
    return out;
}

std::string fileText(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}
} // namespace

TEST(NetworkGlue, TheNetworkSeesTheFramesMovedByTheTuningShift)
{
    const struct
    {
        float tuning;
        int shift;
    } cases[] = {{440.0f, 0}, {445.0f, 1}, {435.0f, -1}, {427.5f, -2}};
    const Rows frames = rampFrames(2);

    // Probes on the lowest and on the highest 24 bands see both ends fill.
    for (int firstBand : {0, kBands - kColumns})
    {
        for (const auto& c : cases)
        {
            ChromagramExtractor extractor(44100.0f, 1, 1, probe(firstBand));
            extractor.setFeatures(matrixOf(frames));
            ASSERT_TRUE(extractor.setTuningFrequency(c.tuning));
            EXPECT_EQ(extractor.getTuningShift(), c.shift) << c.tuning;
            const CFrameMatrix chromagram = extractor.computeChromagram();
            ASSERT_EQ(chromagram.getNumRows(), 4);

            // The first and last rows fall on the two frames.
            for (const auto& [row, frame] : {std::pair{0, 0}, std::pair{3, 1}})
            {
                const std::vector<float> out = outputsOf(chromagram, row);
                for (int j = 0; j < kColumns; ++j)
                {
                    const int source = firstBand + j + c.shift;
                    const float band = source >= 0 && source < kBands ? frames[frame][source] : kNoEnergy;
                    ASSERT_NEAR(out[j], band + kBias, 1e-5f)
                        << "tuning " << c.tuning << " band " << firstBand + j << " row " << row;
                }
            }
            // Only what the network receives is shifted.
            EXPECT_EQ(extractor.getNetworkInput()[1], frames[0][1]);
        }
    }
}

TEST(NetworkGlue, TwoRowsPerFrameInterpolatedAtEvenTimesTrebleFirst)
{
    Rows frames = rampFrames(2);
    // Band 5 goes from -6 to 6 through the probe: -2 a third of the way, so
    // stored as 0, and 2 two thirds of the way.
    frames[0][5] = -16.0f;
    frames[1][5] = -4.0f;
    ChromagramExtractor extractor(44100.0f, 1, 1, probe());
    extractor.setFeatures(matrixOf(frames));
    ASSERT_TRUE(extractor.setTuningFrequency(440.0f));
    EXPECT_EQ(extractor.getNumOfChromagramRows(), 4);
    const CFrameMatrix chromagram = extractor.computeChromagram();
    ASSERT_EQ(chromagram.getNumRows(), 4);
    ASSERT_EQ(chromagram.getNumColumns(), kColumns);

    for (int row = 0; row < 4; ++row)
    {
        const float fraction = static_cast<float>(row) / 3.0f;
        EXPECT_NEAR(chromagram.getTime(row), fraction * kFramePeriod, 1e-7f) << row;
        const std::vector<float> out = outputsOf(chromagram, row);
        for (int j = 0; j < kColumns; ++j)
        {
            const float a = frames[0][j] + kBias;
            const float b = frames[1][j] + kBias;
            EXPECT_NEAR(out[j], std::max(a + (b - a) * fraction, 0.0f), 1e-5f) << "row " << row << " output " << j;
        }
    }
    // Output 5 is a bass value: the second half of the row.
    EXPECT_EQ(chromagram.getRow(0)[17], 0.0f);
    EXPECT_EQ(chromagram.getRow(1)[17], 0.0f);
    EXPECT_NEAR(chromagram.getRow(2)[17], 2.0f, 1e-5f);
    EXPECT_NEAR(chromagram.getRow(3)[17], 6.0f, 1e-5f);
}

// Imported network input may be any finite value. What the network or the
// interpolation then makes of it must not reach the decoder as NaN or
// infinity: such values are stored as 0, like negative ones.
TEST(NetworkGlue, OutputsThatAreNotFiniteAreStoredAs0)
{
    // Output 7 runs from about -3e38 to 3e38: the difference overflows, and
    // so does every row of it, those on the frames included.
    Rows overflow = rampFrames(2);
    overflow[0][7] = -3e38f;
    overflow[1][7] = 3e38f;
    // A frame the probe turns into NaN in every output (0 times NaN).
    Rows notANumber = rampFrames(2);
    notANumber[0][30] = std::nanf("");

    for (const Rows* frames : {&overflow, &notANumber})
    {
        ChromagramExtractor extractor(44100.0f, 1, 1, probe());
        extractor.setFeatures(matrixOf(*frames));
        ASSERT_TRUE(extractor.setTuningFrequency(440.0f));
        const CFrameMatrix chromagram = extractor.computeChromagram();
        ASSERT_EQ(chromagram.getNumRows(), 4);
        for (int row = 0; row < 4; ++row)
        {
            const float fraction = static_cast<float>(row) / 3.0f;
            const std::vector<float> out = outputsOf(chromagram, row);
            for (int j = 0; j < kColumns; ++j)
            {
                const bool broken = frames == &notANumber || j == 7;
                const float a = (*frames)[0][j] + kBias;
                const float b = (*frames)[1][j] + kBias;
                const float expected = broken ? 0.0f : std::max(a + (b - a) * fraction, 0.0f);
                EXPECT_NEAR(out[j], expected, 1e-5f) << "row " << row << " output " << j;
            }
        }
    }
}

TEST(NetworkGlue, OneFrameGivesTwoEqualRowsAtTimeZero)
{
    Rows frames = rampFrames(1);
    frames[0][20] = -12.0f;
    ChromagramExtractor extractor(44100.0f, 1, 1, probe());
    extractor.setFeatures(matrixOf(frames));
    ASSERT_TRUE(extractor.setTuningFrequency(440.0f));
    const CFrameMatrix chromagram = extractor.computeChromagram();
    ASSERT_EQ(chromagram.getNumRows(), 2);
    for (int row = 0; row < 2; ++row)
    {
        EXPECT_EQ(chromagram.getTime(row), 0.0f);
        const std::vector<float> out = outputsOf(chromagram, row);
        for (int j = 0; j < kColumns; ++j)
            EXPECT_NEAR(out[j], std::max(frames[0][j] + kBias, 0.0f), 1e-6f) << "row " << row << " output " << j;
    }
}

TEST(NetworkGlue, PredictsOnceForAnInput)
{
    const Rows frames = rampFrames(3);
    ChromagramExtractor extractor(44100.0f, 1, 1, probe());
    extractor.setFeatures(matrixOf(frames));
    ASSERT_TRUE(extractor.setTuningFrequency(440.0f));
    const CFrameMatrix first = extractor.computeChromagram();

    // A tuning that would shift the input does not reach the kept output.
    ASSERT_TRUE(extractor.setTuningFrequency(445.0f));
    const CFrameMatrix again = extractor.computeChromagram();
    ASSERT_EQ(again.getNumRows(), first.getNumRows());
    for (int row = 0; row < first.getNumRows(); ++row)
        EXPECT_TRUE(std::equal(first.getRow(row), first.getRow(row) + kColumns, again.getRow(row))) << row;

    // A new input is predicted anew, with the tuning of then.
    extractor.setFeatures(matrixOf(frames));
    const CFrameMatrix shifted = extractor.computeChromagram();
    EXPECT_NEAR(outputsOf(shifted, 0)[0], frames[0][1] + kBias, 1e-5f);
}

TEST(NetworkGlue, RefusesNetworksOfOtherShapes)
{
    nnettest::Json fixedFrames = probeNetwork(0);
    fixedFrames["architecture"]["config"]["layers"][0]["config"]["batch_input_shape"][1] = 5;
    fixedFrames["input_shapes"][0][0] = 5;
    fixedFrames["output_shapes"][0][0] = 5;
    ASSERT_NO_THROW(nnet::Model(fixedFrames.dump())) << "a model the runtime reads";

    const std::string refused[] = {
        probeNetwork(0, {kBands - 1, 1}).dump(),
        probeNetwork(0, {kBands / 2, 2}).dump(),
        probeNetwork(0, {kBands, 1}, kColumns - 1).dump(),
        fixedFrames.dump(),
        "{}",
    };
    for (const std::string& text : refused)
        EXPECT_THROW(ChromagramExtractor(44100.0f, 1, 1, text), nnet::ModelError) << text.substr(0, 200);
    // The network is loaded before the arguments are looked at.
    EXPECT_THROW(ChromagramExtractor(0.0f, 0, 0, refused[0]), nnet::ModelError);
    EXPECT_NO_THROW(ChromagramExtractor(44100.0f, 1, 1, probe()));
}

// The front end's frames, shifted by the tuning it estimated, are what the
// network runs on.
TEST(NetworkGlue, TheFrontEndFeedsTheNetwork)
{
    const float rate = 11025.0f;
    const int length = 11025;
    ChromagramExtractor extractor(rate, length, 1, probe());
    chordstest::analyse(extractor, {chordstest::harmonicNotes(length, rate, 446.0)}, {1024});
    ASSERT_EQ(extractor.getTuningShift(), 1);
    const int frames = extractor.getNumOfInputRows();
    const CFrameMatrix chromagram = extractor.computeChromagram();
    ASSERT_EQ(chromagram.getNumRows(), 2 * frames);

    const std::vector<float>& input = extractor.getNetworkInput();
    const std::vector<float> out = outputsOf(chromagram, 2 * frames - 1);
    const float* last = input.data() + static_cast<std::ptrdiff_t>(frames - 1) * kBands;
    for (int j = 0; j < kColumns; ++j)
        EXPECT_NEAR(out[j], std::max(last[j + 1] + kBias, 0.0f), 1e-5f) << j;
    EXPECT_NEAR(chromagram.getTime(2 * frames - 1), static_cast<float>(frames - 1) * kFramePeriod, 1e-5f);
}

TEST(NetworkGlue, TheEmbeddedNetwork)
{
    // The program carries the model file's text as it stands, padded for the
    // reader to read it in place.
    const nnet::ModelText text = embeddedModelText();
    ASSERT_EQ(text.text(), fileText(CHORDREC_MODEL_FILE));
    ASSERT_TRUE(text.isPadded());

    // The runtime reproduces the text's own test case, the outputs PyTorch
    // computed at export; it matches a trained model to about 1e-6, so a
    // layout or kernel fault shows long before 1e-5.
    const nnet::Model model(text);
    const std::vector<nnet::TestCase> cases = nnet::readTestCases(text);
    ASSERT_EQ(cases.size(), 1u);
    const nnet::Tensor y = model.predict(cases[0].input);
    ASSERT_EQ(y.values.size(), cases[0].output.values.size());
    for (std::size_t i = 0; i < y.values.size(); ++i)
        ASSERT_NEAR(y.values[i], cases[0].output.values[i], 1e-5f) << i;

    // Whatever its weights, a chromagram of activations comes out.
    const float rate = 22050.0f;
    const int length = 22050;
    ChromagramExtractor extractor(rate, length, 1);
    chordstest::analyse(extractor, {chordstest::harmonicNotes(length, rate, 440.0)}, {1024});
    const CFrameMatrix chromagram = extractor.computeChromagram();
    ASSERT_EQ(chromagram.getNumRows(), extractor.getNumOfChromagramRows());
    ASSERT_EQ(chromagram.getNumColumns(), kColumns);
    for (int row = 0; row < chromagram.getNumRows(); ++row)
    {
        if (row > 0)
        {
            EXPECT_GT(chromagram.getTime(row), chromagram.getTime(row - 1));
        }
        for (int c = 0; c < kColumns; ++c)
        {
            const float v = chromagram.getRow(row)[c];
            ASSERT_TRUE(v >= 0.0f && v <= 1.0f) << "row " << row << " column " << c << ": " << v;
        }
    }
}

} // namespace networkGlueTest
