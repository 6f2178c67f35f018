// Every constant of the library, in one file so that each is built after
// the constants it copies (the order of start-up across files is
// unspecified). The small value constants are constinit: the compiler builds
// them, so they are valid from the start, in every file, and are given as
// literals because a constant expression cannot read another constant.
// Chord types, scales, key types and the lists are built at start-up, in the
// order below.

#include "musictheory/AlphabeticPitchClass.h"
#include "musictheory/Chord.h"
#include "musictheory/ChromaticScale.h"
#include "musictheory/Clef.h"
#include "musictheory/DiatonicScale.h"
#include "musictheory/Interval.h"
#include "musictheory/Key.h"
#include "musictheory/Mode.h"
#include "musictheory/Numeral.h"
#include "musictheory/PentatonicScale.h"
#include "musictheory/Pitch.h"
#include "musictheory/PitchClass.h"

namespace orvak::MusicTheory
{

// The lists hold addresses only, so they may precede their constants.
const std::vector<const AlphabeticPitchClass*> allAlphabeticPitchClasses{
    &AlphabeticPitchClass::none, &AlphabeticPitchClass::C, &AlphabeticPitchClass::D, &AlphabeticPitchClass::E,
    &AlphabeticPitchClass::F,    &AlphabeticPitchClass::G, &AlphabeticPitchClass::A, &AlphabeticPitchClass::B,
};

// Chord::Type::find walks this list from the front and returns the first match, so a type left out
// here is never found. No two entries have the same interval set; if one were added twice under
// different names, the earlier entry would win. Taking the addresses is fine here, but the types
// have no content until their own definitions below have run.
const std::vector<const Chord::Type*> allChordTypes{
    &Chord::Type::noChord,
    &Chord::Type::power,
    &Chord::Type::major,
    &Chord::Type::minor,
    &Chord::Type::diminished,
    &Chord::Type::augmented,
    &Chord::Type::suspendedSecond,
    &Chord::Type::suspendedFourth,
    &Chord::Type::majorSeventh,
    &Chord::Type::minorSeventh,
    &Chord::Type::dominantSeventh,
    &Chord::Type::diminishedSeventh,
    &Chord::Type::halfDiminishedSeventh,
    &Chord::Type::majorSixth,
    &Chord::Type::minorSixth,
    &Chord::Type::dominantNinth,
    &Chord::Type::majorNinth,
    &Chord::Type::minorNinth,
};

// Interval numbers count both end letters, so a unison is 1, not 0, and a number n spans n - 1
// letter steps: a fifth spans 4, as from C to G. That leaves 0 free for none.
constinit const Interval::Number Interval::Number::none{0};
constinit const Interval::Number Interval::Number::unison{1};
constinit const Interval::Number Interval::Number::second{2};
constinit const Interval::Number Interval::Number::third{3};
constinit const Interval::Number Interval::Number::fourth{4};
constinit const Interval::Number Interval::Number::fifth{5};
constinit const Interval::Number Interval::Number::sixth{6};
constinit const Interval::Number Interval::Number::seventh{7};
// Seven letter steps, back to the same letter. Beyond it, subtracting 7 gives the number within
// the octave: a ninth is a second, a thirteenth a sixth.
constinit const Interval::Number Interval::Number::octave{8};
constinit const Interval::Number Interval::Number::ninth{9};
constinit const Interval::Number Interval::Number::tenth{10};
constinit const Interval::Number Interval::Number::eleventh{11};
constinit const Interval::Number Interval::Number::twelfth{12};
constinit const Interval::Number Interval::Number::thirteenth{13};

// Each interval is a number and a size in semitones. Both are needed, because one size can be
// spelled with different numbers. The checked constructor of Chord::Type takes this constant as
// its lower limit.
constinit const Interval Interval::unison{Interval::Number(1), 0};
constinit const Interval Interval::minorSecond{Interval::Number(2), 1};
constinit const Interval Interval::majorSecond{Interval::Number(2), 2};
constinit const Interval Interval::minorThird{Interval::Number(3), 3};
constinit const Interval Interval::majorThird{Interval::Number(3), 4};
// As large as the major third, 4 semitones, but a letter further: above C it is F flat, where the
// third is E.
constinit const Interval Interval::diminishedFourth{Interval::Number(4), 4};
constinit const Interval Interval::perfectFourth{Interval::Number(4), 5};
// This and the diminished fifth below are both 6 semitones: F sharp and G flat above C. Exchanging
// them keeps the sound and changes the spelling.
constinit const Interval Interval::augmentedFourth{Interval::Number(4), 6};
constinit const Interval Interval::diminishedFifth{Interval::Number(5), 6};
constinit const Interval Interval::perfectFifth{Interval::Number(5), 7};
// Shares its 8 semitones with the minor sixth: G sharp against A flat above C.
constinit const Interval Interval::augmentedFifth{Interval::Number(5), 8};
constinit const Interval Interval::minorSixth{Interval::Number(6), 8};
constinit const Interval Interval::majorSixth{Interval::Number(6), 9};
// Shares its 9 semitones with the major sixth: B double flat against A above C. The types "dim7"
// and "maj6" each need their own spelling.
constinit const Interval Interval::diminishedSeventh{Interval::Number(7), 9};
constinit const Interval Interval::minorSeventh{Interval::Number(7), 10};
constinit const Interval Interval::majorSeventh{Interval::Number(7), 11};
// From here on, taking 7 from the number and 12 from the semitones gives the simple interval: 9/14
// becomes 2/2, 11/17 becomes 4/5 and 13/21 becomes 6/9.
constinit const Interval Interval::octave{Interval::Number(8), 12};
constinit const Interval Interval::minorNinth{Interval::Number(9), 13};
constinit const Interval Interval::majorNinth{Interval::Number(9), 14};
constinit const Interval Interval::perfectEleventh{Interval::Number(11), 17};
constinit const Interval Interval::augmentedEleventh{Interval::Number(11), 18};
constinit const Interval Interval::minorThirteenth{Interval::Number(13), 20};
constinit const Interval Interval::majorThirteenth{Interval::Number(13), 21};

// The lowest position the constructor accepts; it is no letter, and transpose throws on it.
constinit const AlphabeticPitchClass AlphabeticPitchClass::none{-1};
constinit const AlphabeticPitchClass AlphabeticPitchClass::C{0};
constinit const AlphabeticPitchClass AlphabeticPitchClass::D{1};
constinit const AlphabeticPitchClass AlphabeticPitchClass::E{2};
constinit const AlphabeticPitchClass AlphabeticPitchClass::F{3};
constinit const AlphabeticPitchClass AlphabeticPitchClass::G{4};
constinit const AlphabeticPitchClass AlphabeticPitchClass::A{5};
constinit const AlphabeticPitchClass AlphabeticPitchClass::B{6};

// Only the letter -1 sets this value apart; the accidental 0 is also that of the naturals.
constinit const PitchClass PitchClass::none{AlphabeticPitchClass(-1), 0};
// Each letter comes with the accidentals -2 to 2, in that order, which makes 35 spellings. The
// letter's semitones plus the accidental can leave 0 to 11: this one gives 0 - 2 = -2, and the
// last, B with 2, gives 11 + 2 = 13.
constinit const PitchClass PitchClass::Cbb{AlphabeticPitchClass(0), -2};
constinit const PitchClass PitchClass::Cb{AlphabeticPitchClass(0), -1};
constinit const PitchClass PitchClass::C{AlphabeticPitchClass(0), 0};
constinit const PitchClass PitchClass::Cs{AlphabeticPitchClass(0), 1};
constinit const PitchClass PitchClass::Css{AlphabeticPitchClass(0), 2};
constinit const PitchClass PitchClass::Dbb{AlphabeticPitchClass(1), -2};
constinit const PitchClass PitchClass::Db{AlphabeticPitchClass(1), -1};
constinit const PitchClass PitchClass::D{AlphabeticPitchClass(1), 0};
// D with 1 is 2 + 1 = 3 semitones, and E with -1 below is 4 - 1 = 3: the same key, kept as two
// constants because the spelling matters.
constinit const PitchClass PitchClass::Ds{AlphabeticPitchClass(1), 1};
constinit const PitchClass PitchClass::Dss{AlphabeticPitchClass(1), 2};
constinit const PitchClass PitchClass::Ebb{AlphabeticPitchClass(2), -2};
constinit const PitchClass PitchClass::Eb{AlphabeticPitchClass(2), -1};
constinit const PitchClass PitchClass::E{AlphabeticPitchClass(2), 0};
// E and F are one semitone apart, so this is 4 + 1 = 5, the semitones of F itself. B with 1 meets
// C in the same way, an octave higher: 11 + 1 = 12.
constinit const PitchClass PitchClass::Es{AlphabeticPitchClass(2), 1};
constinit const PitchClass PitchClass::Ess{AlphabeticPitchClass(2), 2};
constinit const PitchClass PitchClass::Fbb{AlphabeticPitchClass(3), -2};
constinit const PitchClass PitchClass::Fb{AlphabeticPitchClass(3), -1};
constinit const PitchClass PitchClass::F{AlphabeticPitchClass(3), 0};
constinit const PitchClass PitchClass::Fs{AlphabeticPitchClass(3), 1};
constinit const PitchClass PitchClass::Fss{AlphabeticPitchClass(3), 2};
constinit const PitchClass PitchClass::Gbb{AlphabeticPitchClass(4), -2};
constinit const PitchClass PitchClass::Gb{AlphabeticPitchClass(4), -1};
constinit const PitchClass PitchClass::G{AlphabeticPitchClass(4), 0};
constinit const PitchClass PitchClass::Gs{AlphabeticPitchClass(4), 1};
constinit const PitchClass PitchClass::Gss{AlphabeticPitchClass(4), 2};
constinit const PitchClass PitchClass::Abb{AlphabeticPitchClass(5), -2};
constinit const PitchClass PitchClass::Ab{AlphabeticPitchClass(5), -1};
constinit const PitchClass PitchClass::A{AlphabeticPitchClass(5), 0};
constinit const PitchClass PitchClass::As{AlphabeticPitchClass(5), 1};
constinit const PitchClass PitchClass::Ass{AlphabeticPitchClass(5), 2};
constinit const PitchClass PitchClass::Bbb{AlphabeticPitchClass(6), -2};
constinit const PitchClass PitchClass::Bb{AlphabeticPitchClass(6), -1};
constinit const PitchClass PitchClass::B{AlphabeticPitchClass(6), 0};
constinit const PitchClass PitchClass::Bs{AlphabeticPitchClass(6), 1};
constinit const PitchClass PitchClass::Bss{AlphabeticPitchClass(6), 2};

// Uses the constructor that checks nothing; the one with intervals throws for fewer than two. The
// name alone is the label of such a chord.
const Chord::Type Chord::Type::noChord{"N"};
// Two intervals, the fewest the checked constructor accepts. With no third it is neither major nor
// minor.
const Chord::Type Chord::Type::power{"5", {Interval::unison, Interval::perfectFifth}};
// The name is the part of a chord's label after the colon, so changing it changes what
// Chord::getName returns, while comparison and find ignore it.
const Chord::Type Chord::Type::major{"maj", {Interval::unison, Interval::majorThird, Interval::perfectFifth}};
const Chord::Type Chord::Type::minor{"min", {Interval::unison, Interval::minorThird, Interval::perfectFifth}};
// The fifth is 5/6, not the equally large 4/6, so that the tone above C is G flat and
// containsNumber finds a fifth.
const Chord::Type Chord::Type::diminished{"dim", {Interval::unison, Interval::minorThird, Interval::diminishedFifth}};
const Chord::Type Chord::Type::augmented{"aug", {Interval::unison, Interval::majorThird, Interval::augmentedFifth}};
// The second takes the place of the third. C, D, G under this type are the same three tones as G,
// C, D under "sus4"; only the root tells the two chords apart.
const Chord::Type Chord::Type::suspendedSecond{"sus2",
                                               {Interval::unison, Interval::majorSecond, Interval::perfectFifth}};
const Chord::Type Chord::Type::suspendedFourth{"sus4",
                                               {Interval::unison, Interval::perfectFourth, Interval::perfectFifth}};
const Chord::Type Chord::Type::majorSeventh{
    "maj7", {Interval::unison, Interval::majorThird, Interval::perfectFifth, Interval::majorSeventh}};
const Chord::Type Chord::Type::minorSeventh{
    "min7", {Interval::unison, Interval::minorThird, Interval::perfectFifth, Interval::minorSeventh}};
// The major triad with the minor seventh, 10 semitones; "maj7" has 11.
const Chord::Type Chord::Type::dominantSeventh{
    "7", {Interval::unison, Interval::majorThird, Interval::perfectFifth, Interval::minorSeventh}};
// Differs from "hdim7" only in the seventh, 9 semitones against 10. Above C the tones are C, E
// flat, G flat and B double flat.
const Chord::Type Chord::Type::diminishedSeventh{
    "dim7", {Interval::unison, Interval::minorThird, Interval::diminishedFifth, Interval::diminishedSeventh}};
const Chord::Type Chord::Type::halfDiminishedSeventh{
    "hdim7", {Interval::unison, Interval::minorThird, Interval::diminishedFifth, Interval::minorSeventh}};
// C, E, G, A are also the tones of A with "min7" (A, C, E, G). A lookup by intervals keeps them
// apart because it measures from the root.
const Chord::Type Chord::Type::majorSixth{
    "maj6", {Interval::unison, Interval::majorThird, Interval::perfectFifth, Interval::majorSixth}};
// The name refers to the minor triad; the sixth on top is the major one, 6/9, not 6/8.
const Chord::Type Chord::Type::minorSixth{
    "min6", {Interval::unison, Interval::minorThird, Interval::perfectFifth, Interval::majorSixth}};
// The ninth is 9/14 and not 2/2: placed after the seventh (10), a 2 would break the ascending
// order and the constructor would throw. During start-up nothing could catch that, and the program
// would end.
const Chord::Type Chord::Type::dominantNinth{
    "9",
    {Interval::unison, Interval::majorThird, Interval::perfectFifth, Interval::minorSeventh, Interval::majorNinth}};
const Chord::Type Chord::Type::majorNinth{
    "maj9",
    {Interval::unison, Interval::majorThird, Interval::perfectFifth, Interval::majorSeventh, Interval::majorNinth}};
const Chord::Type Chord::Type::minorNinth{
    "min9",
    {Interval::unison, Interval::minorThird, Interval::perfectFifth, Interval::minorSeventh, Interval::majorNinth}};

// Degrees run from 1 to 7, one for each letter of a seven-note scale; unlike the interval numbers
// they have no value for none.
constinit const Numeral::Degree Numeral::Degree::first{1};
constinit const Numeral::Degree Numeral::Degree::second{2};
constinit const Numeral::Degree Numeral::Degree::third{3};
constinit const Numeral::Degree Numeral::Degree::fourth{4};
constinit const Numeral::Degree Numeral::Degree::fifth{5};
constinit const Numeral::Degree Numeral::Degree::sixth{6};
constinit const Numeral::Degree Numeral::Degree::seventh{7};

// A numeral pairs a degree with its semitones above the tonic, in the same number/size form as an
// interval: V is 5/7, like the perfect fifth.
constinit const Numeral Numeral::I{Numeral::Degree(1), 0};
constinit const Numeral Numeral::bII{Numeral::Degree(2), 1};
constinit const Numeral Numeral::II{Numeral::Degree(2), 2};
constinit const Numeral Numeral::bIII{Numeral::Degree(3), 3};
constinit const Numeral Numeral::III{Numeral::Degree(3), 4};
constinit const Numeral Numeral::IV{Numeral::Degree(4), 5};
// Six semitones above the tonic, as is bV below, but on the fourth degree. Lydian and the
// chromatic scale use this one, locrian uses bV.
constinit const Numeral Numeral::sharpIV{Numeral::Degree(4), 6};
constinit const Numeral Numeral::bV{Numeral::Degree(5), 6};
constinit const Numeral Numeral::V{Numeral::Degree(5), 7};
constinit const Numeral Numeral::bVI{Numeral::Degree(6), 8};
constinit const Numeral Numeral::VI{Numeral::Degree(6), 9};
constinit const Numeral Numeral::bVII{Numeral::Degree(7), 10};
constinit const Numeral Numeral::VII{Numeral::Degree(7), 11};

// Each mode names the degrees 1 to 7 once, in order, so a mode is a choice of size for each
// degree. This one has the same numerals as DiatonicScale::major.
const Mode Mode::ionian{"ionian",    Numeral::I, Numeral::II, Numeral::III,
                        Numeral::IV, Numeral::V, Numeral::VI, Numeral::VII};
// The numerals of aeolian with the sixth raised from 8 to 9 semitones. It is also ionian started
// on its second note: 2, 4, 5, 7, 9, 11, 12 less 2 gives 0, 2, 3, 5, 7, 9, 10.
const Mode Mode::dorian{"dorian",    Numeral::I, Numeral::II, Numeral::bIII,
                        Numeral::IV, Numeral::V, Numeral::VI, Numeral::bVII};
// Aeolian with the second lowered from 2 to 1.
const Mode Mode::phrygian{"phrygian",  Numeral::I, Numeral::bII, Numeral::bIII,
                          Numeral::IV, Numeral::V, Numeral::bVI, Numeral::bVII};
// Ionian with the fourth raised from 5 to 6; sharpIV keeps it on the fourth degree, where bV would
// leave that degree empty.
const Mode Mode::lydian{"lydian",         Numeral::I, Numeral::II, Numeral::III,
                        Numeral::sharpIV, Numeral::V, Numeral::VI, Numeral::VII};
// Ionian with the seventh lowered from 11 to 10.
const Mode Mode::mixolydian{"mixolydian", Numeral::I, Numeral::II, Numeral::III,
                            Numeral::IV,  Numeral::V, Numeral::VI, Numeral::bVII};
const Mode Mode::aeolian{"aeolian",   Numeral::I, Numeral::II,  Numeral::bIII,
                         Numeral::IV, Numeral::V, Numeral::bVI, Numeral::bVII};
// Phrygian with the fifth lowered from 7 to 6, the one mode here without V.
const Mode Mode::locrian{"locrian",   Numeral::I,  Numeral::bII, Numeral::bIII,
                         Numeral::IV, Numeral::bV, Numeral::bVI, Numeral::bVII};

// This scale and the minor one must stay above the key types, which are built from them: within a
// file, start-up follows the order of definition.
const DiatonicScale DiatonicScale::major{"maj",       Numeral::I, Numeral::II, Numeral::III,
                                         Numeral::IV, Numeral::V, Numeral::VI, Numeral::VII};
const DiatonicScale DiatonicScale::minor{"min",       Numeral::I, Numeral::II,  Numeral::bIII,
                                         Numeral::IV, Numeral::V, Numeral::bVI, Numeral::bVII};
// The minor scale with the seventh raised to 11, which leaves a step of three semitones after bVI
// (8).
const DiatonicScale DiatonicScale::harmonicMinor{"harmmin",   Numeral::I, Numeral::II,  Numeral::bIII,
                                                 Numeral::IV, Numeral::V, Numeral::bVI, Numeral::VII};
// Raises the sixth as well, so the steps above V are 9 and 11 and only the third (3 for 4) differs
// from the major scale.
const DiatonicScale DiatonicScale::melodicMinor{"melomin",   Numeral::I, Numeral::II, Numeral::bIII,
                                                Numeral::IV, Numeral::V, Numeral::VI, Numeral::VII};

// The major scale without its fourth and seventh degrees, the two that make its semitone steps: 0,
// 2, 4, 7, 9 remain.
const PentatonicScale PentatonicScale::major{"pentMaj", Numeral::I, Numeral::II, Numeral::III, Numeral::V, Numeral::VI};
// The major pentatonic pattern with the minor scale's third and sixth.
const PentatonicScale PentatonicScale::minor{"pentMin",     Numeral::I, Numeral::II,
                                             Numeral::bIII, Numeral::V, Numeral::bVI};

// The constructor supplies name and numerals. The numerals are constinit, so this line does not
// depend on its place after them.
const ChromaticScale ChromaticScale::chromatic;

// Reads DiatonicScale::major while it is being built, so it cannot move above that definition.
const Key::Type Key::Type::major{"maj", DiatonicScale::major};
const Key::Type Key::Type::minor{"min", DiatonicScale::minor};

// A pitch is a pitch class and an octave number. These three are the reference pitches of the
// clefs below, which spell them out again as literals.
constinit const Pitch Pitch::G4{PitchClass(AlphabeticPitchClass(4), 0), 4};
constinit const Pitch Pitch::C4{PitchClass(AlphabeticPitchClass(0), 0), 4};
constinit const Pitch Pitch::F3{PitchClass(AlphabeticPitchClass(3), 0), 3};

constinit const Clef Clef::frenchViolin{Pitch(PitchClass(AlphabeticPitchClass(4), 0), 4), 0};
constinit const Clef Clef::treble{Pitch(PitchClass(AlphabeticPitchClass(4), 0), 4), 1};
// The five clefs on C4 differ only in the line, which climbs from 0 to 4; each step up lowers the
// whole staff by two letters.
constinit const Clef Clef::soprano{Pitch(PitchClass(AlphabeticPitchClass(0), 0), 4), 0};
constinit const Clef Clef::mezzoSoprano{Pitch(PitchClass(AlphabeticPitchClass(0), 0), 4), 1};
constinit const Clef Clef::alto{Pitch(PitchClass(AlphabeticPitchClass(0), 0), 4), 2};
constinit const Clef Clef::tenor{Pitch(PitchClass(AlphabeticPitchClass(0), 0), 4), 3};
constinit const Clef Clef::baritoneC{Pitch(PitchClass(AlphabeticPitchClass(0), 0), 4), 4};
constinit const Clef Clef::baritoneF{Pitch(PitchClass(AlphabeticPitchClass(3), 0), 3), 2};
constinit const Clef Clef::bass{Pitch(PitchClass(AlphabeticPitchClass(3), 0), 3), 3};
constinit const Clef Clef::subbass{Pitch(PitchClass(AlphabeticPitchClass(3), 0), 3), 4};

// A diatonic scale added above has to be entered here too, since nothing registers itself.
const std::vector<const DiatonicScale*> allDiatonicScales{
    &DiatonicScale::major,
    &DiatonicScale::minor,
    &DiatonicScale::harmonicMinor,
    &DiatonicScale::melodicMinor,
};

} // namespace orvak::MusicTheory
