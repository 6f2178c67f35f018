#pragma once

#include "musictheory/Exception.h"

#include <string>
#include <vector>

namespace orvak::MusicTheory
{

// The letters C to B.
inline constexpr int numAlphabeticPitchClasses = 7;

// A letter name without accidental: staff positions 0..6 are C, D, E, F, G,
// A, B; -1 is none.
class AlphabeticPitchClass
{
public:
    // Throws OutOfRangeException unless -1 <= iStaffPosition < 7.
    constexpr explicit AlphabeticPitchClass(int iStaffPosition) : staffPosition(iStaffPosition)
    {
        if (iStaffPosition < -1 || iStaffPosition >= numAlphabeticPitchClasses)
            throw OutOfRangeException("iStaffPosition", "");
    }

    // Constructors and destructors of the small value classes are constexpr
    // so that their constants are built by the compiler: they are then valid
    // before any start-up code runs, in every file.
    constexpr virtual ~AlphabeticPitchClass() {}

    bool operator==(const AlphabeticPitchClass& other) const;

    // 0, 2, 4, 5, 7, 9, 11 above C; -1 for none.
    int getNumSemitones() const;

    // The letter numSteps letter steps above (below when negative), wrapped
    // into C..B. Throws InvalidOperationException on none.
    AlphabeticPitchClass transpose(int numSteps) const;

    // "C" to "B", or "none".
    std::string toString() const;

    static const AlphabeticPitchClass none;
    static const AlphabeticPitchClass C;
    static const AlphabeticPitchClass D;
    static const AlphabeticPitchClass E;
    static const AlphabeticPitchClass F;
    static const AlphabeticPitchClass G;
    static const AlphabeticPitchClass A;
    static const AlphabeticPitchClass B;

private:
    int staffPosition;
};

// none, C, D, E, F, G, A, B. Built at start-up: not to be read by another
// file's static initialisation.
extern const std::vector<const AlphabeticPitchClass*> allAlphabeticPitchClasses;

} // namespace orvak::MusicTheory
