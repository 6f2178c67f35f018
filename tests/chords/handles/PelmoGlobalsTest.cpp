/*
 * Checks the chord and key handles that translate between integer indices and music theory values.
 * Chords are built from a root and type index or from a Pelmo::Chord, then read back as indices
 * and a name; keys are built from indices alone. Index errors surface as std::invalid_argument
 * whose text names the offending parameter type, which invalidArgumentOf captures for comparison.
 * An empty chord handle reads as the no-chord but remains distinguishable through isEmpty.
 */
#include "chords/handles/PelmoGlobalsChord.h"
#include "chords/handles/PelmoGlobalsKey.h"
#include "chords/vocabulary/BinaryChordTemplateGenerator.h"
#include "chords/vocabulary/PelmoChord.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace pelmoGlobalsTest
{
using orvak::MusicTheory::PitchClass;

namespace
{
// The text of the std::invalid_argument that f raises, or "" when it raises
// none.
template <typename F>
std::string invalidArgumentOf(F f)
{
    // Other exception types are not caught here; they leave the helper and fail the calling test.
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

TEST(PelmoGlobalsChord, IndicesAndNames)
{
    struct Case
    {
        int root;
        int type;
        const char* name;
    };
    // Roots count semitones up from C and are spelled with sharps, so 10 reads A#. Root -1 with
    // type 0 has the name N, with no colon or type part.
    const Case cases[] = {
        {1, 6, "C#:min7"}, {-1, 0, "N"},       {0, 1, "C:maj"},   {10, 9, "A#:hdim7"},
        {7, 7, "G:7"},     {11, 11, "B:min6"}, {3, 8, "D#:dim7"}, {6, 4, "F#:aug"},
    };
    for (const Case& c : cases)
    {
        const PelmoGlobals::Chord chord(c.root, c.type);
        EXPECT_EQ(chord.getRoot(), c.root) << c.name;
        EXPECT_EQ(chord.getType(), c.type) << c.name;
        EXPECT_EQ(chord.getName(), c.name);
    }

    // Every index pair comes back unchanged, a rootless type included.
    for (int root = -1; root < 12; ++root)
        for (int type = 0; type < 12; ++type)
        {
            // The handle accepts pairs such as -1, 1 or 0, 0, which PelmoDictionary::addChord
            // refuses; validity of the combination is not checked at construction.
            const PelmoGlobals::Chord chord(root, type);
            EXPECT_EQ(chord.getRoot(), root);
            EXPECT_EQ(chord.getType(), type);
        }
}

TEST(PelmoGlobalsChord, OutOfRangeIndicesNameTheParameterTypeFirst)
{
    // Valid roots run from -1 to 11 and valid types from 0 to 11, so these values sit just outside
    // each end.
    EXPECT_EQ(invalidArgumentOf([] { PelmoGlobals::Chord(12, 1); }), "pitchClass");
    EXPECT_EQ(invalidArgumentOf([] { PelmoGlobals::Chord(-2, 0); }), "pitchClass");
    EXPECT_EQ(invalidArgumentOf([] { PelmoGlobals::Chord(0, 12); }), "chordType");
    EXPECT_EQ(invalidArgumentOf([] { PelmoGlobals::Chord(0, -1); }), "chordType");
    // Both indices are out of range here, and the message shows that the type is checked before
    // the root.
    EXPECT_EQ(invalidArgumentOf([] { PelmoGlobals::Chord(12, 12); }), "chordType");
}

TEST(PelmoGlobalsChord, EqualityCopiesAndSelfAssignment)
{
    EXPECT_EQ(PelmoGlobals::Chord(0, 1), PelmoGlobals::Chord(0, 1));
    EXPECT_NE(PelmoGlobals::Chord(0, 1), PelmoGlobals::Chord(0, 5));
    EXPECT_NE(PelmoGlobals::Chord(0, 1), PelmoGlobals::Chord(1, 1));

    PelmoGlobals::Chord chord(9, 2);
    const PelmoGlobals::Chord copy(chord);
    // Assigning to the source after copying shows that the copy holds its own value: it stays
    // A:min while the source becomes E:7.
    chord = PelmoGlobals::Chord(4, 7);
    EXPECT_EQ(copy.getName(), "A:min");
    EXPECT_EQ(chord.getName(), "E:7");

    PelmoGlobals::Chord& same = chord;
    // The reference makes both sides the same object. An assignment that dropped its old content
    // before reading the new would lose E:7.
    chord = same;
    EXPECT_EQ(chord.getName(), "E:7");
}

TEST(PelmoGlobalsChord, EmptyHandleReadsAsTheNoChord)
{
    const PelmoGlobals::Chord empty;
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(empty.getRoot(), -1);
    EXPECT_EQ(empty.getType(), 0);
    EXPECT_EQ(empty.getName(), "N");
    // Equality treats the empty handle and the explicit no-chord alike, so code that must tell
    // them apart has to call isEmpty.
    EXPECT_EQ(empty, PelmoGlobals::Chord(-1, 0));
    EXPECT_NE(empty, PelmoGlobals::Chord(0, 1));

    const PelmoGlobals::Chord copy(empty);
    EXPECT_TRUE(copy.isEmpty());
    PelmoGlobals::Chord assigned(2, 1);
    // The target held a real chord before, so assignment must clear it rather than leave the old
    // content.
    assigned = empty;
    EXPECT_TRUE(assigned.isEmpty());
    EXPECT_FALSE(PelmoGlobals::Chord(-1, 0).isEmpty());
}

TEST(PelmoGlobalsChord, FromTemplateChord)
{
    const Pelmo::BinaryChordTemplateGenerator generator;
    const Pelmo::Chord sharp(PitchClass::Fs, orvak::MusicTheory::Chord::Type::minorSeventh, generator, 1.0f);
    const PelmoGlobals::Chord chord(sharp);
    // The sharp spelling Fs maps to root 6, and minorSeventh to type 6, the same index that named
    // C#:min7 above.
    EXPECT_EQ(chord.getRoot(), 6);
    EXPECT_EQ(chord.getType(), 6);
    EXPECT_EQ(chord, PelmoGlobals::Chord(6, 6));

    // Roots are indexed by spelling: D flat has no index.
    const Pelmo::Chord flat(PitchClass::Db, orvak::MusicTheory::Chord::Type::major, generator, 1.0f);
    const PelmoGlobals::Chord flatChord(flat);
    // Building and naming such a chord succeeds; the exception comes later, when its root index is
    // requested. It also differs from Chord(1, 1), although D flat and C sharp sound the same.
    EXPECT_EQ(flatChord.getName(), "Db:maj");
    EXPECT_NE(flatChord, PelmoGlobals::Chord(1, 1));
    EXPECT_EQ(invalidArgumentOf([&] { flatChord.getRoot(); }), "pitchClass");

    // A type outside the twelve has no index either.
    const Pelmo::Chord ninth(PitchClass::C, orvak::MusicTheory::Chord::Type::dominantNinth, generator, 1.0f);
    // C has a root index, so the type alone causes the error, and the message says chordType.
    EXPECT_EQ(invalidArgumentOf([&] { PelmoGlobals::Chord(ninth).getType(); }), "chordType");
}

TEST(PelmoGlobalsKey, IndicesErrorsAndCopies)
{
    const PelmoGlobals::Key initial;
    // A default key reads as root -1 and type 0 without raising an error.
    EXPECT_EQ(initial.getRoot(), -1);
    EXPECT_EQ(initial.getType(), 0);

    for (int root = -1; root < 12; ++root)
        for (int type = 0; type < 2; ++type)
        {
            const PelmoGlobals::Key key(root, type);
            EXPECT_EQ(key.getRoot(), root);
            EXPECT_EQ(key.getType(), type);
        }
    // Type index 1 means minor and 0 means major.
    EXPECT_TRUE(PelmoGlobals::Key(9, 1).getKeyType() == orvak::MusicTheory::Key::Type::minor);
    EXPECT_TRUE(PelmoGlobals::Key(0, 0).getKeyType() == orvak::MusicTheory::Key::Type::major);

    EXPECT_EQ(invalidArgumentOf([] { PelmoGlobals::Key(0, 2); }), "keyType");
    EXPECT_EQ(invalidArgumentOf([] { PelmoGlobals::Key(0, -1); }), "keyType");
    // As with chords, the type is checked first: 12, 2 reports keyType, and 12, 0 gets as far as
    // pitchClass.
    EXPECT_EQ(invalidArgumentOf([] { PelmoGlobals::Key(12, 2); }), "keyType");
    EXPECT_EQ(invalidArgumentOf([] { PelmoGlobals::Key(12, 0); }), "pitchClass");

    PelmoGlobals::Key key(2, 1);
    const PelmoGlobals::Key copy(key);
    key = PelmoGlobals::Key(5, 0);
    EXPECT_EQ(copy.getRoot(), 2);
    EXPECT_EQ(copy.getType(), 1);
    PelmoGlobals::Key& same = key;
    key = same;
    EXPECT_EQ(key.getRoot(), 5);
    EXPECT_EQ(key.getType(), 0);
}

} // namespace pelmoGlobalsTest
