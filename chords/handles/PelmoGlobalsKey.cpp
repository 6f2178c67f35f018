#include "chords/handles/PelmoGlobalsKey.h"

#include "chords/handles/HandleIndices.h"

#include <utility>

namespace PelmoGlobals
{

using MusicTheoryKey = orvak::MusicTheory::Key;

class Key::Impl
{
public:
    explicit Impl(const MusicTheoryKey& value) : key(value) {}
    virtual ~Impl() = default;

    MusicTheoryKey key;
};

Key::Key() : Key(-1, 0) {}

Key::Key(int root, int type)
{
    // The type is checked before the root.
    MusicTheoryKey::Type keyType = keyTypeFromIndex(type);
    m_impl = std::make_unique<Impl>(MusicTheoryKey(pitchClassFromIndex(root), std::move(keyType)));
}

Key::Key(const Key& other) : m_impl(std::make_unique<Impl>(other.m_impl->key)) {}

Key& Key::operator=(const Key& other)
{
    // The copy is made before the old key goes, so a failed allocation
    // leaves this handle as it was.
    if (this != &other)
        m_impl = std::make_unique<Impl>(other.m_impl->key);
    return *this;
}

Key::~Key() = default;

int Key::getRoot() const
{
    return indexOfPitchClass(m_impl->key.getTonic());
}

int Key::getType() const
{
    return indexOfKeyType(m_impl->key.getType());
}

MusicTheoryKey::Type Key::getKeyType() const
{
    return m_impl->key.getType();
}

} // namespace PelmoGlobals
