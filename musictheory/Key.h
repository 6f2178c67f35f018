#pragma once

#include "musictheory/Chord.h"
#include "musictheory/DiatonicScale.h"
#include "musictheory/NumeralChord.h"
#include "musictheory/PitchClass.h"

#include <string>

namespace orvak::MusicTheory
{

// A spelled tonic with a key type.
class Key
{
public:
    // A named diatonic scale. Unlike chord types, key types compare their
    // names as well.
    class Type
    {
    public:
        Type(std::string name, DiatonicScale scale);

        // Names equal and scales equal (scale names ignored).
        bool operator==(const Type& other) const;

        static const Type major;
        static const Type minor;

    private:
        friend class Key;

        std::string name;
        DiatonicScale scale;
    };

    Key(PitchClass tonic, Type type);
    virtual ~Key();

    PitchClass getTonic() const;
    const Type& getType() const;

    // The chord whose root is the tonic transposed by the chord's numeral.
    Chord getChord(const NumeralChord& chord) const;

    // The seventh chord on degree of the key type's scale. Throws
    // InvalidOperationException when the key has no tonic.
    Chord getSeventhChord(Numeral::Degree degree) const;

private:
    PitchClass tonic;
    Type type;
};

} // namespace orvak::MusicTheory
