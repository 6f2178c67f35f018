/*
 * Checks the engine's contract at its interface: which arguments creation and the setters accept,
 * what a call answers in a given state, what a failed allocation leaves behind, and that
 * confidences stay within [0, 1]. An engine gets its input either from audio, through process and
 * finishProcessing, or from an imported feature block; computeChords then decodes it and getResult
 * copies the chords into a separately created PelmoResultIf. The out-of-memory tests first count
 * the allocations of a successful run, then repeat that run with a chosen one failing. Clips and
 * chromagram blocks are synthetic, so a test can state its expected chord only for blocks it wrote
 * itself.
 */
#include "chords/engine/PelmoIf.h"

#include "ModelText.h"
#include "chords/base/PelmoStatus.h"
#include "chords/engine/CPelmo.h"
#include "chords/frontend/CFrameMatrix.h"
#include "chords/handles/PelmoDictionary.h"
#include "chords/results/FeatureData.h"
#include "tests/chords/EngineSupport.h"
#include "tests/dsp/CountingMemoryHooks.h"
#include "tests/support/AllocatedBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace pelmoIfTest
{
using namespace enginetest;

namespace
{
// Sample rate of the shared clip. An engine fed with shortAudio must be created at this same rate;
// tests about rates bring their own.
constexpr float kRate = 44100.0f;

// Built on the first call and kept for the whole run, so pointers into its channels stay valid
// between tests. At 1.5 s it is far longer than the 1024 frames processOneBlock takes from its
// start.
const Channels& shortAudio()
{
    static const Channels audio = chordAudio(1.5, kRate);
    return audio;
}

using ChromagramRow = std::array<float, kChromagramValuesPerRow>;

// A type-1 block of rows copies of row.
std::vector<int> chromagramBlock(int rows, const ChromagramRow& row)
{
    CFrameMatrix m;
    // resize states the shape, and the loop then appends exactly that number of rows. The same
    // count goes into the size calculation below, so the block has room for what the writer puts
    // there.
    m.resize(rows, 1, kChromagramValuesPerRow);
    for (int r = 0; r < rows; ++r)
        m.appendRow(row.data(), 0.0f);
    // Sizes are in bytes while the block is made of 4-byte ints, hence the division. Ten rows take
    // 20 + 96 * 10 = 980 bytes, that is 245 ints.
    std::vector<int> block(static_cast<std::size_t>(getFeatureDataSize(kFeatureChromagram, 0, rows) / 4));
    writeChromagramBlock(block.data(), m);
    return block;
}

// A type-1 block of rows rows, C:maj in the treble over a C bass.
std::vector<int> chromagramBlock(int rows)
{
    // Values 0 to 11 of a row are the treble pitch classes counted from C, and 12 to 23 the bass
    // ones. Setting 0, 4 and 7 gives C, E and G, and 12 gives the bass C.
    ChromagramRow row{};
    row[0] = row[4] = row[7] = 1.0f;
    row[12] = 1.0f;
    return chromagramBlock(rows, row);
}

// The situations an engine can be in when an operation is called on it. OperationsAnswerByState
// lists them in this same order, and its columns of expected answers depend on that.
enum class State
{
    New,
    InputFinished,
    ChordsComputed,
    // Input came from a chromagram block instead of audio: the engine holds a chromagram, but no
    // network input rows and no chords yet.
    Imported,
};

// Builds a new engine and drives it to the wanted state by ordinary calls, so a test can alter it
// without affecting another. The checks inside are EXPECT, since ASSERT cannot be used in a
// function that returns a value.
EnginePtr engineIn(State state)
{
    // ChordsComputed is InputFinished plus one computation, so both begin with the analysed clip.
    // New and Imported are given no audio.
    const bool fed = state == State::InputFinished || state == State::ChordsComputed;
    EnginePtr engine = fed ? analysed(shortAudio(), kRate) : createEngine(shortAudio(), kRate);
    if (state == State::ChordsComputed)
    {
        EXPECT_EQ(engine->computeChords(nullptr, false), kPelmoSuccess);
    }
    if (state == State::Imported)
    {
        // The ten rows are relied on elsewhere: OperationsAnswerByState expects a chromagram size
        // of 20 + 96 * 10 bytes in this state.
        EXPECT_EQ(importBlock(*engine, chromagramBlock(10)), kPelmoSuccess);
    }
    return engine;
}

int processOneBlock(PelmoIf& engine)
{
    // process takes pointers to non-const floats, while the clip is const and shared by the tests.
    // The cast therefore relies on process leaving the samples as they are.
    std::vector<float*> pointers;
    for (const auto& channel : shortAudio())
        pointers.push_back(const_cast<float*>(channel.data()));
    return engine.process(pointers.data(), 1024);
}

// The network is read once per process, by the first engine, and kept for
// every engine after: an engine made first reads it, so that what is counted
// after is what each engine costs.
void readTheSharedNetwork()
{
    // This engine is wanted for its side effect alone, so it is as plain as possible, one channel
    // and 1000 frames, and is destroyed at once.
    PelmoIf* engine = nullptr;
    ASSERT_EQ(PelmoIf::createInstance(engine, kRate, 1000, 1), kPelmoSuccess);
    PelmoIf::destroyInstance(engine);
}

// A result that PelmoResultIf::createInstance did not make.
class ForeignResult : public PelmoResultIf
{
public:
    // The overrides make the class concrete and nothing more. It is a valid PelmoResultIf to the
    // compiler but offers no way to be filled, so getResult has to tell it from a result of its
    // own kind.
    int getNumOfChords() const override { return 0; }
    ChordEntry getChord(int) const override { return {}; }
    std::vector<ChordEntry> getAlternatives(int) const override { return {}; }
};
} // namespace

TEST(PelmoIf, Version)
{
    EXPECT_EQ(PelmoIf::getVersion(0), 2);
    EXPECT_EQ(PelmoIf::getVersion(1), 0);
    EXPECT_EQ(PelmoIf::getVersion(2), 0);
    EXPECT_EQ(PelmoIf::getVersion(3), 27461);
    // An index outside the four parts answers 0, on either side. Parts 1 and 2 are 0 too, so a
    // caller cannot recognise a bad index by the answer.
    EXPECT_EQ(PelmoIf::getVersion(7), 0);
    EXPECT_EQ(PelmoIf::getVersion(-1), 0);
}

TEST(PelmoIf, CreationChecksItsArgumentsAndLeavesThePointerOnFailure)
{
    struct Case
    {
        float rate;
        int length;
        int channels;
        int expected;
    };
    // NaN has a row of its own because it compares false with everything and would slip through a
    // plain test for rate <= 0. The accepted rows include the shortest possible file, one frame,
    // and more than two channels.
    const Case cases[] = {
        {0.0f, 1000, 2, kPelmoInvalidParameter},
        {-44100.0f, 1000, 2, kPelmoInvalidParameter},
        {std::numeric_limits<float>::quiet_NaN(), 1000, 2, kPelmoInvalidParameter},
        {44100.0f, 0, 2, kPelmoInvalidParameter},
        {44100.0f, 1000, 0, kPelmoInvalidParameter},
        {8000.0f, 1, 1, kPelmoSuccess},
        {96000.0f, 1000, 6, kPelmoSuccess},
    };
    for (const Case& c : cases)
    {
        // An address no engine can have, compared but not dereferenced. With a null start value, a
        // creation that cleared the pointer on failure would look the same as one that left it
        // alone.
        PelmoIf* sentinel = reinterpret_cast<PelmoIf*>(0x10);
        PelmoIf* engine = sentinel;
        EXPECT_EQ(PelmoIf::createInstance(engine, c.rate, c.length, c.channels), c.expected)
            << c.rate << " " << c.length << " " << c.channels;
        if (c.expected == kPelmoSuccess)
        {
            // Has to be fatal: the next line calls through the pointer, which must by then be a
            // real engine.
            ASSERT_NE(engine, sentinel);
            EXPECT_EQ(engine->getDictionaryType(), 1);
            PelmoIf::destroyInstance(engine);
            // destroyInstance takes the pointer by reference and clears it, so a second call with
            // the same variable is harmless, as the null case after the loop shows.
            EXPECT_EQ(engine, nullptr);
        }
        else
            EXPECT_EQ(engine, sentinel);
    }
    PelmoIf* none = nullptr;
    PelmoIf::destroyInstance(none);
    EXPECT_EQ(none, nullptr);
}

// Rates and channel counts a damaged file header can give. The rates of
// dsp/signal/AudioInputLimits.h are accepted, and the engine then costs the same at
// every rate; the rest, and a channel count above 1024, are invalid
// parameters: a rate of 1 Hz would make every frame thousands of samples at
// the analysis rate, hours of work for a file of seconds.
TEST(PelmoIf, HostileRatesAndChannelCountsCostNothingOrAreRefused)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Without this, running the test on its own would count the network's memory into
    // ordinaryBytes, and the exact comparison with later engines would not hold.
    readTheSharedNetwork();
    std::int64_t ordinaryBytes = 0;
    {
        // The yardstick for the cases below: the bytes requested by creating and destroying one
        // mono engine at 44100 Hz.
        AllocatedBytes bytes;
        PelmoIf* engine = nullptr;
        ASSERT_EQ(PelmoIf::createInstance(engine, 44100.0f, 1000, 1), kPelmoSuccess);
        PelmoIf::destroyInstance(engine);
        ordinaryBytes = bytes.total();
    }
    // 4 << 20 is 4194304 bytes, 4 MiB.
    EXPECT_LT(ordinaryBytes, 4 << 20);

    struct Case
    {
        float rate;
        int channels;
        int expected;
    };
    // nextafter gives the neighbouring float, so 4000 and 768000 are shown to be accepted
    // themselves while the closest values outside are not. The channel rows do the same for 1024
    // and 1025.
    const Case cases[] = {
        {0.0f, 1, kPelmoInvalidParameter},
        {1e-3f, 1, kPelmoInvalidParameter},
        {0.35f, 1, kPelmoInvalidParameter},
        {1.0f, 1, kPelmoInvalidParameter},
        {3999.0f, 1, kPelmoInvalidParameter},
        {std::nextafter(4000.0f, 0.0f), 1, kPelmoInvalidParameter},
        {4000.0f, 1, kPelmoSuccess},
        {11024.0f, 1, kPelmoSuccess},
        {768000.0f, 1, kPelmoSuccess},
        {std::nextafter(768000.0f, inf), 1, kPelmoInvalidParameter},
        {768001.0f, 1, kPelmoInvalidParameter},
        {1e8f, 1, kPelmoInvalidParameter},
        {nan, 1, kPelmoInvalidParameter},
        {inf, 1, kPelmoInvalidParameter},
        {-inf, 1, kPelmoInvalidParameter},
        {44100.0f, 0, kPelmoInvalidParameter},
        {44100.0f, -1, kPelmoInvalidParameter},
        {44100.0f, 1024, kPelmoSuccess},
        {44100.0f, 1025, kPelmoInvalidParameter},
        {44100.0f, 1000000000, kPelmoInvalidParameter},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.rate << " Hz, " << c.channels << " channels");
        AllocatedBytes bytes;
        PelmoIf* engine = nullptr;
        EXPECT_EQ(PelmoIf::createInstance(engine, c.rate, 1000, c.channels), c.expected);
        EXPECT_EQ(engine != nullptr, c.expected == kPelmoSuccess);
        PelmoIf::destroyInstance(engine);
        // Exact equality means that neither the rate nor the channel count shows in the memory:
        // 1024 channels cost what one does. A refused creation must stay below that, so it cannot
        // have built a whole engine before looking at its arguments.
        if (c.expected == kPelmoSuccess)
            EXPECT_EQ(bytes.total(), ordinaryBytes);
        else
            EXPECT_LT(bytes.total(), ordinaryBytes);
    }
}

