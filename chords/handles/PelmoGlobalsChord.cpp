/*
 * Wraps a music-theory chord in an owned heap object, with a null pointer standing for the empty
 * handle. Comparison and the getters read through valueOf, which puts a shared no-chord in place
 * of null, so they need no check of their own. Copying goes through copyOf instead, which keeps
 * the null.
 */
#include "chords/handles/PelmoGlobalsChord.h"

#include "chords/handles/HandleIndices.h"
#include "musictheory/Chord.h"

#include <utility>

namespace PelmoGlobals
{

using MusicTheoryChord = orvak::MusicTheory::Chord;

class Chord::Impl
{
public:
    explicit Impl(const MusicTheoryChord& value) : chord(value) {}
    virtual ~Impl() = default;

    MusicTheoryChord chord;
};

namespace
{
// Built on the first call, because the constants it reads are themselves only built at start-up.
const MusicTheoryChord& noChord()
{
    static const MusicTheoryChord value(orvak::MusicTheory::PitchClass::none, MusicTheoryChord::Type::noChord);
    return value;
}

const MusicTheoryChord& valueOf(const Chord::Impl* impl)
{
    return impl != nullptr ? impl->chord : noChord();
}

std::unique_ptr<Chord::Impl> copyOf(const Chord::Impl* impl)
{
    // Null stays null, so isEmpty() gives the same answer on a copy.
    return impl != nullptr ? std::make_unique<Chord::Impl>(impl->chord) : nullptr;
}
} // namespace

Chord::Chord() noexcept = default;

Chord::Chord(int root, int type)
{
    // The type is checked before the root.
    MusicTheoryChord::Type chordType = chordTypeFromIndex(type);
    m_impl = std::make_unique<Impl>(MusicTheoryChord(pitchClassFromIndex(root), std::move(chordType)));
}

Chord::Chord(const MusicTheoryChord& chord) : m_impl(std::make_unique<Impl>(chord)) {}

Chord::Chord(const Chord& other) : m_impl(copyOf(other.m_impl.get())) {}

Chord& Chord::operator=(const Chord& other)
{
    // The copy is made before the old chord goes, so a failed allocation
    // leaves this handle as it was.
    if (this != &other)
        m_impl = copyOf(other.m_impl.get());
    return *this;
}

Chord::~Chord() = default;

bool Chord::operator==(const Chord& other) const
{
    // An empty handle therefore equals Chord(-1, 0), although only the first one is isEmpty().
    return valueOf(m_impl.get()) == valueOf(other.m_impl.get());
}

int Chord::getRoot() const
{
    return indexOfPitchClass(valueOf(m_impl.get()).getRoot());
}

int Chord::getType() const
{
    return indexOfChordType(valueOf(m_impl.get()).getType());
}

std::string Chord::getName() const
{
    return valueOf(m_impl.get()).getName();
}

} // namespace PelmoGlobals
