/*
 * Checks the chords that a key builds on its degrees and from numeral chords, and how key types
 * compare. Most checks go through chord names, since a name such as "Bb:maj7" shows both the
 * spelled root and the chord type. The tones above the root are read through getPitchClass in one
 * test only.
 */
#include "musictheory/Chord.h"
#include "musictheory/DiatonicScale.h"
#include "musictheory/Key.h"
#include "musictheory/Numeral.h"
#include "musictheory/NumeralChord.h"
#include "musictheory/PitchClass.h"

#include <gtest/gtest.h>

#include <string>

using namespace orvak::MusicTheory;

namespace
{
// Joins the names of the chords on degrees 1 to 7, counted from 1, with single spaces, so one
// string comparison covers the whole key and a failure prints all seven chords.
std::string seventhChordsOf(const Key& key)
{
    std::string names;
    for (int degree = 1; degree <= 7; ++degree)
        names += (degree > 1 ? " " : "") + key.getSeventhChord(degree).getName();
    return names;
}
} // namespace

TEST(Key, DiatonicSeventhChords)
{
    EXPECT_EQ(seventhChordsOf(Key(PitchClass::C, Key::Type::major)), "C:maj7 D:min7 E:min7 F:maj7 G:7 A:min7 B:hdim7");
    EXPECT_EQ(seventhChordsOf(Key(PitchClass::A, Key::Type::minor)), "A:min7 B:hdim7 C:maj7 D:min7 E:min7 F:maj7 G:7");
    // The scale spells the roots: flats in F major, sharps in E major.
    EXPECT_EQ(seventhChordsOf(Key(PitchClass::F, Key::Type::major)), "F:maj7 G:min7 A:min7 Bb:maj7 C:7 D:min7 E:hdim7");
    EXPECT_EQ(seventhChordsOf(Key(PitchClass::E, Key::Type::major)),
              "E:maj7 F#:min7 G#:min7 A:maj7 B:7 C#:min7 D#:hdim7");
    EXPECT_EQ(seventhChordsOf(Key(PitchClass::Cs, Key::Type::minor)),
              "C#:min7 D#:hdim7 E:maj7 F#:min7 G#:min7 A:maj7 B:7");
}

TEST(Key, SeventhChordTonesMatchTheKey)
{
    // The fifth degree of D# minor is A#, and its chord is A# C# E# G#. Tones are indexed from 0
    // at the root, so 1 is the third and 3 the seventh.
    const Chord dominant = Key(PitchClass::Ds, Key::Type::minor).getSeventhChord(Numeral::Degree::fifth);
    EXPECT_EQ(dominant.getName(), "A#:min7");
    EXPECT_TRUE(dominant.getPitchClass(1) == PitchClass::Cs);
    EXPECT_TRUE(dominant.getPitchClass(3) == PitchClass::Gs);
}

TEST(Key, ChordOfANumeralChord)
{
    const Key key(PitchClass::C, Key::Type::major);
    EXPECT_EQ(key.getChord(NumeralChord(Numeral::bVII, Chord::Type::major)).getName(), "Bb:maj");
    EXPECT_EQ(key.getChord(NumeralChord(Numeral::sharpIV, Chord::Type::diminished)).getName(), "F#:dim");
    EXPECT_TRUE(key.getTonic() == PitchClass::C);
    EXPECT_TRUE(key.getType() == Key::Type::major);
}

TEST(KeyType, EqualityComparesNamesAndScales)
{
    const DiatonicScale ionian("ionian", Numeral::I, Numeral::II, Numeral::III, Numeral::IV, Numeral::V, Numeral::VI,
                               Numeral::VII);
    // Scale names are ignored, key-type names are not.
    EXPECT_TRUE(Key::Type::major == Key::Type("maj", ionian));
    // The scale is the same here, but the name "major" differs from "maj".
    EXPECT_FALSE(Key::Type::major == Key::Type("major", DiatonicScale::major));
    EXPECT_FALSE(Key::Type::major == Key::Type::minor);
    // Here the name matches and the scale alone makes the difference.
    EXPECT_FALSE(Key::Type::minor == Key::Type("min", DiatonicScale::major));
    EXPECT_FALSE(Key::Type::minor == Key::Type("min", DiatonicScale::harmonicMinor));
    EXPECT_TRUE(Key::Type::minor == Key::Type("min", DiatonicScale::minor));

    const Key::Type copy(Key::Type::minor);
    EXPECT_TRUE(copy == Key::Type::minor);
}