// At both ends of the accepted rates a few frames are analysed: the lowest
// makes the most samples at the analysis rate per input frame, the highest
// the fewest.
TEST(PelmoIf, TheExtremeRatesAnalyseTheirFewFrames)
{
    for (const float rate : {4000.0f, 768000.0f})
    {
        SCOPED_TRACE(::testing::Message() << rate << " Hz");
        // Half a second: 2000 frames at 4000 Hz and 384000 at 768000 Hz.
        const int frames = static_cast<int>(rate) / 2;
        PelmoIf* raw = nullptr;
        ASSERT_EQ(PelmoIf::createInstance(raw, rate, frames, 2), kPelmoSuccess);
        // Engines are released through destroyInstance, so the smart pointer gets a deleter that
        // calls it. That also covers the early returns of the ASSERTs below.
        const std::unique_ptr<PelmoIf, void (*)(PelmoIf*)> engine(raw, [](PelmoIf* p) { PelmoIf::destroyInstance(p); });
        std::vector<float> left(static_cast<std::size_t>(frames));
        // The phase advances 2000 radians a second whatever the rate, about 318 Hz, so both rates
        // carry the same tone and it lies well below half of the lowest rate.
        for (std::size_t i = 0; i < left.size(); ++i)
            left[i] = 0.5f * std::sin(static_cast<float>(i) * 2000.0f / rate);
        // The reversed copy makes the two channels differ while their levels stay equal.
        std::vector<float> right(left.rbegin(), left.rend());
        for (int done = 0; done < frames; done += 16384)
        {
            float* channels[] = {left.data() + done, right.data() + done};
            // The last block is cut to what remains. At 4000 Hz a single call of 2000 frames does
            // it; at 768000 Hz there are 24 calls, the last one with 384000 - 23 * 16384 = 7168
            // frames.
            ASSERT_EQ(engine->process(channels, std::min(16384, frames - done)), kPelmoSuccess);
        }
        ASSERT_EQ(engine->finishProcessing(), kPelmoSuccess);
        ASSERT_EQ(engine->computeChords(nullptr, false), kPelmoSuccess);
        // The network input holds the frames of the resampled stream.
        EXPECT_GT(engine->getFeatureDataSize(0), 0);
    }
}

