// The chord engine end to end through its interface, with the embedded
// network whatever weights it holds: the oracles compare the engine with
// itself (block sizes, exports and imports, vocabularies), never with
// expected chords.

#include "chords/base/PelmoStatus.h"
#include "chords/frontend/CFrameMatrix.h"
#include "chords/results/FeatureData.h"
#include "tests/chords/EngineSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace pelmoEngineTest
{
using namespace enginetest;

namespace
{
constexpr float kRate = 44100.0f;

const Channels& audioA()
{
    static const Channels audio = chordAudio(4.0, kRate);
    return audio;
}

// Another file: audioA's second channel alone, shorter.
const Channels& audioB()
{
    static const Channels audio = {std::vector<float>(audioA()[1].begin(), audioA()[1].begin() + 2 * 44100)};
    return audio;
}

// Chords decoded from template rows: a block of segments, each some rows of
// one chord's tones in the treble over its root in the bass (zeros for N).
struct Planted
{
    const char* name;
    int treble[4];
    int bass;
    int rows;
};

std::vector<int> plantedBlock(const std::vector<Planted>& plan)
{
    int total = 0;
    for (const Planted& p : plan)
        total += p.rows;
    CFrameMatrix m;
    m.resize(total, 1, kChromagramValuesPerRow);
    for (const Planted& p : plan)
    {
        float row[kChromagramValuesPerRow] = {};
        for (int tone : p.treble)
            if (tone >= 0)
                row[tone] = 1.0f;
        if (p.bass >= 0)
            row[12 + p.bass] = 1.0f;
        for (int r = 0; r < p.rows; ++r)
            m.appendRow(row, 0.0f);
    }
    std::vector<int> block(static_cast<std::size_t>(getFeatureDataSize(kFeatureChromagram, 0, total) / 4));
    writeChromagramBlock(block.data(), m);
    return block;
}
} // namespace

// The resampler's output count at the very end of the stream depends on how
// the input was split, so the last (tail) frame and with it the tuning
// estimate may differ in the last bits; every other frame is identical. The
// network's backward LSTM carries the tail frame's difference back through
// the whole clip, so confidences may move in the fourth decimal.
TEST(PelmoEngine, BlockSizesDoNotChangeTheResult)
{
    EnginePtr reference = analysed(audioA(), kRate);
    ASSERT_EQ(reference->computeChords(nullptr, false), kPelmoSuccess);
    const std::vector<Entry> expected = chords(*reference);
    ASSERT_FALSE(expected.empty());
    const std::vector<int> features = exportBlock(*reference, kFeatureNetworkInput);
    const std::size_t tailStart = features.size() - kNetworkInputValuesPerRow;
    float tuning = 0.0f;
    ASSERT_EQ(reference->getTuningFrequency(tuning), kPelmoSuccess);

    for (const std::vector<int>& sizes : std::vector<std::vector<int>>{{333}, {7, 1500, 16384, 1}, {4096, 0}})
    {
        EnginePtr engine = createEngine(audioA(), kRate);
        ASSERT_EQ(feed(*engine, audioA(), sizes), kPelmoSuccess);
        ASSERT_EQ(engine->finishProcessing(), kPelmoSuccess);
        const std::vector<int> block = exportBlock(*engine, kFeatureNetworkInput);
        ASSERT_EQ(block.size(), features.size());
        const auto tail = static_cast<std::ptrdiff_t>(tailStart);
        EXPECT_TRUE(std::equal(block.begin() + 6, block.begin() + tail, features.begin() + 6)) << sizes[0];
        float other = 0.0f;
        ASSERT_EQ(engine->getTuningFrequency(other), kPelmoSuccess);
        EXPECT_NEAR(other, tuning, 0.01f);
        ASSERT_EQ(engine->computeChords(nullptr, false), kPelmoSuccess);
        const std::vector<Entry> entries = chords(*engine);
        ASSERT_EQ(entries.size(), expected.size()) << sizes[0];
        for (std::size_t i = 0; i < entries.size(); ++i)
        {
            EXPECT_EQ(entries[i].name, expected[i].name) << sizes[0];
            EXPECT_EQ(entries[i].time, expected[i].time) << sizes[0];
            EXPECT_NEAR(entries[i].confidence, expected[i].confidence, 1e-3f) << sizes[0];
        }
    }
}

TEST(PelmoEngine, ResultIsAWellFormedSequenceOverTheFile)
{
    EnginePtr engine = analysed(audioA(), kRate);
    ASSERT_EQ(engine->computeChords(nullptr, false), kPelmoSuccess);
    for (bool merge : {false, true})
    {
        const std::vector<Entry> entries = chords(*engine, merge);
        ASSERT_FALSE(entries.empty());
        EXPECT_EQ(entries[0].time, 0.0f);
        for (std::size_t i = 0; i < entries.size(); ++i)
        {
            EXPECT_TRUE(isChordLabel(entries[i].name, kExtendedTypes)) << entries[i].name;
            EXPECT_GE(entries[i].confidence, 0.0f);
            EXPECT_LE(entries[i].confidence, 1.0f);
            EXPECT_LT(entries[i].time, 4.2f);
            if (i > 0)
            {
                EXPECT_GT(entries[i].time, entries[i - 1].time);
                EXPECT_NE(entries[i].name, entries[i - 1].name);
            }
        }
    }
    EXPECT_LE(chords(*engine, true).size(), chords(*engine, false).size());
    // getResult appends; it never clears.
    PelmoResultIf* result = nullptr;
    ASSERT_TRUE(PelmoResultIf::createInstance(result));
    ASSERT_EQ(engine->getResult(result, false), kPelmoSuccess);
    ASSERT_EQ(engine->getResult(result, false), kPelmoSuccess);
    EXPECT_EQ(static_cast<std::size_t>(result->getNumOfChords()), 2 * chords(*engine).size());
    PelmoResultIf::destroyInstance(result);
}

TEST(PelmoEngine, FeatureBlocksHaveTheSizesOfTheFramesAndRoundTrip)
{
    EnginePtr a = analysed(audioA(), kRate);
    const std::vector<int> inputBefore = exportBlock(*a, kFeatureNetworkInput);
    ASSERT_FALSE(inputBefore.empty());
    const std::int64_t frames = (a->getFeatureDataSize(0) - 24) / 720;
    EXPECT_EQ(a->getFeatureDataSize(0), 24 + 720 * frames);
    EXPECT_EQ(a->getFeatureDataSize(1), 20 + 192 * frames);
    // About ten frames a second.
    EXPECT_NEAR(static_cast<double>(frames), 4.0 * 5512.0 / 551.0, 2.0);
    std::vector<int> none(8, 0);
    EXPECT_EQ(a->getFeatureData(none.data(), kFeatureChromagram), kPelmoNoResult);
    EXPECT_EQ(none, std::vector<int>(8, 0));

    ASSERT_EQ(a->computeChords(nullptr, false), kPelmoSuccess);
    const std::vector<Entry> expected = chords(*a);
    EXPECT_EQ(exportBlock(*a, kFeatureNetworkInput), inputBefore);
    const std::vector<int> chromagram = exportBlock(*a, kFeatureChromagram);
    ASSERT_EQ(chromagram.size(), static_cast<std::size_t>((20 + 192 * frames) / 4));

    // Network input into a new engine: the same tuning, the same chords.
    EnginePtr b = createEngine(audioB(), kRate);
    ASSERT_EQ(importBlock(*b, inputBefore), kPelmoSuccess);
    float tuningA = 0.0f;
    float tuningB = 0.0f;
    ASSERT_EQ(a->getTuningFrequency(tuningA), kPelmoSuccess);
    ASSERT_EQ(b->getTuningFrequency(tuningB), kPelmoSuccess);
    EXPECT_EQ(tuningB, tuningA);
    ASSERT_EQ(b->computeChords(nullptr, false), kPelmoSuccess);
    EXPECT_EQ(chords(*b), expected);
    EXPECT_EQ(exportBlock(*b, kFeatureChromagram), chromagram);
    EXPECT_EQ(exportBlock(*b, kFeatureNetworkInput), inputBefore);

    // The chromagram into a new engine: no network input, the same chords.
    EnginePtr c = createEngine(audioB(), kRate);
    ASSERT_EQ(importBlock(*c, chromagram), kPelmoSuccess);
    ASSERT_EQ(c->computeChords(nullptr, false), kPelmoSuccess);
    EXPECT_EQ(chords(*c), expected);
    EXPECT_EQ(exportBlock(*c, kFeatureChromagram), chromagram);
}

TEST(PelmoEngine, ANetworkInputImportReplacesTheKeptChromagram)
{
    EnginePtr a = analysed(audioA(), kRate);
    ASSERT_EQ(a->computeChords(nullptr, false), kPelmoSuccess);
    EnginePtr b = analysed(audioB(), kRate);
    ASSERT_EQ(b->computeChords(nullptr, false), kPelmoSuccess);
    const std::vector<Entry> chordsOfB = chords(*b);

    ASSERT_EQ(importBlock(*a, exportBlock(*b, kFeatureNetworkInput)), kPelmoSuccess);
    EXPECT_EQ(a->getFeatureDataSize(1), b->getFeatureDataSize(1));
    ASSERT_EQ(a->computeChords(nullptr, false), kPelmoSuccess);
    EXPECT_EQ(chords(*a), chordsOfB);
    EXPECT_EQ(exportBlock(*a, kFeatureChromagram), exportBlock(*b, kFeatureChromagram));
}

TEST(PelmoEngine, AnOutOfRangeTuningInAnImportKeepsTheEnginesTuning)
{
    EnginePtr a = analysed(audioA(), kRate);
    std::vector<int> block = exportBlock(*a, kFeatureNetworkInput);
    ASSERT_FALSE(block.empty());
    float tuning = 0.0f;
    ASSERT_EQ(a->getTuningFrequency(tuning), kPelmoSuccess);
    // Word 5 is the tuning, big-endian: 500 Hz.
    const int w500[] = {0x43, 0xFA, 0x00, 0x00};
    auto* bytes = reinterpret_cast<unsigned char*>(&block[5]);
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<unsigned char>(w500[i]);
    EnginePtr b = analysed(audioB(), kRate);
    float own = 0.0f;
    ASSERT_EQ(b->getTuningFrequency(own), kPelmoSuccess);
    ASSERT_EQ(importBlock(*b, block), kPelmoSuccess);
    float after = 0.0f;
    ASSERT_EQ(b->getTuningFrequency(after), kPelmoSuccess);
    EXPECT_EQ(after, own);
}

TEST(PelmoEngine, AVocabularySwitchDecodesTheKeptChromagramAgain)
{
    EnginePtr engine = analysed(audioA(), kRate);
    ASSERT_EQ(engine->computeChords(nullptr, false), kPelmoSuccess);
    const std::vector<int> chromagram = exportBlock(*engine, kFeatureChromagram);
    const std::vector<Entry> extended = chords(*engine);

    // A later tuning would change a second prediction; the kept chromagram
    // does not see it.
    ASSERT_EQ(engine->setTuningFrequency(450.0f), kPelmoSuccess);
    ASSERT_EQ(engine->setDictionaryType(0), kPelmoSuccess);
    ASSERT_EQ(engine->computeChords(nullptr, false), kPelmoSuccess);
    EXPECT_EQ(exportBlock(*engine, kFeatureChromagram), chromagram);
    const std::vector<Entry> majorMinor = chords(*engine);
    for (const Entry& e : majorMinor)
        EXPECT_TRUE(isChordLabel(e.name, kMajorMinorTypes)) << e.name;

    // The same as decoding the exported chromagram elsewhere.
    for (int vocabulary : {0, 1})
    {
        EnginePtr other = createEngine(audioB(), kRate);
        ASSERT_EQ(importBlock(*other, chromagram), kPelmoSuccess);
        ASSERT_EQ(other->setDictionaryType(vocabulary), kPelmoSuccess);
        ASSERT_EQ(other->computeChords(nullptr, false), kPelmoSuccess);
        EXPECT_EQ(chords(*other), vocabulary == 0 ? majorMinor : extended) << vocabulary;
    }
    ASSERT_EQ(engine->setDictionaryType(1), kPelmoSuccess);
    ASSERT_EQ(engine->computeChords(nullptr, false), kPelmoSuccess);
    EXPECT_EQ(chords(*engine), extended);
}

TEST(PelmoEngine, TemplateChromagramDecodesExactly)
{
    // clang-format off
    const std::vector<Planted> plan = {
        {"C:maj", {0, 4, 7, -1}, 0, 24},
        {"A:min", {9, 0, 4, -1}, 9, 30},
        {"G:7", {7, 11, 2, 5}, 7, 20},
        {"N", {-1, -1, -1, -1}, -1, 16},
        {"F#:min7", {6, 9, 1, 4}, 6, 22},
        {"D:maj", {2, 6, 9, -1}, 2, 28},
    };
    // clang-format on
    const std::vector<int> block = plantedBlock(plan);
    EnginePtr engine = createEngine(audioB(), kRate);
    ASSERT_EQ(importBlock(*engine, block), kPelmoSuccess);
    ASSERT_EQ(engine->computeChords(nullptr, false), kPelmoSuccess);
    const std::vector<Entry> entries = chords(*engine);
    ASSERT_EQ(entries.size(), plan.size());

    // Row times of the chromagram: 2F rows spread from 0 to (F - 1) hops.
    const int rows = static_cast<int>((block.size() * 4 - 20) / 96);
    const float frameRate = 5512.0f / 551.0f;
    const float step = (0.5f * static_cast<float>(rows) - 1.0f) / frameRate / static_cast<float>(rows - 1);
    int row = 0;
    for (std::size_t i = 0; i < plan.size(); ++i)
    {
        EXPECT_EQ(entries[i].name, plan[i].name);
        EXPECT_NEAR(entries[i].time, static_cast<float>(row) * step, 1e-5f) << plan[i].name;
        EXPECT_GT(entries[i].confidence, 0.0f);
        row += plan[i].rows;
    }
    // Seconds, not row indices: 140 rows span 69 frames, under 7 s.
    EXPECT_LT(entries.back().time, 7.0f);

    // The major and minor vocabulary maps the same rows onto its triads.
    ASSERT_EQ(engine->setDictionaryType(0), kPelmoSuccess);
    ASSERT_EQ(engine->computeChords(nullptr, false), kPelmoSuccess);
    const std::vector<Entry> triads = chords(*engine);
    ASSERT_GE(triads.size(), 4u);
    EXPECT_EQ(triads[0].name, "C:maj");
    EXPECT_EQ(triads[1].name, "A:min");
    EXPECT_EQ(triads.back().name, "D:maj");
}

TEST(PelmoEngine, ImportsWithoutRowsDecodeToNothing)
{
    for (int type : {kFeatureNetworkInput, kFeatureChromagram})
    {
        EnginePtr engine = createEngine(audioB(), kRate);
        std::vector<int> block(static_cast<std::size_t>(getFeatureDataSize(type, 0, 0) / 4));
        CFrameMatrix empty;
        empty.resize(0, 1, type == kFeatureNetworkInput ? kNetworkInputValuesPerRow : kChromagramValuesPerRow);
        if (type == kFeatureNetworkInput)
            writeNetworkInputBlock(block.data(), 440.0f, empty);
        else
            writeChromagramBlock(block.data(), empty);
        ASSERT_EQ(importBlock(*engine, block), kPelmoSuccess) << type;
        EXPECT_EQ(engine->computeChords(nullptr, false), kPelmoSuccess) << type;
        EXPECT_TRUE(chords(*engine).empty()) << type;
        EXPECT_EQ(exportBlock(*engine, kFeatureChromagram).size(), 5u) << type;
    }
}

} // namespace pelmoEngineTest
