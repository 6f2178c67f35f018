/*
 * Turns chords given relative to a tonic into chords with a real root. For a seventh chord the
 * scale supplies numeral and type, and getChord() then places them on the tonic.
 */
#include "musictheory/Key.h"

#include <utility>

namespace orvak::MusicTheory
{

Key::Type::Type(std::string typeName, DiatonicScale typeScale) : name(std::move(typeName)), scale(std::move(typeScale))
{
}

bool Key::Type::operator==(const Type& other) const
{
    return name == other.name && scale == other.scale;
}

Key::Key(PitchClass keyTonic, Type keyType) : tonic(keyTonic), type(std::move(keyType)) {}

Key::~Key() = default;

PitchClass Key::getTonic() const
{
    return tonic;
}

const Key::Type& Key::getType() const
{
    return type;
}

Chord Key::getChord(const NumeralChord& chord) const
{
    // Only the root is transposed: with tonic D, numeral 5/7 gives root A and the type stays as it
    // is.
    return Chord(tonic.transpose(chord.getNumeral().toInterval()), chord.getType());
}

Chord Key::getSeventhChord(Numeral::Degree degree) const
{
    return getChord(type.scale.getNumeralChord(degree));
}

} // namespace orvak::MusicTheory