TEST(PelmoIf, CreationOutOfMemoryAnswersOneAndReleasesEverything)
{
    readTheSharedNetwork();
    // A successful creation is measured first: its allocation count sets the range of failure
    // points below, and nothing may remain live once the engine is destroyed.
    int allocations = 0;
    {
        CountingMemoryHooks counting;
        PelmoIf* engine = nullptr;
        ASSERT_EQ(PelmoIf::createInstance(engine, kRate, 1000, 2), kPelmoSuccess);
        PelmoIf::destroyInstance(engine);
        allocations = counting.allocations();
        EXPECT_EQ(counting.live(), 0);
    }
    ASSERT_GT(allocations, 0);
    // A spread of failure points instead of every one, the first and the
    // last included.
    const int stride = std::max(1, allocations / 16);
    std::vector<int> failurePoints;
    for (int failAt = 1; failAt < allocations; failAt += stride)
        failurePoints.push_back(failAt);
    // The loop stops short of the last allocation, so adding it here cannot produce a duplicate.
    // With a single allocation the loop adds nothing and this is the one point tested.
    failurePoints.push_back(allocations);
    for (int failAt : failurePoints)
    {
        CountingMemoryHooks failing(failAt);
        PelmoIf* engine = nullptr;
        EXPECT_EQ(PelmoIf::createInstance(engine, kRate, 1000, 2), kPelmoOutOfMemory) << "allocation " << failAt;
        EXPECT_EQ(engine, nullptr);
        // Whatever had been built before the failing allocation must have been given back, since
        // the caller receives no engine to destroy.
        EXPECT_EQ(failing.live(), 0) << "allocation " << failAt;
    }
}

