/*
 * Tests the chord decoder by planting known chord sequences in synthetic chromagrams and checking
 * that it finds them again. A plan of chord names and row counts becomes rows built from the
 * templates of a vocabulary. decode() runs a fresh mapper over those rows, and the result is
 * flattened into name and time pairs that are compared with the plan. The template source and the
 * decoding mapper must use the same vocabulary, since plans, templates and results meet only
 * through chord names. The tests then vary the beat grid, merging, degenerate input and a user
 * dictionary, and check which arguments are refused.
 */
#include "chords/decoder/Chromagram2ChordSequenceMapper.h"

#include "beats/results/CpolSENAResult.h"
#include "chords/frontend/CFrameMatrix.h"
#include "chords/handles/PelmoDictionary.h"
#include "chords/results/PelmoResult.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace chromagram2ChordSequenceMapperTest
{
namespace
{
constexpr float kStep = 0.05f; // seconds per chromagram row

// One stretch of a plan: the chord holds for numRows consecutive rows. The name must be spelled
// exactly as getName() spells it, because templateOf finds the template by string comparison.
struct Planted
{
    std::string chord;
    int numRows;
};

// Goes through getName(), as entriesOf does for results, so that vocabulary, plan and decoded
// names can be compared as plain strings.
std::string nameOf(const ChordTemplateSet& templates, int state)
{
    return PelmoGlobals::Chord(*templates.chords[static_cast<std::size_t>(state)]).getName();
}

// Searches the states in order and returns a reference into the template set, so the set must
// outlive its use. A name the vocabulary lacks throws, which makes a misspelled plan fail at once
// instead of planting something else.
const Pelmo::Chord& templateOf(const ChordTemplateSet& templates, const std::string& name)
{
    for (int s = 0; s < templates.getSize(); ++s)
        if (nameOf(templates, s) == name)
            return *templates.chords[static_cast<std::size_t>(s)];
    throw std::invalid_argument(name);
}

// Rows of treble and bass templates of the planted chords plus uniform noise
// in [0, noise), kStep seconds apart.
CFrameMatrix plantedChromagram(const ChordTemplateSet& templates, const std::vector<Planted>& plan, float noise,
                               unsigned seed, float step = kStep)
{
    // The rows are counted first because the matrix is sized before the first one is appended.
    int numRows = 0;
    for (const Planted& p : plan)
        numRows += p.numRows;
    CFrameMatrix chromagram;
    // The 24 columns are 12 treble values followed by 12 bass values, the layout that the offsets
    // 0 and 12 in decode() rely on. Sizing adds no rows by itself; only appendRow does.
    chromagram.resize(numRows + 1, 1, 24);
    // A fixed seed makes the noise repeatable within one standard library. The distribution's
    // algorithm is left to the implementation, so the same seed may give other noise elsewhere.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> jitter(0.0f, noise);
    float row[24];
    int t = 0;
    for (const Planted& p : plan)
    {
        const Pelmo::Chord& chord = templateOf(templates, p.chord);
        for (int r = 0; r < p.numRows; ++r, ++t)
        {
            for (int i = 0; i < 12; ++i)
            {
                // With noise 0 nothing is drawn and the row equals the template exactly. Otherwise
                // the draws alternate between treble and bass, so reordering these two lines
                // changes the chromagram that a seed gives.
                row[i] = chord.getTrebleTemplate()[i] + (noise > 0.0f ? jitter(rng) : 0.0f);
                row[12 + i] = chord.getBassTemplate()[i] + (noise > 0.0f ? jitter(rng) : 0.0f);
            }
            // The time comes from the running row index, which is not reset between chords, by the
            // same product that plannedEntries uses. A step of 0 puts every row at time 0.
            chromagram.appendRow(row, step * static_cast<float>(t));
        }
    }
    return chromagram;
}

// Only the times differ between beats; the other two values are the same for each. An empty list
// gives a result object on which no beat count was ever set, which is not the same input as a null
// pointer.
std::unique_ptr<CpolSENAResultIf> beatsAt(const std::vector<float>& times)
{
    auto beats = std::make_unique<CpolSENAResult>();
    if (!times.empty())
    {
        // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_TRUE(beats->setNumOfBeats(static_cast<int>(times.size())));
        for (int i = 0; i < static_cast<int>(times.size()); ++i)
            EXPECT_TRUE(beats->setBeat(i, times[static_cast<std::size_t>(i)], 120.0f, 1.0f));
    }
    return beats;
}

// Keeps the mapper next to its result so that a test can ask the same decoded mapper for results
// again.
struct Decoded
{
    std::unique_ptr<Chromagram2ChordSequenceMapper> mapper;
    PelmoResult result;
};

// Builds a mapper for exactly the rows of the chromagram, decodes, and collects the result once.
// Calling getResult on the returned mapper with the same result object therefore adds a second
// copy of the entries.
std::unique_ptr<Decoded> decode(const CFrameMatrix& chromagram, DictionaryType dictionaryType,
                                const CpolSENAResultIf* beats = nullptr, bool merge = false,
                                const PelmoDictionary* dictionary = nullptr)
{
    auto decoded = std::make_unique<Decoded>();
    decoded->mapper =
        std::make_unique<Chromagram2ChordSequenceMapper>(chromagram.getNumRows(), dictionaryType, dictionary);
    // The first two values are the column offsets of treble and bass, matching the rows of
    // plantedChromagram. The remaining settings are the same for every test that decodes through
    // this helper.
    decoded->mapper->decode(chromagram, beats, {0, 12, 0.42f, PelmoGlobals::Key(), 0.0f, false, 0.8f});
    EXPECT_TRUE(decoded->mapper->getResult(&decoded->result, merge));
    return decoded;
}

struct Entry
{
    std::string chord;
    float time;
};

// Copies names and times out, so the entries stay valid when the Decoded they came from is a
// temporary that dies at the end of the expression.
std::vector<Entry> entriesOf(const PelmoResult& result)
{
    std::vector<Entry> entries;
    for (int i = 0; i < result.getNumOfChords(); ++i)
        entries.push_back({result.getChord(i).getChord().getName(), result.getChord(i).getTime()});
    return entries;
}

MATCHER_P2(IsEntry, chord, time, "")
{
    return arg.chord == chord && std::fabs(arg.time - time) < 1e-6f;
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Entry
// for failure messages to show chord and time.
void PrintTo(const Entry& entry, std::ostream* os)
{
    *os << entry.chord << " at " << entry.time;
}

// Planted plan entries start at the sum of the rows before them.
std::vector<Entry> plannedEntries(const std::vector<Planted>& plan)
{
    std::vector<Entry> entries;
    int start = 0;
    for (const Planted& p : plan)
    {
        // For C:maj over 30 rows and A:min over 25, a following chord starts at row 55, which is
        // 2.75 s.
        entries.push_back({p.chord, kStep * static_cast<float>(start)});
        start += p.numRows;
    }
    return entries;
}

void expectSameEntries(const std::vector<Entry>& actual, const std::vector<Entry>& expected)
{
    // Stops before the loop could index past the shorter list. A fatal failure leaves only this
    // helper; the calling test goes on.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i)
    {
        EXPECT_EQ(actual[i].chord, expected[i].chord) << "entry " << i;
        EXPECT_NEAR(actual[i].time, expected[i].time, 1e-6f) << "entry " << i;
    }
}

// Every other chord of the vocabulary once, scores never rising.
void expectAlternativesRankEveryOtherChord(const PelmoResult& result, const ChordTemplateSet& templates)
{
    for (int i = 0; i < result.getNumOfChords(); ++i)
    {
        const ChordEntry entry = result.getChord(i);
        const std::vector<ChordEntry> alternatives = result.getAlternatives(i);
        // Together with the count of distinct names below, this rules out repeats: as many names
        // as alternatives means that each occurs once.
        ASSERT_EQ(static_cast<int>(alternatives.size()), templates.getSize() - 1);
        std::map<std::string, int> seen;
        for (std::size_t j = 0; j < alternatives.size(); ++j)
        {
            EXPECT_EQ(alternatives[j].getTime(), entry.getTime());
            ++seen[alternatives[j].getChord().getName()];
            if (j > 0)
            {
                EXPECT_LE(alternatives[j].getConfidence(), alternatives[j - 1].getConfidence());
            }
        }
        EXPECT_EQ(seen.count(entry.getChord().getName()), 0u);
        EXPECT_EQ(static_cast<int>(seen.size()), templates.getSize() - 1);
    }
}
} // namespace

using ::testing::ElementsAre;

// Without beats a chord may change at any row, so the decoded starts must be the planted rows
// themselves in spite of the noise. Both built-in vocabularies are tried, each with a plan that
// contains the no-chord "N".
TEST(Chromagram2ChordSequenceMapper, PlantedChordsDecodeToThePlantedSequence)
{
    const std::vector<Planted> triads = {{"C:maj", 30}, {"A:min", 25}, {"F:maj", 20}, {"N", 15},
                                         {"G:maj", 30}, {"E:min", 20}, {"C#:maj", 22}};
    const std::vector<Planted> extended = {{"C:maj7", 30}, {"A:min7", 25},  {"D:min", 20}, {"G:7", 24},
                                           {"C:maj6", 20}, {"B:hdim7", 20}, {"E:7", 26},   {"N", 14}};
    for (unsigned seed = 1; seed <= 3; ++seed)
    {
        for (const DictionaryType type : {DictionaryType::majorMinor, DictionaryType::extended})
        {
            const std::vector<Planted>& plan = type == DictionaryType::majorMinor ? triads : extended;
            // Made for 0 rows because it never decodes; it only supplies the templates to plant
            // and the vocabulary size to check against.
            const Chromagram2ChordSequenceMapper vocabulary(0, type, nullptr);
            const CFrameMatrix chromagram = plantedChromagram(vocabulary.getTemplates(), plan, 0.2f, seed);
            const auto decoded = decode(chromagram, type);
            // The comparisons fail inside shared helpers, so the trace is what tells which seed
            // and vocabulary were running.
            SCOPED_TRACE(testing::Message() << "seed " << seed << ", type " << static_cast<int>(type));
            expectSameEntries(entriesOf(decoded->result), plannedEntries(plan));
            for (int i = 0; i < decoded->result.getNumOfChords(); ++i)
            {
                EXPECT_GT(decoded->result.getChord(i).getConfidence(), 0.0f);
                EXPECT_LE(decoded->result.getChord(i).getConfidence(), 1.0f);
            }
            expectAlternativesRankEveryOtherChord(decoded->result, vocabulary.getTemplates());
        }
    }
}

TEST(Chromagram2ChordSequenceMapper, PlantedChordsOnABeatGridStartOnTheirBeats)
{
    // A beat every 8 rows, its time off the row by up to a third of a row.
    const Chromagram2ChordSequenceMapper vocabulary(0, DictionaryType::extended, nullptr);
    // The offsets cycle through 0, +0.3 and -0.6 rows, so the first three beats fall at rows 0,
    // 8.3 and 15.4. The 24 beats at 8 rows each cover the 192 rows of either plan below.
    std::vector<float> beatTimes;
    for (int k = 0; k < 24; ++k)
        beatTimes.push_back(kStep * (8.0f * static_cast<float>(k) + (k % 3 == 1 ? 0.3f : -0.3f * (k % 3))));
    const auto beats = beatsAt(beatTimes);

    // Changes on beats land there; changes between beats move to a beat.
    const std::vector<Planted> onBeats = {{"C:maj", 32},  {"G:7", 24}, {"A:min", 40},
                                          {"F:maj7", 32}, {"N", 24},   {"D:min", 40}};
    const std::vector<Planted> offBeats = {{"C:maj", 35},  {"G:7", 22}, {"A:min", 40},
                                           {"F:maj7", 30}, {"N", 30},   {"D:min", 35}};
    for (unsigned seed = 1; seed <= 3; ++seed)
    {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        const auto exact = decode(plantedChromagram(vocabulary.getTemplates(), onBeats, 0.2f, seed),
                                  DictionaryType::extended, beats.get());
        const std::vector<Entry> entries = entriesOf(exact->result);
        ASSERT_EQ(entries.size(), onBeats.size());
        int start = 0;
        for (std::size_t i = 0; i < entries.size(); ++i)
        {
            EXPECT_EQ(entries[i].chord, onBeats[i].chord);
            // Exact equality, because the entry must carry the beat's own time and not that of the
            // row. G:7 starts at row 32, which is beat 4 at 32.3 rows, so 1.615 s is expected and
            // not 1.6 s.
            EXPECT_EQ(entries[i].time, i == 0 ? 0.0f : beatTimes[static_cast<std::size_t>(start / 8)]);
            start += onBeats[i].numRows;
        }

        const auto moved = decode(plantedChromagram(vocabulary.getTemplates(), offBeats, 0.2f, seed),
                                  DictionaryType::extended, beats.get());
        const std::vector<Entry> movedEntries = entriesOf(moved->result);
        const std::vector<Entry> planned = plannedEntries(offBeats);
        ASSERT_EQ(movedEntries.size(), planned.size());
        for (std::size_t i = 0; i < movedEntries.size(); ++i)
        {
            EXPECT_EQ(movedEntries[i].chord, planned[i].chord);
            // Each planned change has a beat within 2.7 rows, so 4.5 rows leaves room for the
            // nearest one. For the change at row 35 it admits the beats at 32.3 and at 39.4 rows.
            EXPECT_NEAR(movedEntries[i].time, planned[i].time, 4.5f * kStep);
            // The first entry starts with the chromagram and needs no beat. Later times must equal
            // a beat time exactly, since std::find compares without tolerance.
            if (i > 0)
            {
                EXPECT_NE(std::find(beatTimes.begin(), beatTimes.end(), movedEntries[i].time), beatTimes.end());
            }
        }
    }
}

TEST(Chromagram2ChordSequenceMapper, ChordsChangeOnlyWhereABeatFalls)
{
    // Beats at rows 4 and 9 (the first well after the start), one past the
    // last row and one before the first: the planted change at row 6 can
    // move only to row 4 or 9, and the one at row 12 cannot happen.
    const Chromagram2ChordSequenceMapper vocabulary(0, DictionaryType::majorMinor, nullptr);
    const CFrameMatrix chromagram =
        plantedChromagram(vocabulary.getTemplates(), {{"C:maj", 6}, {"G:maj", 6}, {"E:min", 2}}, 0.05f, 5);
    const auto beats = beatsAt({-1.0f, 4.1f * kStep, 8.6f * kStep, 13.6f * kStep, 40.0f * kStep});
    const auto decoded = decode(chromagram, DictionaryType::majorMinor, beats.get());
    // One chord holds between beats. Rows 4 to 8 carry two rows of C:maj and three of G:maj, and
    // rows 9 to 13 three of G:maj and two of E:min, so G:maj wins both stretches and E:min does
    // not appear. The time reported is the beat's 4.1 rows, not row 4.
    EXPECT_THAT(entriesOf(decoded->result), ElementsAre(IsEntry("C:maj", 0.0f), IsEntry("G:maj", 4.1f * kStep)));
}

// A result object with no beats must decode like a null pointer. Taken as a grid it would leave no
// place for a change, and the three planted chords would collapse into one.
TEST(Chromagram2ChordSequenceMapper, ABeatResultWithoutBeatsIsNoGrid)
{
    const Chromagram2ChordSequenceMapper vocabulary(0, DictionaryType::majorMinor, nullptr);
    const std::vector<Planted> plan = {{"C:maj", 10}, {"F:maj", 12}, {"G:maj", 9}};
    const CFrameMatrix chromagram = plantedChromagram(vocabulary.getTemplates(), plan, 0.1f, 2);
    const auto none = beatsAt({});
    expectSameEntries(entriesOf(decode(chromagram, DictionaryType::majorMinor, none.get())->result),
                      plannedEntries(plan));
}

TEST(Chromagram2ChordSequenceMapper, RowsWithoutTimeStepMarkNoBeats)
{
    const Chromagram2ChordSequenceMapper vocabulary(0, DictionaryType::majorMinor, nullptr);
    // At the usual step the beat at 0.5 s would fall on row 10, just where F:maj is planted. It is
    // the missing time step, not a missing beat, that prevents the change.
    const auto beats = beatsAt({0.0f, 0.5f, 1.0f});
    const std::vector<Planted> plan = {{"C:maj", 10}, {"F:maj", 12}};
    // All rows at one time: no beat can be placed, so nothing changes and
    // the chord with the most rows holds throughout.
    const CFrameMatrix still = plantedChromagram(vocabulary.getTemplates(), plan, 0.1f, 2, 0.0f);
    EXPECT_THAT(entriesOf(decode(still, DictionaryType::majorMinor, beats.get())->result),
                ElementsAre(IsEntry("F:maj", 0.0f)));
    // A single row has no step either.
    const CFrameMatrix single = plantedChromagram(vocabulary.getTemplates(), {{"F:maj", 1}}, 0.0f, 2);
    EXPECT_THAT(entriesOf(decode(single, DictionaryType::majorMinor, beats.get())->result),
                ElementsAre(IsEntry("F:maj", 0.0f)));
}

// Covers both ends of empty input: rows that are all zero still make one entry, with full
// confidence in "N", while a chromagram without rows makes none, with or without beats.
TEST(Chromagram2ChordSequenceMapper, SilenceIsOneNoChordAndNoRowsAreNoEntries)
{
    CFrameMatrix silent;
    silent.resize(41, 1, 24);
    const float zeros[24] = {};
    for (int t = 0; t < 40; ++t)
        silent.appendRow(zeros, kStep * static_cast<float>(t));
    for (const DictionaryType type : {DictionaryType::majorMinor, DictionaryType::extended})
    {
        const auto decoded = decode(silent, type);
        ASSERT_EQ(decoded->result.getNumOfChords(), 1);
        EXPECT_EQ(decoded->result.getChord(0).getChord().getName(), "N");
        EXPECT_EQ(decoded->result.getChord(0).getTime(), 0.0f);
        EXPECT_EQ(decoded->result.getChord(0).getConfidence(), 1.0f);
    }

    CFrameMatrix empty;
    // Sized but never appended to, so it holds no rows.
    empty.resize(1, 1, 24);
    const auto beats = beatsAt({0.5f});
    EXPECT_EQ(decode(empty, DictionaryType::extended)->result.getNumOfChords(), 0);
    EXPECT_EQ(decode(empty, DictionaryType::extended, beats.get())->result.getNumOfChords(), 0);
}

TEST(Chromagram2ChordSequenceMapper, MergingJoinsChordsThatShareTheirTriad)
{
    const Chromagram2ChordSequenceMapper vocabulary(0, DictionaryType::extended, nullptr);
    const std::vector<Planted> plan = {{"C:maj", 10}, {"C:maj7", 20}, {"G:maj", 10}};
    const CFrameMatrix chromagram = plantedChromagram(vocabulary.getTemplates(), plan, 0.05f, 4);
    // Shows first that the decoder tells the three chords apart, so the joining below can only
    // come from the merge flag.
    expectSameEntries(entriesOf(decode(chromagram, DictionaryType::extended)->result), plannedEntries(plan));
    // The joined entry takes its start from the first part and its name from the longest: C:maj7
    // with 20 rows outweighs C:maj with 10, yet the entry begins at 0. G:maj follows at row 30, or
    // 1.5 s.
    EXPECT_THAT(entriesOf(decode(chromagram, DictionaryType::extended, nullptr, true)->result),
                ElementsAre(IsEntry("C:maj7", 0.0f), IsEntry("G:maj", 30.0f * kStep)));
}

// A merged segment keeps the state of its longest part even where another
// chord scores better over its rows: the best then stands in the ranking at
// the place of the entry's own chord, with the entry's own score.
TEST(Chromagram2ChordSequenceMapper, TheBestScoredChordTakesTheEntrysPlaceInItsAlternatives)
{
    const Chromagram2ChordSequenceMapper vocabulary(0, DictionaryType::extended, nullptr);
    // C:maj7 is the longest part with 18 of 42 rows and names the merged entry, while C:maj is the
    // chord expected to score best over all of them. With no noise the rows are the templates
    // themselves and the seed has no effect.
    const std::vector<Planted> plan = {{"C:maj7", 18}, {"C:maj", 12}, {"C:maj6", 12}};
    const CFrameMatrix chromagram = plantedChromagram(vocabulary.getTemplates(), plan, 0.0f, 1);
    const auto decoded = decode(chromagram, DictionaryType::extended, nullptr, true);
    ASSERT_EQ(decoded->result.getNumOfChords(), 1);
    const ChordEntry entry = decoded->result.getChord(0);
    EXPECT_EQ(entry.getChord().getName(), "C:maj7");
    const std::vector<ChordEntry> alternatives = decoded->result.getAlternatives(0);
    ASSERT_FALSE(alternatives.empty());
    EXPECT_GE(alternatives[0].getConfidence(), entry.getConfidence());
    // Looked up by name because its position depends on how the other chords rank. It must hold
    // the entry's score exactly, not a score of its own.
    const auto best = std::find_if(alternatives.begin(), alternatives.end(),
                                   [](const ChordEntry& e) { return e.getChord().getName() == "C:maj"; });
    ASSERT_NE(best, alternatives.end());
    EXPECT_EQ(best->getConfidence(), entry.getConfidence());
    expectAlternativesRankEveryOtherChord(decoded->result, vocabulary.getTemplates());
}

TEST(Chromagram2ChordSequenceMapper, ResultsAppendAndRefuseAForeignResult)
{
    const Chromagram2ChordSequenceMapper vocabulary(0, DictionaryType::majorMinor, nullptr);
    const CFrameMatrix chromagram =
        plantedChromagram(vocabulary.getTemplates(), {{"C:maj", 10}, {"F:maj", 12}}, 0.1f, 2);
    const auto decoded = decode(chromagram, DictionaryType::majorMinor);
    // decode() has already collected the result once, so this call must add the same two entries
    // after the first two, with their times starting from 0 again.
    ASSERT_TRUE(decoded->mapper->getResult(&decoded->result, false));
    EXPECT_THAT(entriesOf(decoded->result), ElementsAre(IsEntry("C:maj", 0.0f), IsEntry("F:maj", 10.0f * kStep),
                                                        IsEntry("C:maj", 0.0f), IsEntry("F:maj", 10.0f * kStep)));
    // Index 3 is the last appended entry, so alternatives must be appended along with the chords.
    // The vocabulary has 25 chords, which leaves 24 besides the entry's own.
    EXPECT_EQ(decoded->result.getAlternatives(3).size(), 24u);

    // Implements the interface without being a PelmoResult; getResult must answer false for it, as
    // for a null pointer, instead of throwing.
    class ForeignResult : public PelmoResultIf
    {
    public:
        int getNumOfChords() const override { return 0; }
        ChordEntry getChord(int) const override { return {}; }
        std::vector<ChordEntry> getAlternatives(int) const override { return {}; }
    } foreign;
    EXPECT_FALSE(decoded->mapper->getResult(&foreign, false));
    EXPECT_FALSE(decoded->mapper->getResult(nullptr, false));
}

TEST(Chromagram2ChordSequenceMapper, DictionaryChordsAreTheStates)
{
    PelmoDictionary dictionary;
    // Roots count semitones from C, so 7 is G and 2 is D, and -1 stands for no chord. The plan
    // below names these three as G:maj, D:7 and N.
    dictionary.addChord(PelmoGlobals::Chord(7, 1), 1.0f);
    dictionary.addChord(PelmoGlobals::Chord(2, 7), 1.0f);
    dictionary.addChord(PelmoGlobals::Chord(-1, 0), 1.0f);
    const Chromagram2ChordSequenceMapper mapper(0, DictionaryType::user, &dictionary);
    ASSERT_EQ(mapper.getTemplates().getSize(), 3);
    // The no-chord was added third, and its state index follows that order.
    EXPECT_EQ(mapper.getTemplates().noChordIndex, 2);

    const CFrameMatrix chromagram =
        plantedChromagram(mapper.getTemplates(), {{"D:7", 12}, {"G:maj", 14}, {"N", 10}}, 0.1f, 6);
    // The dictionary is passed again because decode() builds a mapper of its own, whose states
    // must match the templates planted here.
    EXPECT_THAT(entriesOf(decode(chromagram, DictionaryType::user, nullptr, false, &dictionary)->result),
                ElementsAre(IsEntry("D:7", 0.0f), IsEntry("G:maj", 12.0f * kStep), IsEntry("N", 26.0f * kStep)));
}

TEST(Chromagram2ChordSequenceMapper, RefusesUnknownVocabulariesAndOffsets)
{
    EXPECT_THROW(Chromagram2ChordSequenceMapper(10, static_cast<DictionaryType>(3), nullptr), std::invalid_argument);
    // The user vocabulary takes its states from the dictionary, so a null one must be refused at
    // construction.
    EXPECT_THROW(Chromagram2ChordSequenceMapper(10, DictionaryType::user, nullptr), std::invalid_argument);
    Chromagram2ChordSequenceMapper mapper(1, DictionaryType::majorMinor, nullptr);
    CFrameMatrix chromagram;
    // No rows are appended, so decode has to refuse on the offsets alone.
    chromagram.resize(2, 1, 24);
    // Each offset needs 12 columns out of 24, which makes 12 the largest that fits. A treble
    // offset of 13 would reach column 24, one past the end, and a bass offset of -1 would begin
    // before the first column.
    for (auto [treble, bass] : {std::pair{13, 0}, std::pair{0, -1}})
        EXPECT_THROW(mapper.decode(chromagram, nullptr, {treble, bass, 0.42f, PelmoGlobals::Key(), 0.0f, false, 0.8f}),
                     std::invalid_argument);
}

} // namespace chromagram2ChordSequenceMapperTest
