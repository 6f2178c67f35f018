#pragma once

namespace orvak::MusicTheory
{

// A spelled interval: an interval number and a size in semitones, so the
// major third 3/4 and the diminished fourth 4/4 differ.
class Interval
{
public:
    // 1 unison, 2 second, ..., 8 octave, ..., 13 thirteenth; -n is the
    // descending interval of number n; 0 is none. Any value is accepted.
    class Number
    {
    public:
        constexpr Number(int number) : value(number) {}
        constexpr virtual ~Number() {}

        bool operator==(const Number& other) const;

        // Letter steps spanned, signed: a third spans 2, a descending third -2,
        // unison and none 0.
        int getNumSteps() const;

        // Replaces the number by the ascending number within one octave that
        // reaches the same letter (8 becomes 1, -2 becomes 7). Throws
        // InvalidOperationException on none.
        void mapToBaseOctave();

        static const Number none;
        static const Number unison;
        static const Number second;
        static const Number third;
        static const Number fourth;
        static const Number fifth;
        static const Number sixth;
        static const Number seventh;
        static const Number octave;
        static const Number ninth;
        static const Number tenth;
        static const Number eleventh;
        static const Number twelfth;
        static const Number thirteenth;

    private:
        int value;
    };

    constexpr Interval(Number intervalNumber, int numSemitones) : number(intervalNumber), semitones(numSemitones) {}
    constexpr virtual ~Interval() {}

    Number getNumber() const;
    int getNumSemitones() const;

    // Number and semitones equal.
    bool operator==(const Interval& other) const;

    // Compare the semitones only: 4/4 and 3/4 are unequal, yet neither is
    // below the other.
    bool operator<(const Interval& other) const;
    bool operator<=(const Interval& other) const;

    // Maps the number into 1..7 and the semitones into 0..11. Throws
    // InvalidOperationException, before changing anything, when the number
    // is none.
    void mapToBaseOctave();

    static const Interval unison;
    static const Interval minorSecond;
    static const Interval majorSecond;
    static const Interval minorThird;
    static const Interval majorThird;
    static const Interval diminishedFourth;
    static const Interval perfectFourth;
    static const Interval augmentedFourth;
    static const Interval diminishedFifth;
    static const Interval perfectFifth;
    static const Interval augmentedFifth;
    static const Interval minorSixth;
    static const Interval majorSixth;
    static const Interval diminishedSeventh;
    static const Interval minorSeventh;
    static const Interval majorSeventh;
    static const Interval octave;
    static const Interval minorNinth;
    static const Interval majorNinth;
    static const Interval perfectEleventh;
    static const Interval augmentedEleventh;
    static const Interval minorThirteenth;
    static const Interval majorThirteenth;

private:
    Number number;
    int semitones;
};

} // namespace orvak::MusicTheory