TEST(PelmoIf, ANetworkThatCannotBeLoadedAnswersOne)
{
    // Frames of 180 bands to 12 values: the decoder needs 24.
    const nnettest::LayerSpec flatten =
        nnettest::timeDistributed("Flatten", "flatten", {{"data_format", "channels_last"}}, nullptr, 3, 2);
    // Zero weights will do, because this model is to be refused for its output width and not for
    // its values. The kernel still needs its full 180 * 12 entries to be well formed.
    const nnettest::LayerSpec dense{"Dense",
                                    "dense",
                                    {{"units", 12}, {"activation", "linear"}, {"use_bias", true}},
                                    {{"weights", nnettest::floats(std::vector<float>(180 * 12, 0.0f))},
                                     {"bias", nnettest::floats(std::vector<float>(12, 0.0f))}}};
    const std::string twelveOutputs = nnettest::model({180, 1}, {flatten, dense}, {12}).dump();
    // Two different ways to fail: text that ends in the middle of its JSON, and a readable model
    // whose 12 outputs do not fit the decoder.
    for (const std::string& text : {std::string("{\"architecture\": "), twelveOutputs})
    {
        PelmoIf* sentinel = reinterpret_cast<PelmoIf*>(0x10);
        // CPelmo::create takes the network as text, so this test can supply its own without
        // touching the one shared by other engines.
        PelmoIf* engine = sentinel;
        // Before the arguments are looked at: a rate of 0 would answer 2.
        EXPECT_EQ(CPelmo::create(engine, 0.0f, 1000, 2, text), kPelmoOutOfMemory);
        EXPECT_EQ(engine, sentinel);
    }
}

TEST(PelmoIf, SettersRefuseOutOfRangeValuesAndStoreNothing)
{
    EnginePtr engine = createEngine(shortAudio(), kRate);
    // Both values are refused and 445 is accepted, so the allowed tunings lie strictly between
    // 427.47 and 452.90 Hz. NaN is tried as well because range checks written as "below or above"
    // let it pass.
    EXPECT_EQ(engine->setTuningFrequency(427.47f), kPelmoInvalidParameter);
    EXPECT_EQ(engine->setTuningFrequency(452.90f), kPelmoInvalidParameter);
    EXPECT_EQ(engine->setTuningFrequency(std::numeric_limits<float>::quiet_NaN()), kPelmoInvalidParameter);
    EXPECT_EQ(engine->setTuningFrequency(445.0f), kPelmoSuccess);

    for (float bad : {-0.01f, 1.5f, std::numeric_limits<float>::quiet_NaN()})
    {
        EXPECT_EQ(engine->setBassWeight(bad), kPelmoInvalidParameter) << bad;
        EXPECT_EQ(engine->setKey(PelmoGlobals::Key(0, 0), bad), kPelmoInvalidParameter) << bad;
    }
    // The range of both weights is closed: 0 and 1 themselves are accepted.
    for (float good : {0.0f, 0.58f, 1.0f})
    {
        EXPECT_EQ(engine->setBassWeight(good), kPelmoSuccess) << good;
        EXPECT_EQ(engine->setKey(PelmoGlobals::Key(9, 1), good), kPelmoSuccess) << good;
    }

    EXPECT_EQ(engine->getDictionaryType(), 1);
    // 2 is what getDictionaryType reports once a user dictionary is set, yet it cannot be chosen
    // here. That type is reached through setDictionary alone.
    for (int bad : {2, 5, -1})
    {
        EXPECT_EQ(engine->setDictionaryType(bad), kPelmoInvalidParameter) << bad;
        EXPECT_EQ(engine->getDictionaryType(), 1);
    }
    EXPECT_EQ(engine->setDictionaryType(0), kPelmoSuccess);
    EXPECT_EQ(engine->getDictionaryType(), 0);
}

TEST(PelmoIf, OperationsAnswerByState)
{
    const std::vector<State> states = {State::New, State::InputFinished, State::ChordsComputed, State::Imported};
    float tuning = 0.0f;
    // Ample room for any export below: at about ten frames a second the clip has some 15 frames,
    // roughly 24 + 720 * 15 = 10824 bytes, against 400000 in the buffer.
    std::vector<int> buffer(100000);
    struct Operation
    {
        const char* name;
        std::function<int(PelmoIf&)> call;
        int expected[4];
    };
    // The columns follow states. The getFeatureData rows also fix the order of its checks: before
    // the input is finished even a bad type or a null buffer answers 5; afterwards a null buffer
    // answers 2 where a valid one would get 6 for the chromagram not yet computed. Two rows do not
    // hold plain statuses: getResult turns an empty chord list into 6 by itself, and
    // getDictionaryType answers the type.
    const Operation operations[] = {
        {"process", processOneBlock, {0, 3, 3, 3}},
        {"finishProcessing", [](PelmoIf& e) { return e.finishProcessing(); }, {0, 3, 3, 3}},
        {"computeChords", [](PelmoIf& e) { return e.computeChords(nullptr, false); }, {5, 0, 0, 0}},
        {"getResult", [](PelmoIf& e) { return chords(e).empty() ? 6 : 0; }, {6, 6, 0, 6}},
        {"getTuningFrequency", [&](PelmoIf& e) { return e.getTuningFrequency(tuning); }, {5, 0, 0, 0}},
        {"getFeatureData 0", [&](PelmoIf& e) { return e.getFeatureData(buffer.data(), 0); }, {5, 0, 0, 0}},
        {"getFeatureData 1", [&](PelmoIf& e) { return e.getFeatureData(buffer.data(), 1); }, {5, 6, 0, 0}},
        {"getFeatureData 2", [&](PelmoIf& e) { return e.getFeatureData(buffer.data(), 2); }, {5, 2, 2, 2}},
        {"getFeatureData null", [](PelmoIf& e) { return e.getFeatureData(nullptr, 1); }, {5, 2, 2, 2}},
        {"setFeatureData", [](PelmoIf& e) { return importBlock(e, chromagramBlock(4)); }, {0, 0, 0, 0}},
        {"setTuningFrequency", [](PelmoIf& e) { return e.setTuningFrequency(441.0f); }, {0, 0, 0, 0}},
        {"setKey", [](PelmoIf& e) { return e.setKey(PelmoGlobals::Key(2, 0), 0.3f); }, {0, 0, 0, 0}},
        {"setBassWeight", [](PelmoIf& e) { return e.setBassWeight(0.5f); }, {0, 0, 0, 0}},
        {"setDictionaryType", [](PelmoIf& e) { return e.setDictionaryType(0); }, {0, 0, 0, 0}},
        {"getDictionaryType", [](PelmoIf& e) { return e.getDictionaryType(); }, {1, 1, 1, 1}},
        {"setDictionary", [](PelmoIf& e) { return e.setDictionary(PelmoDictionary()); }, {0, 0, 0, 0}},
    };
    for (const Operation& op : operations)
        for (std::size_t s = 0; s < states.size(); ++s)
        {
            // A new engine for each pair, since many of these calls change the state, and a reused
            // engine would answer for the call before.
            EnginePtr engine = engineIn(states[s]);
            ASSERT_TRUE(engine);
            EXPECT_EQ(op.call(*engine), op.expected[s]) << op.name << " in state " << s;
        }

    // Before the input is finished a size is 0, not that of an empty block. Afterwards a header is
    // counted even without rows: 24 bytes for the network input of an engine that imported a
    // chromagram, and 20 for the unknown type 2, although getFeatureData refuses that type.
    EXPECT_EQ(engineIn(State::New)->getFeatureDataSize(0), 0);
    EXPECT_EQ(engineIn(State::New)->getFeatureDataSize(1), 0);
    EXPECT_EQ(engineIn(State::Imported)->getFeatureDataSize(1), 20 + 96 * 10);
    EXPECT_EQ(engineIn(State::Imported)->getFeatureDataSize(0), 24);
    for (State state : {State::InputFinished, State::ChordsComputed, State::Imported})
        EXPECT_EQ(engineIn(state)->getFeatureDataSize(2), 20);
    EXPECT_EQ(engineIn(State::New)->getFeatureDataSize(2), 0);
}

