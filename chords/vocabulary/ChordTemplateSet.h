#pragma once

#include "chords/vocabulary/PelmoChord.h"

#include <memory>
#include <vector>

// The decoder's vocabulary: one template chord per state, in state order, and
// the state of the no-chord (-1 until set).
struct ChordTemplateSet
{
    int noChordIndex = -1;
    std::vector<std::unique_ptr<Pelmo::Chord>> chords;

    int getSize() const noexcept { return static_cast<int>(chords.size()); }
};
