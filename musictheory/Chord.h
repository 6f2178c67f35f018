#pragma once

#include "musictheory/Interval.h"
#include "musictheory/PitchClass.h"

#include <string>
#include <vector>

namespace orvak::MusicTheory
{

// A spelled root with a chord type. The chord's tones are the root
// transposed by each interval of the type, in the type's order.
class Chord
{
public:
    // A named set of intervals above a root, strictly ascending by
    // semitones. Types compare as interval sets; their names play no part.
    class Type
    {
    public:
        // Throws InvalidArgumentException for "intervals" on the first of:
        // fewer than two intervals; then, interval by interval, one that
        // occurs more than once, one below the unison, one not above the one
        // before it.
        Type(std::string name, std::vector<Interval> intervals);

        // A type without intervals, unchecked: the no-chord type "N".
        explicit Type(std::string name);

        int getNumIntervals() const;

        // Requires 0 <= i < getNumIntervals(); the index is not checked.
        Interval getInterval(int i) const;

        // Some interval of the type has this interval number.
        bool containsNumber(const Interval::Number& number) const;

        // Same number of intervals, and every interval of this type occurs in
        // the other. Every type without intervals equals "N".
        bool operator==(const Type& other) const;
        bool operator!=(const Type& other) const;

        // The first type of allChordTypes with exactly the given intervals,
        // in any order, or null. An empty list finds "N". Not to be called
        // from another file's static initialisation.
        static const Type* find(const std::vector<Interval>& intervals);

        static const Type noChord;
        static const Type power;
        static const Type major;
        static const Type minor;
        static const Type diminished;
        static const Type augmented;
        static const Type suspendedSecond;
        static const Type suspendedFourth;
        static const Type majorSeventh;
        static const Type minorSeventh;
        static const Type dominantSeventh;
        static const Type diminishedSeventh;
        static const Type halfDiminishedSeventh;
        static const Type majorSixth;
        static const Type minorSixth;
        static const Type dominantNinth;
        static const Type majorNinth;
        static const Type minorNinth;

    private:
        friend class Chord;

        std::string name;
        std::vector<Interval> intervals;
    };

    Chord(PitchClass root, Type type);
    virtual ~Chord();

    PitchClass getRoot() const;
    const Type& getType() const;

    // The number of chord tones, root included; 0 for "N".
    int getNumPitchClasses() const;

    // Tone iAtIndex: the root transposed by interval iAtIndex of the type.
    // Throws OutOfRangeException outside 0..getNumPitchClasses()-1.
    PitchClass getPitchClass(int iAtIndex) const;

    // Roots equal by spelling and types equal as interval sets.
    bool operator==(const Chord& other) const;

    // The label shown to the user: root, ":" and type name, as in "C#:min7";
    // the type name alone ("N") for a type without intervals.
    std::string getName() const;

private:
    PitchClass root;
    Type type;
};

// The 18 chord types from "N" to "min9", in the order find searches them.
// Built at start-up: not to be read by another file's static initialisation.
extern const std::vector<const Chord::Type*> allChordTypes;

} // namespace orvak::MusicTheory