TEST(PelmoIf, AnImportFinishesTheInputAndDropsTheComputedState)
{
    EnginePtr engine = engineIn(State::ChordsComputed);
    const std::vector<Entry> before = chords(*engine);
    ASSERT_FALSE(before.empty());
    // A refused block changes nothing.
    std::vector<int> bad = chromagramBlock(4);
    // The length is in bytes. Four rows make 20 + 96 * 4 = 404, and the call states 400, so the
    // length no longer fits the rows the block declares.
    EXPECT_EQ(engine->setFeatureData(bad.data(), static_cast<int>(4 * bad.size()) - 4), kPelmoInvalidFeatureData);
    EXPECT_EQ(chords(*engine), before);
    // The chromagram must have survived the refusal too: exporting it still gives a block of the
    // size the engine reports, in ints.
    EXPECT_EQ(exportBlock(*engine, 1).size(), static_cast<std::size_t>(engine->getFeatureDataSize(1) / 4));

    EXPECT_EQ(importBlock(*engine, chromagramBlock(6)), kPelmoSuccess);
    PelmoResultIf* result = nullptr;
    ASSERT_TRUE(PelmoResultIf::createInstance(result));
    // The old chords are gone as soon as the import succeeds, although nothing has been computed
    // from the new rows. Callers must run computeChords again before asking for a result.
    EXPECT_EQ(engine->getResult(result, false), kPelmoNoResult);
    EXPECT_EQ(engine->computeChords(nullptr, false), kPelmoSuccess);
    EXPECT_EQ(engine->getResult(result, false), kPelmoSuccess);
    // Six identical rows decode to one entry, because neighbouring rows with the same chord are
    // joined.
    ASSERT_EQ(result->getNumOfChords(), 1);
    EXPECT_EQ(result->getChord(0).getChord().getName(), "C:maj");
    PelmoResultIf::destroyInstance(result);
}

TEST(PelmoIf, GetResultRefusesANullOrForeignResult)
{
    EnginePtr engine = createEngine(shortAudio(), kRate);
    ASSERT_EQ(importBlock(*engine, chromagramBlock(4)), kPelmoSuccess);
    ASSERT_EQ(engine->computeChords(nullptr, false), kPelmoSuccess);
    EXPECT_EQ(engine->getResult(nullptr, false), kPelmoInvalidParameter);
    ForeignResult foreign;
    // An object that is not null still has to be refused, whatever its own methods answer.
    EXPECT_EQ(engine->getResult(&foreign, true), kPelmoInvalidParameter);
    // The refused calls cost the engine nothing: its one chord, from four equal rows, can still be
    // fetched.
    EXPECT_EQ(chords(*engine).size(), 1u);
}

