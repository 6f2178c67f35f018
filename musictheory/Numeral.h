#pragma once

#include "musictheory/Exception.h"
#include "musictheory/Interval.h"

namespace orvak::MusicTheory
{

// A scale step relative to the tonic: a degree and its distance in
// semitones above the tonic (the lowered third of a minor scale is 3/3).
class Numeral
{
public:
    // A scale degree 1..7; compares and converts as a plain integer.
    class Degree
    {
    public:
        // Throws OutOfRangeException unless 1 <= iDegree <= 7.
        constexpr Degree(int iDegree) : value(iDegree)
        {
            if (iDegree < 1 || iDegree > 7)
                throw OutOfRangeException("iDegree", "");
        }

        constexpr operator int() const { return value; }

        static const Degree first;
        static const Degree second;
        static const Degree third;
        static const Degree fourth;
        static const Degree fifth;
        static const Degree sixth;
        static const Degree seventh;

    private:
        int value;
    };

    // Throws OutOfRangeException unless 0 <= iNumSemitones <= 11.
    constexpr Numeral(Degree numeralDegree, int iNumSemitones) : degree(numeralDegree), semitones(iNumSemitones)
    {
        if (iNumSemitones < 0 || iNumSemitones > 11)
            throw OutOfRangeException("iNumSemitones", "");
    }
    constexpr virtual ~Numeral() {}

    // Same degree and same semitones.
    bool operator==(const Numeral& other) const;

    // The interval from the tonic: 4/6 gives the augmented fourth.
    Interval toInterval() const;

    // The ascending interval within one octave from this numeral up to
    // other: from 5/7 to 2/2 it is the fifth 5/7.
    Interval getIntervalTo(const Numeral& other) const;

    static const Numeral I;
    static const Numeral bII;
    static const Numeral II;
    static const Numeral bIII;
    static const Numeral III;
    static const Numeral IV;
    static const Numeral sharpIV;
    static const Numeral bV;
    static const Numeral V;
    static const Numeral bVI;
    static const Numeral VI;
    static const Numeral bVII;
    static const Numeral VII;

private:
    Degree degree;
    int semitones;
};

} // namespace orvak::MusicTheory
