/*
 * Joins a spelled root to an interval set. No tone is stored: each is worked out from the root
 * when asked for, so root and type are the whole state.
 */
#include "musictheory/Chord.h"

#include "musictheory/Exception.h"

#include <utility>

namespace orvak::MusicTheory
{

Chord::Chord(PitchClass chordRoot, Type chordType) : root(chordRoot), type(std::move(chordType)) {}

Chord::~Chord() = default;

PitchClass Chord::getRoot() const
{
    return root;
}

const Chord::Type& Chord::getType() const
{
    return type;
}

int Chord::getNumPitchClasses() const
{
    return type.getNumIntervals();
}

PitchClass Chord::getPitchClass(int iAtIndex) const
{
    if (iAtIndex < 0 || iAtIndex >= getNumPitchClasses())
        throw OutOfRangeException("iAtIndex", "");
    // Index 3 of "min7" is the interval 7/10, so the root is transposed by a seventh of 10
    // semitones.
    return root.transpose(type.getInterval(iAtIndex));
}

bool Chord::operator==(const Chord& other) const
{
    return root == other.root && type == other.type;
}

std::string Chord::getName() const
{
    // A type without intervals equals "N": the label of a no-chord shows no
    // root.
    if (type.getNumIntervals() == 0)
        return type.name;
    return root.toString() + ":" + type.name;
}

} // namespace orvak::MusicTheory