TEST(PelmoIf, OutOfMemoryWhileClosingTheInputLeavesAFailedEngine)
{
    int allocations = 0;
    {
        EnginePtr engine = createEngine(shortAudio(), kRate);
        ASSERT_EQ(feed(*engine, shortAudio(), {1024}), kPelmoSuccess);
        // Installed after feeding, so the count covers finishProcessing alone and matches the
        // allocations that can fail in the loop below.
        CountingMemoryHooks counting;
        ASSERT_EQ(engine->finishProcessing(), kPelmoSuccess);
        allocations = counting.allocations();
    }
    ASSERT_GT(allocations, 0);
    // The failing allocation moves through the whole of finishProcessing. A new engine is fed for
    // each round, because a failed close cannot be repeated on the same one.
    for (int failAt = 1; failAt <= allocations; ++failAt)
    {
        EnginePtr engine = createEngine(shortAudio(), kRate);
        ASSERT_EQ(feed(*engine, shortAudio(), {1024}), kPelmoSuccess);
        {
            // The inner scope ends the forced failure before the calls that follow, which have to
            // answer from the engine's state and not from another failed allocation.
            CountingMemoryHooks failing(failAt);
            EXPECT_EQ(engine->finishProcessing(), kPelmoOutOfMemory) << "allocation " << failAt;
        }
        // The failure is lasting: closing again and feeding more are both refused, while
        // computeChords and the feature size behave as if the input had not been finished.
        EXPECT_EQ(engine->finishProcessing(), kPelmoInvalidState);
        EXPECT_EQ(processOneBlock(*engine), kPelmoInvalidState);
        EXPECT_EQ(engine->computeChords(nullptr, false), kPelmoInputNotFinished);
        EXPECT_EQ(engine->getFeatureDataSize(0), 0);
        // An import replaces the lost input.
        EXPECT_EQ(importBlock(*engine, chromagramBlock(4)), kPelmoSuccess);
        EXPECT_EQ(engine->computeChords(nullptr, false), kPelmoSuccess);
        EXPECT_EQ(chords(*engine).size(), 1u);
    }
}

TEST(PelmoIf, AFailedComputationKeepsThePreviousChords)
{
    EnginePtr engine = analysed(shortAudio(), kRate);
    ASSERT_EQ(engine->computeChords(nullptr, false), kPelmoSuccess);
    const std::vector<Entry> before = chords(*engine);
    ASSERT_FALSE(before.empty());
    // The first computation also had to make the chromagram. Changing the vocabulary afterwards
    // leaves only the decoding to do, and that is the part counted here and made to fail below.
    ASSERT_EQ(engine->setDictionaryType(0), kPelmoSuccess);
    int allocations = 0;
    {
        CountingMemoryHooks counting;
        ASSERT_EQ(engine->computeChords(nullptr, false), kPelmoSuccess);
        allocations = counting.allocations();
    }
    const std::vector<Entry> after = chords(*engine);
    ASSERT_GT(allocations, 0);
    // The counted run replaced the held chords with those of vocabulary 0. Computing once more
    // with vocabulary 1 puts the earlier ones back, and selecting 0 again sets up the same work
    // that was counted.
    ASSERT_EQ(engine->setDictionaryType(1), kPelmoSuccess);
    ASSERT_EQ(engine->computeChords(nullptr, false), kPelmoSuccess);
    ASSERT_EQ(engine->setDictionaryType(0), kPelmoSuccess);
    for (int failAt = 1; failAt <= allocations; ++failAt)
    {
        {
            CountingMemoryHooks failing(failAt);
            EXPECT_EQ(engine->computeChords(nullptr, false), kPelmoOutOfMemory) << "allocation " << failAt;
        }
        // Vocabulary 0 is already selected, yet the engine must go on giving the chords of
        // vocabulary 1 until a computation succeeds. As a failure changes nothing, each round
        // starts from the same point and failAt keeps its meaning.
        EXPECT_EQ(chords(*engine), before) << "allocation " << failAt;
    }
    ASSERT_EQ(engine->computeChords(nullptr, false), kPelmoSuccess);
    EXPECT_EQ(chords(*engine), after);
}

TEST(PelmoIf, AUserDictionaryBecomesTheVocabularyWithTheNoChord)
{
    PelmoDictionary dictionary;
    // A chord is a root counted in semitones from C and a type, where 1 is major and 2 minor: (0,
    // 1) is C:maj and (7, 1) is G:maj. addChord answers 0 on success.
    ASSERT_EQ(dictionary.addChord(PelmoGlobals::Chord(0, 1), 1.0f), 0);
    ASSERT_EQ(dictionary.addChord(PelmoGlobals::Chord(7, 1), 1.0f), 0);
    EnginePtr engine = analysed(shortAudio(), kRate);
    ASSERT_EQ(engine->setDictionary(dictionary), kPelmoSuccess);
    EXPECT_EQ(engine->getDictionaryType(), 2);
    // Later changes to the caller's dictionary do not reach the engine.
    ASSERT_EQ(dictionary.addChord(PelmoGlobals::Chord(9, 2), 1.0f), 0);
    ASSERT_EQ(engine->computeChords(nullptr, false), kPelmoSuccess);

    PelmoResultIf* result = nullptr;
    ASSERT_TRUE(PelmoResultIf::createInstance(result));
    ASSERT_EQ(engine->getResult(result, false), kPelmoSuccess);
    ASSERT_GT(result->getNumOfChords(), 0);
    // N belongs to the vocabulary although it was not added to the dictionary. A:min must not
    // appear, since it was added after setDictionary.
    const std::set<std::string> vocabulary = {"C:maj", "G:maj", "N"};
    for (int i = 0; i < result->getNumOfChords(); ++i)
    {
        const std::string name = result->getChord(i).getChord().getName();
        EXPECT_TRUE(vocabulary.count(name)) << name;
        // Three labels are in play, so the chosen one leaves two alternatives.
        EXPECT_EQ(result->getAlternatives(i).size(), 2u);
    }
    PelmoResultIf::destroyInstance(result);

    // Back to a built-in vocabulary.
    ASSERT_EQ(engine->setDictionaryType(0), kPelmoSuccess);
    EXPECT_EQ(engine->getDictionaryType(), 0);
}

