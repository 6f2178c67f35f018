/*
 * Pins down the arithmetic of chord decoding: how well a row of 24 pitch values fits a chord, how
 * likely a chord is to stay or change from one row to the next, and which neighbouring segments
 * are joined. A template set is built first, and a state is an index into it, so emissions, names
 * and segments all rely on the order of its chords. The calls that fill a whole row are held to
 * the single-value calls, which lets the numbers worked out by hand for single values cover both.
 * Segments are written with chord names and translated to states and back around the merge. The
 * tests share helpers but no data, and the random ones use fixed seeds.
 */
#include "chords/base/DictionaryType.h"
#include "chords/decoder/ChordEmission.h"
#include "chords/decoder/ChordTransition.h"
#include "chords/decoder/SegmentMerging.h"
#include "chords/handles/PelmoDictionary.h"
#include "chords/handles/PelmoGlobalsChord.h"
#include "chords/vocabulary/ChordVocabulary.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace chordModelsTest
{
namespace
{
// Builds the set afresh on each call, so a test can keep its own copy. The extended type passes 3
// where major-minor passes 0, and that is the one difference between the two sets.
ChordTemplateSet vocabulary(DictionaryType dictionaryType)
{
    ChordTemplateSet templates;
    buildBuiltInTemplates(templates, dictionaryType == DictionaryType::majorMinor ? 0 : 3, 0);
    return templates;
}

// Goes through the public chord class, because the set holds the engine's internal chords while
// the tests compare spelled names such as "A#:maj".
std::string nameOf(const ChordTemplateSet& templates, int state)
{
    return PelmoGlobals::Chord(*templates.chords[static_cast<std::size_t>(state)]).getName();
}

// Searches by name so that tests need not hard-code the order of the states. An unknown name marks
// the test as failed but does not stop it; the 0 returned keeps later indexing in range as long as
// the set is not empty.
int stateOf(const ChordTemplateSet& templates, const std::string& name)
{
    for (int s = 0; s < templates.getSize(); ++s)
        if (nameOf(templates, s) == name)
            return s;
    ADD_FAILURE() << "no state " << name;
    return 0;
}

using Row = std::array<float, 24>;

// Treble at 0..11, bass at 12..23, as the engine lays out its rows.
Row rowOf(const std::vector<int>& treble, const std::vector<int>& bass)
{
    // The braces zero the row. Pitches not listed must be silent, since each value counts towards
    // the lengths by which the fit is divided.
    Row row{};
    for (int p : treble)
        row[static_cast<std::size_t>(p)] = 1.0f;
    for (int p : bass)
        row[static_cast<std::size_t>(12 + p)] = 1.0f;
    return row;
}

// The row index is fixed at 0 here; only the 24 values and the state vary between calls.
float emission(Chromagram2ChordSequenceMapper::Obs2Emission& model, int state, Row& row)
{
    return model.getEmission(state, 0, FloatArray(row.data(), 24));
}

// Entry s of the result belongs to state s, the order in which whole-row results are compared.
std::vector<float> allEmissions(Chromagram2ChordSequenceMapper::Obs2Emission& model, int numStates, Row& row)
{
    std::vector<float> e;
    for (int s = 0; s < numStates; ++s)
        e.push_back(emission(model, s, row));
    return e;
}

// The expected values below rest on these settings: the treble fit counts 0.42, the bass fit the
// remaining 0.58, and the no-chord's score is multiplied by 0.8. Changing one of them invalidates
// the worked numbers. The key has no effect when keyWeight is 0.
Chromagram2ChordSequenceMapper::Obs2Emission model(const ChordTemplateSet& templates, const PelmoGlobals::Key& key,
                                                   float keyWeight)
{
    return {templates, 0, 12, 0.42f, key, keyWeight, 0.8f};
}
} // namespace

TEST(ChordEmission, TrebleAndBassAgainstTheTemplates)
{
    const ChordTemplateSet templates = vocabulary(DictionaryType::majorMinor);
    auto e = model(templates, PelmoGlobals::Key(), 0.0f);
    Row row = rowOf({0, 4, 7}, {0});
    // The treble is exactly the C major triad, so its fit is 1 and gives 0.42. The single bass
    // note gives 1/3, so 0.58 / 3 = 0.1933 is added, 0.6133 in all.
    EXPECT_NEAR(emission(e, stateOf(templates, "C:maj"), row), 0.42f + 0.58f / 3.0f, 1e-5f);
    // A minor shares C and E with the row, two notes of three, so the treble gives 0.42 * 2/3 =
    // 0.28. C is not its root, and the bass gives half of what it gives C major: 0.58 / 6 =
    // 0.0967.
    EXPECT_NEAR(emission(e, stateOf(templates, "A:min"), row), 0.28f + 0.58f / 6.0f, 1e-5f);
    // The no-chord spreads its template evenly over all twelve pitches: the treble fit is 1/2 and
    // the bass fit 1/6, so (0.21 + 0.0967) * 0.8 = 0.2453.
    EXPECT_NEAR(emission(e, templates.noChordIndex, row), (1.26f + 0.58f) / 6.0f * 0.8f, 1e-5f);
    EXPECT_NEAR(emission(e, stateOf(templates, "C:maj"), row), 0.6133f, 1e-4f);
    EXPECT_NEAR(emission(e, stateOf(templates, "A:min"), row), 0.3767f, 1e-4f);
    EXPECT_NEAR(emission(e, templates.noChordIndex, row), 0.2453f, 1e-4f);

    // Both parts are divided by the treble's length only: scaling the treble
    // changes the bass term, scaling the whole row changes nothing.
    Row loud = row;
    for (float& x : loud)
        x *= 7.0f;
    EXPECT_NEAR(emission(e, stateOf(templates, "C:maj"), loud), 0.6133f, 1e-4f);
}

// An imported chromagram may hold any finite values. Scaling a row leaves
// its emissions as they are, also where the squares of its values no longer
// fit a float (from about 1e19 on) and up to the largest float.
TEST(ChordEmission, HugeRowsScoreLikeTheirShape)
{
    const ChordTemplateSet templates = vocabulary(DictionaryType::extended);
    auto e = model(templates, PelmoGlobals::Key(), 0.0f);
    Row row = rowOf({0, 4, 7, 10}, {0});
    // These two weaker notes give the row unequal values, so that its shape, and not just the set
    // of sounding notes, has to survive the scaling.
    row[2] = 0.25f;
    row[12 + 7] = 0.5f;
    const std::vector<float> expected = allEmissions(e, templates.getSize(), row);
    // The largest value in the row is 1, so even 3e38 keeps the scaled row finite, just below the
    // largest float of about 3.4e38.
    for (float scale : {1e6f, 1e10f, 1e19f, 1e20f, 1e30f, 3e37f, 3e38f})
    {
        Row scaled = row;
        for (float& x : scaled)
            x *= scale;
        const std::vector<float> values = allEmissions(e, templates.getSize(), scaled);
        for (int s = 0; s < templates.getSize(); ++s)
            EXPECT_NEAR(values[static_cast<std::size_t>(s)], expected[static_cast<std::size_t>(s)], 1e-6f)
                << nameOf(templates, s) << " at scale " << scale;
    }
}

// A quiet treble over a loud bass: the bass fit divided by the treble's
// length grew without bound (a confidence of 96.9 from values within [0, 1]).
// A row whose bass part is more than sqrt(2) times as long as its treble part
// is divided by the bass part's length over sqrt(2) instead: every state of
// the row scales alike, and stays within [0, 1].
TEST(ChordEmission, AQuietTrebleOverALoudBassScalesEveryStateAlike)
{
    for (const DictionaryType dictionaryType : {DictionaryType::majorMinor, DictionaryType::extended})
    {
        const ChordTemplateSet templates = vocabulary(dictionaryType);
        for (const float keyWeight : {0.0f, 0.5f})
        {
            auto e = model(templates, PelmoGlobals::Key(0, 0), keyWeight);
            // The key prior of each state, from a row where every state fits.
            auto withoutKey = model(templates, PelmoGlobals::Key(), 0.0f);
            // With all pitches sounding, the emissions without a key are above zero, so the
            // division that yields the prior further down is defined.
            Row everything;
            everything.fill(1.0f);
            const std::vector<float> keyed = allEmissions(e, templates.getSize(), everything);
            const std::vector<float> plain = allEmissions(withoutKey, templates.getSize(), everything);
            for (const float quiet : {0.5f, 0.3f, 1e-3f, 1e-12f})
            {
                SCOPED_TRACE(std::to_string(static_cast<int>(dictionaryType)) + " " + std::to_string(keyWeight) + " " +
                             std::to_string(quiet));
                // C:maj quietly in the treble, a loud C and G in the bass.
                Row row = rowOf({}, {0, 7});
                // The three treble notes give a sum of squares of 3 * quiet^2, while the bass
                // gives 1 + 1 + 0.0625 = 2.0625 whatever quiet is.
                row[0] = row[4] = row[7] = quiet;
                row[12 + 4] = 0.25f;
                double trebleSquares = 0.0;
                double bassSquares = 0.0;
                for (int p = 0; p < 12; ++p)
                {
                    trebleSquares += double(row[p]) * row[p];
                    bassSquares += double(row[12 + p]) * row[12 + p];
                }
                // Makes sure the row really is a case of loud bass. For the loudest treble, 0.5,
                // it compares 1.03125 with 0.75, so all four values of quiet qualify.
                ASSERT_GT(0.5 * bassSquares, trebleSquares);
                // The factor by which the loud-bass rule lowers the scores: for quiet = 0.5 it is
                // sqrt(0.75 / 1.03125), about 0.853, and it shrinks along with the treble.
                const double ratio = std::sqrt(trebleSquares / (0.5 * bassSquares));
                const std::vector<float> values = allEmissions(e, templates.getSize(), row);
                for (int s = 0; s < templates.getSize(); ++s)
                {
                    const Pelmo::Chord& chord = *templates.chords[static_cast<std::size_t>(s)];
                    double treble = 0.0;
                    double bass = 0.0;
                    for (int p = 0; p < 12; ++p)
                    {
                        treble += double(row[p]) * chord.getTrebleTemplate()[p];
                        bass += double(row[12 + p]) * chord.getBassTemplate()[p];
                    }
                    // The score as the plain rule gives it, divided by the treble's length.
                    // Multiplying by ratio below cancels that length and leaves the bass length
                    // over sqrt(2) as the divisor.
                    double specified = (0.42 * treble + 0.58 * bass) / std::sqrt(trebleSquares);
                    specified *= chord.getWeight() * (s == templates.noChordIndex ? 0.8 : 1.0);
                    // Dividing the two runs leaves the key's factor alone, since template, weight
                    // and row are the same in both. With keyWeight 0 it is 1 for each state.
                    const double prior = keyed[static_cast<std::size_t>(s)] / plain[static_cast<std::size_t>(s)];
                    const float value = values[static_cast<std::size_t>(s)];
                    // The tolerance is relative because a very quiet treble can leave expected
                    // scores so small that a fixed tolerance would accept nearly anything. The
                    // added 1e-30 keeps it above zero when the expected score is zero.
                    EXPECT_NEAR(value, specified * prior * ratio, 1e-5 * specified * prior * ratio + 1e-30)
                        << nameOf(templates, s);
                    EXPECT_GE(value, 0.0f) << nameOf(templates, s);
                    EXPECT_LE(value, 1.0f) << nameOf(templates, s);
                }
            }
        }
    }
}

// Any row of values within [0, 1], as the network gives, and rows far beyond
// it: every emission of every state lies within [0, 1].
TEST(ChordEmission, EmissionsStayWithinZeroAndOne)
{
    std::mt19937 random(31);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    // The largest exponent keeps values at or below 2^120, which a float holds although its square
    // does not fit. The lower end, less the 20 taken off the treble, is 2^-80, still well inside
    // the normal float range.
    std::uniform_int_distribution<int> exponent(-60, 120);
    PelmoDictionary dictionary;
    ASSERT_EQ(dictionary.addChord(PelmoGlobals::Chord(0, 1), 1.0f), 0);
    ASSERT_EQ(dictionary.addChord(PelmoGlobals::Chord(9, 6), 0.7f), 0);
    ASSERT_EQ(dictionary.addChord(PelmoGlobals::Chord(-1, 0), 1.0f), 0);
    // A set from a client's dictionary, with a weight below 1 and a no-chord among its entries, so
    // the bounds are checked beyond the built-in sets too.
    ChordTemplateSet weighted;
    addDictionaryTemplates(weighted, dictionary, 1);
    const ChordTemplateSet* sets[] = {nullptr, nullptr, &weighted};
    const ChordTemplateSet majorMinor = vocabulary(DictionaryType::majorMinor);
    const ChordTemplateSet extended = vocabulary(DictionaryType::extended);
    sets[0] = &majorMinor;
    sets[1] = &extended;
    for (const ChordTemplateSet* templates : sets)
    {
        auto e = model(*templates, PelmoGlobals::Key(9, 1), 0.3f);
        for (int trial = 0; trial < 400; ++trial)
        {
            Row row{};
            // Half the rows within [0, 1]; the others spread over the float
            // range, with a treble often far quieter than the bass.
            const bool wide = trial % 2 == 1;
            for (int p = 0; p < 24; ++p)
                row[static_cast<std::size_t>(p)] =
                    wide ? unit(random) * std::ldexp(1.0f, exponent(random) - (p < 12 ? 20 : 0)) : unit(random);
            // Multiples of three are both even and odd, so the quietened treble meets rows within
            // [0, 1] as well as the wide ones.
            if (trial % 3 == 0)
                for (int p = 0; p < 12; ++p)
                    row[static_cast<std::size_t>(p)] *= 1e-4f;
            for (int s = 0; s < templates->getSize(); ++s)
            {
                const float value = emission(e, s, row);
                // A NaN fails these checks too, since it compares false with everything. The first
                // bad value ends the test, which keeps the output short.
                ASSERT_GE(value, 0.0f) << trial << " " << s;
                ASSERT_LE(value, 1.0f) << trial << " " << s;
            }
        }
    }
}

// The decoder asks for a row's emissions at once; they must be the single
// ones, for plain, silent, bass-only and huge rows, with and without key.
TEST(ChordEmission, RowEmissionsAreTheSingleEmissions)
{
    const ChordTemplateSet templates = vocabulary(DictionaryType::extended);
    const int numStates = templates.getSize();
    std::mt19937 rng(8);
    std::uniform_real_distribution<float> value(0.0f, 1.0f);
    for (const float keyWeight : {0.0f, 0.3f})
    {
        auto emissions = model(templates, PelmoGlobals::Key(2, 1), keyWeight);
        for (int trial = 0; trial < 40; ++trial)
        {
            Row row{};
            for (float& x : row)
                x = value(rng);
            // The remainder of trial by 4 picks the kind of row: 0 leaves it plain, 1 silences the
            // treble, 2 silences everything, and 3 makes it so large that its squares overflow a
            // float.
            if (trial % 4 == 1)
                std::fill_n(row.begin(), 12, 0.0f);
            if (trial % 4 == 2)
                row.fill(0.0f);
            if (trial % 4 == 3)
                for (float& x : row)
                    x *= 1e30f;
            // Emissions are not negative, so a state the call fails to write still holds -1 and
            // shows up in the comparison.
            std::vector<float> all(static_cast<std::size_t>(numStates), -1.0f);
            emissions.getEmissions(trial, FloatArray(row.data(), 24), numStates, all.data());
            // Compared without tolerance: both ways must round alike, down to the last bit. The
            // whole-row call gets trial as its row index and the single calls get 0, so the index
            // must not affect the scores either.
            EXPECT_EQ(all, allEmissions(emissions, numStates, row)) << "trial " << trial;
        }
    }
}

TEST(ChordEmission, SilenceIsTheNoChord)
{
    const ChordTemplateSet templates = vocabulary(DictionaryType::extended);
    auto e = model(templates, PelmoGlobals::Key(0, 0), 0.5f);
    // All zero, and bass without treble (which would divide by zero).
    for (Row row : {rowOf({}, {}), rowOf({}, {0, 7})})
    {
        const std::vector<float> values = allEmissions(e, templates.getSize(), row);
        for (int s = 0; s < templates.getSize(); ++s)
            EXPECT_EQ(values[static_cast<std::size_t>(s)], s == templates.noChordIndex ? 1.0f : 0.0f) << s;
    }
}

TEST(ChordEmission, TemplateWeightScalesTheEmission)
{
    PelmoDictionary dictionary;
    dictionary.addChord(PelmoGlobals::Chord(0, 1), 0.25f);
    dictionary.addChord(PelmoGlobals::Chord(-1, 0), 0.5f);
    ChordTemplateSet templates;
    addDictionaryTemplates(templates, dictionary, 0);
    auto e = model(templates, PelmoGlobals::Key(), 0.0f);
    Row row = rowOf({0, 4, 7}, {0});
    // States follow the order in which the chords were added: 0 is C major, 1 the no-chord. Their
    // weights multiply the scores known from the first test, giving about 0.153 and 0.123; the
    // no-chord's own 0.8 is already part of 0.2453.
    EXPECT_NEAR(emission(e, 0, row), 0.25f * 0.6133f, 1e-4f);
    EXPECT_NEAR(emission(e, 1, row), 0.5f * 0.2453f, 1e-4f);
}

// The prior keeps the key's diatonic triads and seventh chords and halves
// everything else (weight 0.5), the no-chord included. Chords compare by
// pitch, so the flat-side keys keep their chords although the templates are
// spelled with sharps.
TEST(ChordEmission, KeyPriorKeepsTheDiatonicChords)
{
    const ChordTemplateSet templates = vocabulary(DictionaryType::extended);
    std::mt19937 rng(3);
    // The lower bound keeps all 24 values above zero. A score of 0 would be the same halved or
    // kept and would prove nothing.
    std::uniform_real_distribution<float> value(0.05f, 1.0f);
    Row row;
    for (float& x : row)
        x = value(rng);
    auto plain = model(templates, PelmoGlobals::Key(), 0.0f);
    const std::vector<float> reference = allEmissions(plain, templates.getSize(), row);

    // A key and the names of the states that must keep their full score; names missing from the
    // set are expected at half.
    struct Case
    {
        PelmoGlobals::Key key;
        std::set<std::string> kept;
    };
    // Names must be spelled as the templates spell them, hence A#:maj in F major where a score
    // would write B flat. The lists for C major and A minor hold the same fourteen chords, so A
    // minor keeps G:7 and not E:7.
    const std::vector<Case> cases = {
        {PelmoGlobals::Key(0, 0),
         {"C:maj", "D:min", "E:min", "F:maj", "G:maj", "A:min", "B:dim", "C:maj7", "D:min7", "E:min7", "F:maj7", "G:7",
          "A:min7", "B:hdim7"}},
        {PelmoGlobals::Key(5, 0),
         {"F:maj", "G:min", "A:min", "A#:maj", "C:maj", "D:min", "E:dim", "F:maj7", "G:min7", "A:min7", "A#:maj7",
          "C:7", "D:min7", "E:hdim7"}},
        {PelmoGlobals::Key(9, 1),
         {"A:min", "B:dim", "C:maj", "D:min", "E:min", "F:maj", "G:maj", "A:min7", "B:hdim7", "C:maj7", "D:min7",
          "E:min7", "F:maj7", "G:7"}},
    };
    for (const Case& c : cases)
    {
        auto prior = model(templates, c.key, 0.5f);
        const std::vector<float> e = allEmissions(prior, templates.getSize(), row);
        for (int s = 0; s < templates.getSize(); ++s)
        {
            const std::string name = nameOf(templates, s);
            const float factor = c.kept.count(name) != 0 ? 1.0f : 0.5f;
            EXPECT_FLOAT_EQ(e[static_cast<std::size_t>(s)], factor * reference[static_cast<std::size_t>(s)])
                << "key " << c.key.getRoot() << " chord " << name;
        }
    }
}

// Every one of the 24 keys keeps its seven triads and seven seventh chords,
// however its scale spells them (double sharps included); a key a semitone
// higher keeps the same chords a semitone higher, and a minor key keeps the
// chords of its relative major.
TEST(ChordEmission, KeyPriorOfEveryKeyIsTheTransposedOneOfC)
{
    const ChordTemplateSet templates = vocabulary(DictionaryType::extended);
    Row row;
    // A flat row favours no pitch, and its scores are above zero, so a halved state cannot equal
    // its reference.
    row.fill(0.5f);
    auto plain = model(templates, PelmoGlobals::Key(), 0.0f);
    const std::vector<float> reference = allEmissions(plain, templates.getSize(), row);

    // The states a key keeps, each as (type, root) in vocabulary order.
    auto keptStates = [&](int root, int type) {
        auto prior = model(templates, PelmoGlobals::Key(root, type), 0.5f);
        const std::vector<float> e = allEmissions(prior, templates.getSize(), row);
        std::set<int> kept;
        // A kept state has factor 1 and reproduces its reference exactly, so plain equality tells
        // it from a halved one.
        for (int s = 0; s < templates.getSize(); ++s)
            if (e[static_cast<std::size_t>(s)] == reference[static_cast<std::size_t>(s)])
                kept.insert(s);
        return kept;
    };
    // Relies on the states lying in blocks of twelve roots per chord type. The block stays and the
    // root wraps within it: state 11 moved by 2 becomes 0 + 13 % 12 = 1, not 13. The no-chord has
    // no root to move and must not be in the set.
    auto transposed = [&](const std::set<int>& states, int semitones) {
        std::set<int> moved;
        for (int s : states)
            moved.insert(s / 12 * 12 + (s % 12 + semitones) % 12);
        return moved;
    };

    const std::set<int> cMajor = keptStates(0, 0);
    // Seven triads and seven seventh chords. Checking the size here stops an empty or complete set
    // from making the comparisons below pass trivially.
    ASSERT_EQ(cMajor.size(), 14u);
    EXPECT_EQ(cMajor.count(templates.noChordIndex), 0u);
    for (int root = 0; root < 12; ++root)
    {
        EXPECT_EQ(keptStates(root, 0), transposed(cMajor, root)) << "major key " << root;
        // The relative minor lies nine semitones above its major key: root 0 pairs C major with A
        // minor (9), root 5 pairs F major with D minor (14 % 12 = 2).
        EXPECT_EQ(keptStates((root + 9) % 12, 1), transposed(cMajor, root)) << "minor key " << (root + 9) % 12;
    }
}

TEST(ChordEmission, NoPriorForASmallWeightOrAKeyWithoutTonic)
{
    const ChordTemplateSet templates = vocabulary(DictionaryType::majorMinor);
    Row row = rowOf({0, 3, 7, 10}, {0, 5});
    auto plain = model(templates, PelmoGlobals::Key(), 0.0f);
    const std::vector<float> reference = allEmissions(plain, templates.getSize(), row);

    // The result must equal the reference exactly, so a weight this small has to switch the prior
    // off; multiplying by 0.9999 would already change the scores.
    auto small = model(templates, PelmoGlobals::Key(0, 0), 1e-4f);
    EXPECT_EQ(allEmissions(small, templates.getSize(), row), reference);
    // Declared outside the block below, which has a scope of its own, so that the scores can still
    // be compared afterwards.
    std::vector<float> noTonic;
    // A root of -1 names no scale. The model has to accept it and leave the scores alone even at a
    // weight of 0.9.
    ASSERT_NO_THROW({
        auto e = model(templates, PelmoGlobals::Key(-1, 1), 0.9f);
        noTonic = allEmissions(e, templates.getSize(), row);
    });
    EXPECT_EQ(noTonic, reference);
}

TEST(ChordTransition, StayingIsFavouredAndRowsSumToOne)
{
    // The expected weights follow from one rule: a change weighs 1 and staying weighs 2.4, or 1.05
    // when changes are favoured, divided by their sum over all target states. For 25 states that
    // is 24 + 2.4 = 26.4, for 133 it is 132 + 2.4 = 134.4, and with changes favoured 24 + 1.05 =
    // 25.05.
    struct Case
    {
        int numStates;
        bool favourChanges;
        float move;
        float stay;
    };
    const std::vector<Case> cases = {
        {25, false, 1.0f / 26.4f, 2.4f / 26.4f},
        {133, false, 0.0074405f, 0.017857f},
        {25, true, 1.0f / 25.05f, 1.05f / 25.05f},
    };
    for (const Case& c : cases)
    {
        // Without a list of beats, chords may change at any row, so the row number passed below
        // must make no difference.
        Chromagram2ChordSequenceMapper::StateTransition transition(c.numStates, nullptr, c.favourChanges);
        for (int from = 0; from < c.numStates; ++from)
        {
            double sum = 0.0;
            for (int to = 0; to < c.numStates; ++to)
            {
                // Varies the row between 1 and 3. Row 0 is left out here and in the tests below,
                // as it has no row before it to come from.
                const float p = transition.getTransition(from, to, 1 + to % 3);
                EXPECT_NEAR(p, from == to ? c.stay : c.move, 2e-7f);
                sum += p;
            }
            EXPECT_NEAR(sum, 1.0, 1e-5);
        }
    }
}

TEST(ChordTransition, ChordsChangeOnlyOnBeatRows)
{
    // A negative entry marks a row without a beat. Any other value marks one, 0 included, so
    // testing for non-zero would miss the beat at row 2.
    const std::vector<std::int32_t> rowBeats = {-1, -1, 0, -1, 2, -1};
    Chromagram2ChordSequenceMapper::StateTransition transition(3, rowBeats.data(), false);
    for (int row = 1; row < 6; ++row)
    {
        const bool beat = rowBeats[static_cast<std::size_t>(row)] >= 0;
        // On a beat the three states share 1 + 1 + 2.4 = 4.4. Off the beat a change gets 0 and
        // staying gets 1, so the weights out of a state still sum to 1 and the chord is carried on
        // unchanged.
        EXPECT_FLOAT_EQ(transition.getTransition(0, 1, row), beat ? 1.0f / 4.4f : 0.0f) << row;
        EXPECT_FLOAT_EQ(transition.getTransition(2, 2, row), beat ? 2.4f / 4.4f : 1.0f) << row;
    }
}

TEST(ChordTransition, WholeRowsEqualSingleWeights)
{
    const std::vector<std::int32_t> rowBeats = {-1, -1, 0, -1, 2, -1};
    // The cast gives both list entries the same type; a bare nullptr beside a pointer would leave
    // the type of the list undeducible.
    for (const std::int32_t* beats : {static_cast<const std::int32_t*>(nullptr), rowBeats.data()})
    {
        Chromagram2ChordSequenceMapper::StateTransition transition(3, beats, false);
        for (int row = 1; row < 6; ++row)
        {
            for (int from = 0; from < 3; ++from)
            {
                // No weight is negative, so an entry that getTransitions leaves unwritten cannot
                // pass for a result.
                float weights[3] = {-1.0f, -1.0f, -1.0f};
                transition.getTransitions(from, row, 3, weights);
                for (int to = 0; to < 3; ++to)
                    EXPECT_EQ(weights[to], transition.getTransition(from, to, row)) << row << from << to;
            }
        }
    }
}

TEST(ChordTransition, UniformWeightsAreTheSingleWeights)
{
    const std::vector<std::int32_t> rowBeats = {-1, -1, 0, -1, 2, -1};
    for (const std::int32_t* beats : {static_cast<const std::int32_t*>(nullptr), rowBeats.data()})
    {
        for (const bool favourChanges : {false, true})
        {
            Chromagram2ChordSequenceMapper::StateTransition transition(4, beats, favourChanges);
            for (int row = 1; row < 6; ++row)
            {
                float stay = -1.0f;
                float move = -1.0f;
                // Two numbers stand for the whole table of a row, which works because a weight
                // depends on whether the state changes and not on which states are involved. For 4
                // states without beats they are 2.4 / 5.4 for staying and 1 / 5.4 for moving.
                ASSERT_TRUE(transition.getUniformTransitions(row, stay, move));
                for (int from = 0; from < 4; ++from)
                    for (int to = 0; to < 4; ++to)
                        EXPECT_EQ(from == to ? stay : move, transition.getTransition(from, to, row))
                            << row << from << to;
            }
        }
    }
}

namespace
{
// A segment with its chord spelled out, so the cases below read without knowing state numbers. It
// covers numRows rows from start on, and the next one begins at start + numRows.
struct NamedSegment
{
    std::string chord;
    int start;
    int numRows;
};

// Names become states on the way in and states become names on the way out, both through the same
// template set, so the set must contain the chords named. Note the order of Segment's fields:
// start, length, then state.
std::vector<NamedSegment> merged(const ChordTemplateSet& templates, const std::vector<NamedSegment>& named)
{
    std::vector<Segment> segments;
    for (const NamedSegment& s : named)
        segments.push_back({s.start, s.numRows, stateOf(templates, s.chord)});
    std::vector<NamedSegment> out;
    for (const Segment& s : mergeSharedTriads(segments, templates))
        out.push_back({nameOf(templates, s.state), s.start, s.numRows});
    return out;
}

// Compares the three fields by hand, as NamedSegment defines no equality. With the empty
// description gmock words its failure message from the matcher's name and parameters.
MATCHER_P3(IsNamed, chord, start, numRows, "")
{
    return arg.chord == chord && arg.start == start && arg.numRows == numRows;
}
} // namespace

using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(SegmentMerging, JoinsNeighboursThatShareTheirTriad)
{
    const ChordTemplateSet t = vocabulary(DictionaryType::extended);
    // The joined segment starts where the first began and covers 10 + 20 = 30 rows. It takes the
    // name of its longest part, here C:maj7. G:maj has another root and keeps its place.
    EXPECT_THAT(merged(t, {{"C:maj", 0, 10}, {"C:maj7", 10, 20}, {"G:maj", 30, 10}}),
                ElementsAre(IsNamed("C:maj7", 0, 30), IsNamed("G:maj", 30, 10)));
    // A run of three; equal lengths keep the first.
    EXPECT_THAT(merged(t, {{"C:7", 0, 5}, {"C:maj", 5, 5}, {"C:maj6", 10, 3}, {"C:min", 13, 4}}),
                ElementsAre(IsNamed("C:7", 0, 13), IsNamed("C:min", 13, 4)));
    // The longest part may lie in the middle: 2 + 3 + 1 = 6 rows, named after the three rows of
    // D#:dim7.
    EXPECT_THAT(merged(t, {{"D#:dim", 0, 2}, {"D#:dim7", 2, 3}, {"D#:hdim7", 5, 1}}),
                ElementsAre(IsNamed("D#:dim7", 0, 6)));
    // Other roots and other triads stay apart; the no-chord never joins.
    EXPECT_THAT(merged(t, {{"A:min7", 0, 4}, {"C:maj", 4, 4}, {"N", 8, 4}, {"N", 12, 2}, {"C:maj7", 14, 3}}),
                ElementsAre(IsNamed("A:min7", 0, 4), IsNamed("C:maj", 4, 4), IsNamed("N", 8, 4), IsNamed("N", 12, 2),
                            IsNamed("C:maj7", 14, 3)));
    EXPECT_THAT(merged(t, {}), IsEmpty());
}

} // namespace chordModelsTest
