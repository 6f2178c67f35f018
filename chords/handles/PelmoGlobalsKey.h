#pragma once

#include "musictheory/Key.h"

#include <memory>

namespace PelmoGlobals
{

// A key as the engine's callers see it: a tonic index -1..11 (as for chord
// roots) and a type index, 0 major or 1 minor. The handle owns its
// music-theory key and copies it deeply.
class Key
{
public:
    class Impl;

    // No tonic, major: the engine's key until the caller sets one.
    Key();

    // Raises std::invalid_argument "keyType" for a type other than 0 and 1,
    // then "pitchClass" for a root outside -1..11.
    Key(int root, int type);

    Key(const Key& other);
    Key& operator=(const Key& other);
    ~Key();

    int getRoot() const;
    int getType() const;
    orvak::MusicTheory::Key::Type getKeyType() const;

private:
    std::unique_ptr<Impl> m_impl;
};

} // namespace PelmoGlobals
