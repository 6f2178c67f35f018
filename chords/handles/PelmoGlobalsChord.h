#pragma once

#include <memory>
#include <string>

namespace orvak::MusicTheory
{
class Chord;
}

namespace PelmoGlobals
{

// A chord as the engine's callers see it: a root index -1..11 (-1 none, else
// C, C#, ..., B) and a type index 0..11 (N, maj, min, dim, aug, maj7, min7, 7,
// dim7, hdim7, maj6, min6); root -1 with type 0 is the no-chord. The handle
// owns its music-theory chord and copies it deeply.
//
// A default handle is empty: it owns no chord and answers as the no-chord
// does. Results and dictionaries hand one out for an index they do not hold.
class Chord
{
public:
    class Impl;

    Chord() noexcept;

    // Raises std::invalid_argument "chordType" for a type outside 0..11,
    // then "pitchClass" for a root outside -1..11. The pair itself is not
    // checked: root -1 with type 1 is a valid handle.
    Chord(int root, int type);

    // The root and type of a music-theory chord, such as a decoder state's
    // template chord. Taking the base class keeps the engine's own
    // namespace out of the headers a client includes.
    explicit Chord(const orvak::MusicTheory::Chord& chord);

    Chord(const Chord& other);
    Chord& operator=(const Chord& other);
    ~Chord();

    // Same root spelling and same interval set.
    bool operator==(const Chord& other) const;

    // Raise std::invalid_argument "pitchClass" or "chordType" for a root or
    // type that has no index (a template spelled with flats, say).
    int getRoot() const;
    int getType() const;

    // "N" for the no-chord, else root, colon and type name: "C#:min7".
    std::string getName() const;

    bool isEmpty() const noexcept { return m_impl == nullptr; }

private:
    std::unique_ptr<Impl> m_impl;
};

} // namespace PelmoGlobals