TEST(PelmoIf, ADictionaryOfTheNoChordAloneDecodesToNoChordWithoutAlternatives)
{
    PelmoDictionary dictionary;
    // Root -1 with type 0 is the no-chord. Adding it explicitly must not lead to a second one
    // beside the one the engine supplies.
    ASSERT_EQ(dictionary.addChord(PelmoGlobals::Chord(-1, 0), 0.2f), 0);
    EnginePtr engine = analysed(shortAudio(), kRate);
    ASSERT_EQ(engine->setDictionary(dictionary), kPelmoSuccess);
    ASSERT_EQ(engine->computeChords(nullptr, false), kPelmoSuccess);

    PelmoResultIf* result = nullptr;
    ASSERT_TRUE(PelmoResultIf::createInstance(result));
    ASSERT_EQ(engine->getResult(result, false), kPelmoSuccess);
    ASSERT_GT(result->getNumOfChords(), 0);
    for (int i = 0; i < result->getNumOfChords(); ++i)
    {
        EXPECT_EQ(result->getChord(i).getChord().getName(), "N") << i;
        // A vocabulary of one label has nothing left to offer besides the chosen one.
        EXPECT_TRUE(result->getAlternatives(i).empty()) << i;
    }
    PelmoResultIf::destroyInstance(result);
}

TEST(PelmoIf, ADictionaryWhoseWeightsAreAllZeroIsRefused)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<PelmoGlobals::Chord, float>> entries;
        int expected;
    };
    const PelmoGlobals::Chord noChord(-1, 0);
    const PelmoGlobals::Chord cMajor(0, 1);
    const PelmoGlobals::Chord gMajor(7, 1);
    // One weight above zero is enough, even 1e-6 and even on the no-chord. The empty dictionary is
    // accepted because the no-chord is supplied for it, whereas listing the no-chord at 0 is
    // refused.
    const std::vector<Case> cases = {
        {"one chord at 0", {{cMajor, 0.0f}}, kPelmoInvalidParameter},
        {"chords and the no-chord at 0", {{cMajor, 0.0f}, {gMajor, 0.0f}, {noChord, 0.0f}}, kPelmoInvalidParameter},
        {"the no-chord alone at 0", {{noChord, 0.0f}}, kPelmoInvalidParameter},
        {"one chord above 0", {{cMajor, 0.0f}, {gMajor, 1e-6f}}, kPelmoSuccess},
        {"the no-chord alone above 0", {{noChord, 0.2f}}, kPelmoSuccess},
        {"no entry: the no-chord alone", {}, kPelmoSuccess},
    };
    for (const Case& c : cases)
    {
        PelmoDictionary dictionary;
        // addChord takes a zero weight without complaint, so the refusal can come from
        // setDictionary alone, once the entries are seen together.
        for (const auto& [chord, weight] : c.entries)
            ASSERT_EQ(dictionary.addChord(chord, weight), 0) << c.name;
        EnginePtr engine = createEngine(shortAudio(), kRate);
        EXPECT_EQ(engine->setDictionary(dictionary), c.expected) << c.name;
        // After a refusal the type is still 1, the vocabulary a new engine starts with.
        EXPECT_EQ(engine->getDictionaryType(), c.expected == kPelmoSuccess ? 2 : 1) << c.name;
    }
}

TEST(PelmoIf, ARefusedDictionaryKeepsTheOneHeldBefore)
{
    PelmoDictionary held;
    ASSERT_EQ(held.addChord(PelmoGlobals::Chord(7, 1), 1.0f), 0);
    ASSERT_EQ(held.addChord(PelmoGlobals::Chord(9, 2), 1.0f), 0);
    PelmoDictionary zero;
    ASSERT_EQ(zero.addChord(PelmoGlobals::Chord(0, 1), 0.0f), 0);
    ASSERT_EQ(zero.addChord(PelmoGlobals::Chord(-1, 0), 0.0f), 0);

    // The imported rows spell C:maj, which the held dictionary lacks. Had the refusal sent the
    // engine back to its built-in vocabulary, the result would be C:maj and fall outside the set
    // checked below.
    EnginePtr engine = engineIn(State::Imported);
    ASSERT_EQ(engine->setDictionary(held), kPelmoSuccess);
    ASSERT_EQ(engine->setDictionary(zero), kPelmoInvalidParameter);
    ASSERT_EQ(engine->computeChords(nullptr, false), kPelmoSuccess);
    PelmoResultIf* result = nullptr;
    ASSERT_TRUE(PelmoResultIf::createInstance(result));
    ASSERT_EQ(engine->getResult(result, false), kPelmoSuccess);
    ASSERT_GT(result->getNumOfChords(), 0);
    const std::set<std::string> vocabulary = {"G:maj", "A:min", "N"};
    for (int i = 0; i < result->getNumOfChords(); ++i)
    {
        const std::string name = result->getChord(i).getChord().getName();
        EXPECT_TRUE(vocabulary.count(name)) << name;
        EXPECT_EQ(result->getAlternatives(i).size(), 2u);
    }
    PelmoResultIf::destroyInstance(result);
}

