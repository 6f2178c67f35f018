#pragma once

#include "chords/vocabulary/ChordTemplateSet.h"

class PelmoDictionary;

namespace Pelmo
{
class ChordTemplateGenerator;
}

// The vocabularies the decoder states come from. Generator kind 0 is the
// binary generator, 1 the weighted one; any other kind raises
// std::invalid_argument "generatorKind". Filters as for filterChordTypes.

// addBuiltInTemplates with a generator of the given kind, released afterwards.
void buildBuiltInTemplates(ChordTemplateSet& set, int filter, int generatorKind);

// Appends one template of weight 1 per accepted type (outer loop, library
// order) and root (inner loop, C to B spelled with sharps), so a chord's
// state is 12 x (its type's position among the accepted types) + root; then
// the no-chord, which becomes the no-chord state.
void addBuiltInTemplates(ChordTemplateSet& set, int filter, const Pelmo::ChordTemplateGenerator& generator);

// Appends one template per dictionary entry, in order, weighted by the
// entry's weight; the no-chord state is the dictionary's no-chord entry, -1
// when it has none.
void addDictionaryTemplates(ChordTemplateSet& set, const PelmoDictionary& dictionary, int generatorKind);
