/*
 * Tests how chord templates are built and gathered into sets. Generators fill twelve-value treble
 * and bass templates for a chord type on C, a chord scales them and turns them to its root,
 * filters choose the types, and the vocabulary functions append chords to a ChordTemplateSet. The
 * position of a chord in the set is its state number, so order matters as much as content, and the
 * set also records which state is the no-chord.
 */
#include "chords/handles/PelmoDictionary.h"
#include "chords/handles/PelmoGlobalsChord.h"
#include "chords/vocabulary/BinaryChordTemplateGenerator.h"
#include "chords/vocabulary/ChordTemplateSet.h"
#include "chords/vocabulary/ChordTypeFilters.h"
#include "chords/vocabulary/ChordVocabulary.h"
#include "chords/vocabulary/PelmoChord.h"
#include "chords/vocabulary/WeightedChordTemplateGenerator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace chordTemplatesTest
{
using orvak::MusicTheory::Chord;
using orvak::MusicTheory::PitchClass;

namespace
{
// A triad with three equal tones has unit length when each is 1 / sqrt(3), as 3 x 1/3 = 1.
const float third = 1.0f / std::sqrt(3.0f);
// The same scale for the no-chord, whose twelve positions are equal.
const float twelfth = 1.0f / std::sqrt(12.0f);

// Expects values to hold the given value at the given positions and 0
// elsewhere.
void expectTemplate(const FloatArray& values, const std::vector<std::pair<int, float>>& nonZero)
{
    // The size is checked before any indexing. A failed ASSERT leaves only this helper, so the
    // calling test carries on with its next step.
    ASSERT_EQ(values.size, 12);
    std::vector<float> expected(12, 0.0f);
    for (const auto& [position, value] : nonZero)
        expected[static_cast<std::size_t>(position)] = value;
    for (int p = 0; p < 12; ++p)
        EXPECT_NEAR(values[p], expected[static_cast<std::size_t>(p)], 1e-6f) << "position " << p;
}

std::string nameOf(const Pelmo::Chord& chord)
{
    return chord.getName();
}

// "C:" and the type name, or "N".
std::vector<std::string> namesOnC(int filter)
{
    std::vector<std::string> names;
    // Comparing names instead of type pointers makes a failure readable, and keeping the filter's
    // order lets the tests check that order too.
    for (const Chord::Type* type : filterChordTypes(filter))
        names.push_back(Chord(PitchClass::C, *type).getName());
    return names;
}

// Returns the message of the std::invalid_argument that f throws, which the tests expect to name
// the rejected argument. Exceptions of other types are not caught here and reach the test
// framework.
template <typename F>
std::string invalidArgumentOf(F f)
{
    try
    {
        f();
    }
    catch (const std::invalid_argument& e)
    {
        return e.what();
    }
    return "";
}
} // namespace

TEST(ChordTemplateGenerators, TemplatesOnC)
{
    const Pelmo::BinaryChordTemplateGenerator binary;
    const Pelmo::WeightedChordTemplateGenerator weighted;
    FloatArray values;

    values.allocate(12);
    weighted.fillMainTemplate(Chord::Type::majorSeventh, values);
    // The weighted generator gives the triad tones 1 and the tones added to the triad 1.5: here
    // the seventh at 11, below the sixth at 9, and for the ninth chord both 2 and 10.
    expectTemplate(values, {{0, 1.0f}, {4, 1.0f}, {7, 1.0f}, {11, 1.5f}});
    values.allocate(12);
    weighted.fillMainTemplate(Chord::Type::majorSixth, values);
    expectTemplate(values, {{0, 1.0f}, {4, 1.0f}, {7, 1.0f}, {9, 1.5f}});
    values.allocate(12);
    weighted.fillMainTemplate(Chord::Type::dominantNinth, values);
    expectTemplate(values, {{0, 1.0f}, {2, 1.5f}, {4, 1.0f}, {7, 1.0f}, {10, 1.5f}});

    values.allocate(12);
    binary.fillMainTemplate(Chord::Type::dominantNinth, values);
    // The same five tones as in the weighted case, but without the emphasis on 2 and 10.
    expectTemplate(values, {{0, 1.0f}, {2, 1.0f}, {4, 1.0f}, {7, 1.0f}, {10, 1.0f}});

    // Both generators share the bass template.
    for (const Pelmo::ChordTemplateGenerator* generator :
         std::vector<const Pelmo::ChordTemplateGenerator*>{&binary, &weighted})
    {
        values.allocate(12);
        generator->fillBassTemplate(Chord::Type::diminishedSeventh, values);
        // In the bass template the root counts 1 and the other chord tones half as much, with
        // either generator.
        expectTemplate(values, {{0, 1.0f}, {3, 0.5f}, {6, 0.5f}, {9, 0.5f}});
        values.allocate(12);
        generator->fillMainTemplate(Chord::Type::noChord, values);
        // The generator leaves the no-chord unscaled at 1 in each position; scaling is done later
        // by the chord, so exact comparison works here.
        for (int p = 0; p < 12; ++p)
            EXPECT_EQ(values[p], 1.0f);
        values.allocate(12);
        generator->fillBassTemplate(Chord::Type::noChord, values);
        for (int p = 0; p < 12; ++p)
            EXPECT_EQ(values[p], 1.0f);
    }
}

TEST(ChordTemplates, ScaledToUnitTrebleAndTurnedToTheRoot)
{
    const Pelmo::WeightedChordTemplateGenerator weighted;
    const Pelmo::Chord chord(PitchClass::D, Chord::Type::majorSeventh, weighted, 0.25f);
    // The treble on C is 1, 1, 1 and 1.5, whose squares add up to 3 + 2.25 = 5.25, so dividing by
    // the root of that gives unit length.
    const float c = 1.0f / std::sqrt(5.25f);
    // Turning to D adds 2 to each position modulo 12: 0, 4, 7 and 11 become 2, 6, 9 and 13, which
    // wraps to 1.
    expectTemplate(chord.getTrebleTemplate(), {{2, c}, {6, c}, {9, c}, {1, 1.5f * c}});
    // The bass is scaled with the treble's factor and not with one of its own, so its length stays
    // below 1 and its size relative to the treble is kept.
    expectTemplate(chord.getBassTemplate(), {{2, c}, {6, 0.5f * c}, {9, 0.5f * c}, {1, 0.5f * c}});
    EXPECT_EQ(chord.getWeight(), 0.25f);
    EXPECT_EQ(nameOf(chord), "D:maj7");

    // The no-chord has no root to turn to (none would count as B).
    const Pelmo::BinaryChordTemplateGenerator binary;
    const Pelmo::Chord none(PitchClass::none, Chord::Type::noChord, binary, 1.0f);
    for (int p = 0; p < 12; ++p)
    {
        EXPECT_NEAR(none.getTrebleTemplate()[p], twelfth, 1e-7f);
        EXPECT_NEAR(none.getBassTemplate()[p], twelfth, 1e-7f);
    }
}

TEST(ChordTypeFilters, AcceptedTypesInLibraryOrder)
{
    using Names = std::vector<std::string>;
    // Filters 0 to 2 each extend the one before. Filters 3 and 4 both build on filter 2, one
    // adding the sixths and the other the ninths, so neither contains the other.
    const Names seventh = {"C:maj", "C:min", "C:dim", "C:aug", "C:maj7", "C:min7", "C:7", "C:dim7", "C:hdim7"};
    Names ninth = seventh;
    ninth.insert(ninth.end(), {"C:9", "C:maj9", "C:min9"});
    Names sixth = seventh;
    sixth.insert(sixth.end(), {"C:maj6", "C:min6"});

    EXPECT_EQ(namesOnC(0), (Names{"C:maj", "C:min"}));
    EXPECT_EQ(namesOnC(1), (Names{"C:maj", "C:min", "C:dim", "C:aug"}));
    EXPECT_EQ(namesOnC(2), seventh);
    EXPECT_EQ(namesOnC(3), sixth);
    EXPECT_EQ(namesOnC(4), ninth);
    // Filter 5 accepts 18 types, and the no-chord comes first among them; the lists of the lower
    // filters leave it out.
    EXPECT_EQ(filterChordTypes(5).size(), 18u);
    EXPECT_EQ(namesOnC(5).front(), "N");

    // 6 and -1 lie just outside the accepted range of 0 to 5.
    EXPECT_EQ(invalidArgumentOf([] { filterChordTypes(6); }), "filter");
    EXPECT_EQ(invalidArgumentOf([] { filterChordTypes(-1); }), "filter");
    ChordTemplateSet set;
    // The filter 0 is valid here, so the exception can only concern the generator kind, 2.
    EXPECT_EQ(invalidArgumentOf([&] { buildBuiltInTemplates(set, 0, 2); }), "generatorKind");
}

TEST(ChordVocabularies, MajorAndMinor)
{
    ChordTemplateSet set;
    buildBuiltInTemplates(set, 0, 0);
    // Two types on twelve roots give 24 states, and the no-chord is appended behind them as state
    // 24.
    ASSERT_EQ(set.getSize(), 25);
    EXPECT_EQ(set.noChordIndex, 24);

    // State 12 x type + root, type 0 maj and 1 min.
    for (int s = 0; s < 24; ++s)
        EXPECT_EQ(PelmoGlobals::Chord(*set.chords[static_cast<std::size_t>(s)]),
                  PelmoGlobals::Chord(s % 12, 1 + s / 12))
            << "state " << s;

    // State 7 is 12 x 0 + 7, so major on G. Its tones are 7, 11 and 14, and the last wraps to 2.
    const Pelmo::Chord& g = *set.chords[7];
    EXPECT_EQ(nameOf(g), "G:maj");
    expectTemplate(g.getTrebleTemplate(), {{7, third}, {11, third}, {2, third}});
    expectTemplate(g.getBassTemplate(), {{7, third}, {11, 0.5f * third}, {2, 0.5f * third}});

    const Pelmo::Chord& none = *set.chords[24];
    EXPECT_EQ(nameOf(none), "N");
    EXPECT_TRUE(none.getRoot() == PitchClass::none);
    for (int p = 0; p < 12; ++p)
        EXPECT_NEAR(none.getTrebleTemplate()[p], twelfth, 1e-7f);
    // Built-in chords, the no-chord included, have the neutral weight 1; other weights come from a
    // dictionary.
    for (const auto& chord : set.chords)
        EXPECT_EQ(chord->getWeight(), 1.0f);
}

TEST(ChordVocabularies, Extended)
{
    ChordTemplateSet set;
    buildBuiltInTemplates(set, 3, 0);
    // Eleven types on twelve roots make 132 states, with the no-chord behind them.
    ASSERT_EQ(set.getSize(), 133);
    EXPECT_EQ(set.noChordIndex, 132);

    // The eleven accepted types are the handle types 1 to 11 in order.
    for (int s = 0; s < 132; ++s)
        EXPECT_EQ(PelmoGlobals::Chord(*set.chords[static_cast<std::size_t>(s)]),
                  PelmoGlobals::Chord(s % 12, 1 + s / 12))
            << "state " << s;

    // 57 is 12 x 4 + 9: the fifth accepted type, maj7, on root 9, which is A.
    const Pelmo::Chord& a = *set.chords[57];
    EXPECT_EQ(nameOf(a), "A:maj7");
    // Four equal tones have length 2, so each becomes 0.5. The positions are 9, 13, 16 and 20
    // modulo 12.
    expectTemplate(a.getTrebleTemplate(), {{9, 0.5f}, {1, 0.5f}, {4, 0.5f}, {8, 0.5f}});
    expectTemplate(a.getBassTemplate(), {{9, 0.5f}, {1, 0.25f}, {4, 0.25f}, {8, 0.25f}});
    EXPECT_EQ(nameOf(*set.chords[132]), "N");

    // Unit length has to hold for chords with any number of tones, or those with more tones would
    // get larger products with the same input. Only the treble is checked, since the bass takes
    // over its factor.
    for (const auto& chord : set.chords)
    {
        double sumOfSquares = 0.0;
        for (int p = 0; p < 12; ++p)
            sumOfSquares += chord->getTrebleTemplate()[p] * chord->getTrebleTemplate()[p];
        EXPECT_NEAR(sumOfSquares, 1.0, 1e-6) << nameOf(*chord);
    }
}

TEST(ChordVocabularies, Dictionary)
{
    PelmoDictionary dictionary;
    // The order of these calls becomes the order of the states, and the no-chord is put in the
    // middle on purpose so that its index is not simply the last.
    dictionary.addChord(PelmoGlobals::Chord(7, 1), 0.7f);
    dictionary.addChord(PelmoGlobals::Chord(-1, 0), 0.2f);
    dictionary.addChord(PelmoGlobals::Chord(10, 6), 1.0f);

    ChordTemplateSet set;
    addDictionaryTemplates(set, dictionary, 0);
    ASSERT_EQ(set.getSize(), 3);
    EXPECT_EQ(set.noChordIndex, 1);
    const char* names[] = {"G:maj", "N", "A#:min7"};
    const float weights[] = {0.7f, 0.2f, 1.0f};
    for (std::size_t s = 0; s < 3; ++s)
    {
        EXPECT_EQ(nameOf(*set.chords[s]), names[s]);
        // Weights are carried over unchanged, hence the exact comparison; they do not scale the
        // template, as the check of G:maj below shows.
        EXPECT_EQ(set.chords[s]->getWeight(), weights[s]);
    }
    expectTemplate(set.chords[0]->getTrebleTemplate(), {{7, third}, {11, third}, {2, third}});

    // The no-chord state counts from the start of the whole set.
    ChordTemplateSet extended;
    buildBuiltInTemplates(extended, 0, 0);
    addDictionaryTemplates(extended, dictionary, 0);
    // The 25 built-in states stay and 3 are appended. The dictionary's no-chord is its second
    // entry, so it lands at 25 + 1 = 26 and replaces the earlier index 24.
    EXPECT_EQ(extended.getSize(), 28);
    EXPECT_EQ(extended.noChordIndex, 26);

    PelmoDictionary withoutNoChord;
    withoutNoChord.addChord(PelmoGlobals::Chord(0, 1), 1.0f);
    ChordTemplateSet single;
    addDictionaryTemplates(single, withoutNoChord, 1);
    EXPECT_EQ(single.getSize(), 1);
    // -1 marks a set without a no-chord state, so the index must be checked before it is used to
    // access chords.
    EXPECT_EQ(single.noChordIndex, -1);
}

} // namespace chordTemplatesTest