// Every confidence of the entries and of their alternatives, from any
// chromagram a caller imports, lies within [0, 1]; the chords a quiet treble
// over a loud bass decodes to are those of its shape.
TEST(PelmoIf, ImportedChromagramsGiveConfidencesWithinZeroAndOne)
{
    struct Case
    {
        const char* name;
        ChromagramRow row;
        const char* chord; // the chord every entry should name, or null
    };
    // C, E and G at one level over a bass of C with its fifth, G, at half strength. The two
    // parameters set how far treble and bass lie apart.
    const auto quietTreble = [](float quiet, float bass) {
        ChromagramRow row{};
        row[0] = row[4] = row[7] = quiet;
        row[12] = bass;
        row[12 + 7] = 0.5f * bass;
        return row;
    };
    ChromagramRow bassOnlyButOne{};
    bassOnlyButOne[12] = 1.0f;
    // A single treble value, A, so faint that its square is 0 in float arithmetic.
    bassOnlyButOne[9] = 1e-30f;
    ChromagramRow huge{};
    // Close to the largest float, about 3.4e38, so adding just two of these values already gives
    // infinity.
    huge.fill(3e38f);
    // A chord is named only where the levels are moderate. The remaining rows ask for the range of
    // the confidences and leave the label open.
    const std::vector<Case> cases = {
        {"a quiet treble within [0, 1]", quietTreble(0.01f, 1.0f), "C:maj"},
        {"a near-silent treble within [0, 1]", quietTreble(1e-20f, 1.0f), nullptr},
        {"a quiet treble over a huge bass", quietTreble(1.0f, 1e30f), nullptr},
        {"one faint treble value", bassOnlyButOne, nullptr},
        {"the largest floats", huge, nullptr},
    };
    for (const Case& c : cases)
        for (const int type : {0, 1})
        {
            SCOPED_TRACE(std::string(c.name) + ", vocabulary " + std::to_string(type));
            EnginePtr engine = createEngine(shortAudio(), kRate);
            ASSERT_EQ(importBlock(*engine, chromagramBlock(12, c.row)), kPelmoSuccess);
            ASSERT_EQ(engine->setDictionaryType(type), kPelmoSuccess);
            ASSERT_EQ(engine->computeChords(nullptr, false), kPelmoSuccess);
            PelmoResultIf* result = nullptr;
            ASSERT_TRUE(PelmoResultIf::createInstance(result));
            ASSERT_EQ(engine->getResult(result, false), kPelmoSuccess);
            ASSERT_GT(result->getNumOfChords(), 0);
            for (int i = 0; i < result->getNumOfChords(); ++i)
            {
                const ChordEntry entry = result->getChord(i);
                // NaN fails both comparisons, so the pair also rules out a confidence that is not
                // a number.
                EXPECT_GE(entry.getConfidence(), 0.0f);
                EXPECT_LE(entry.getConfidence(), 1.0f);
                if (c.chord != nullptr)
                {
                    EXPECT_EQ(entry.getChord().getName(), c.chord);
                }
                for (const ChordEntry& alternative : result->getAlternatives(i))
                {
                    // Alternatives carry confidences of their own and are held to the same range
                    // as the chosen chord.
                    EXPECT_GE(alternative.getConfidence(), 0.0f);
                    EXPECT_LE(alternative.getConfidence(), 1.0f);
                }
            }
            PelmoResultIf::destroyInstance(result);
        }
}

// Network input far outside what the front end makes (its values lie from -7
// to 0) runs the network into overflow; the confidences stay within [0, 1].
TEST(PelmoIf, ImportedNetworkInputGivesConfidencesWithinZeroAndOne)
{
    const float largest = std::numeric_limits<float>::max();
    // Rows and bands both change the sign in the second case, so neighbours in either direction
    // are opposite extremes. The third grows with the band up to -1.8e32 at the last of 180, which
    // is still finite.
    const std::vector<std::pair<const char*, std::function<float(int, int)>>> cases = {
        {"the largest floats", [&](int, int) { return largest; }},
        {"alternating extremes", [&](int r, int k) { return (r + k) % 2 == 0 ? largest : -largest; }},
        {"large negative", [](int, int k) { return -1e30f * static_cast<float>(k + 1); }},
    };
    for (const auto& [name, value] : cases)
    {
        SCOPED_TRACE(name);
        const int rows = 8;
        CFrameMatrix input;
        input.resize(rows, 1, kNetworkInputValuesPerRow);
        std::vector<float> row(kNetworkInputValuesPerRow);
        for (int r = 0; r < rows; ++r)
        {
            for (int k = 0; k < kNetworkInputValuesPerRow; ++k)
                row[static_cast<std::size_t>(k)] = value(r, k);
            input.appendRow(row.data(), 0.0f);
        }
        // The row count goes in the second argument here, while chromagrams pass theirs in the
        // third. Eight rows take 24 + 720 * 8 = 5784 bytes, or 1446 ints.
        std::vector<int> block(static_cast<std::size_t>(getFeatureDataSize(kFeatureNetworkInput, rows, 0) / 4));
        writeNetworkInputBlock(block.data(), 440.0f, input);
        EnginePtr engine = createEngine(shortAudio(), kRate);
        ASSERT_EQ(importBlock(*engine, block), kPelmoSuccess);
        ASSERT_EQ(engine->computeChords(nullptr, false), kPelmoSuccess);
        PelmoResultIf* result = nullptr;
        ASSERT_TRUE(PelmoResultIf::createInstance(result));
        ASSERT_EQ(engine->getResult(result, false), kPelmoSuccess);
        ASSERT_GT(result->getNumOfChords(), 0);
        for (int i = 0; i < result->getNumOfChords(); ++i)
        {
            const float confidence = result->getChord(i).getConfidence();
            // Written as one positive condition, so NaN makes it false and the offending value is
            // printed.
            EXPECT_TRUE(confidence >= 0.0f && confidence <= 1.0f) << confidence;
            for (const ChordEntry& alternative : result->getAlternatives(i))
                EXPECT_TRUE(alternative.getConfidence() >= 0.0f && alternative.getConfidence() <= 1.0f)
                    << alternative.getConfidence();
        }
        PelmoResultIf::destroyInstance(result);
    }
}

} // namespace pelmoIfTest
