/*
 * Turns either a filter over the library's chord types or a dictionary into template chords,
 * appends them to the given set and records which state is the no-chord. A generator is needed
 * only during the building, because each chord fills its own templates in its constructor.
 */
#include "chords/vocabulary/ChordVocabulary.h"

#include "chords/handles/HandleIndices.h"
#include "chords/handles/PelmoDictionary.h"
#include "chords/vocabulary/BinaryChordTemplateGenerator.h"
#include "chords/vocabulary/ChordTypeFilters.h"
#include "chords/vocabulary/WeightedChordTemplateGenerator.h"
#include "dsp/memory/CScopedPtr.h"

#include <memory>
#include <stdexcept>

using orvak::MusicTheory::Chord;
using orvak::MusicTheory::PitchClass;

namespace
{
// Ownership passes to the caller, which is why both callers wrap the result in a scoped pointer at
// once.
Pelmo::ChordTemplateGenerator* makeGenerator(int generatorKind)
{
    if (generatorKind == 0)
        return new Pelmo::BinaryChordTemplateGenerator;
    if (generatorKind == 1)
        return new Pelmo::WeightedChordTemplateGenerator;
    throw std::invalid_argument("generatorKind");
}
} // namespace

void buildBuiltInTemplates(ChordTemplateSet& set, int filter, int generatorKind)
{
    CScopedPtr<Pelmo::ChordTemplateGenerator> generator(makeGenerator(generatorKind));
    addBuiltInTemplates(set, filter, *generator.get());
}

void addBuiltInTemplates(ChordTemplateSet& set, int filter, const Pelmo::ChordTemplateGenerator& generator)
{
    // The filter is evaluated before the first append, so an invalid one leaves the set as it was.
    for (const Chord::Type* type : filterChordTypes(filter))
        for (int root = 0; root < 12; ++root)
            set.chords.push_back(
                std::make_unique<Pelmo::Chord>(PelmoGlobals::pitchClassFromIndex(root), *type, generator, 1.0f));

    set.chords.push_back(std::make_unique<Pelmo::Chord>(PitchClass::none, Chord::Type::noChord, generator, 1.0f));
    // Taken from the size so that it also holds for a set that was not empty. Starting empty,
    // filter 0 puts 24 chords in states 0 to 23 and the no-chord in 24.
    set.noChordIndex = set.getSize() - 1;
}

void addDictionaryTemplates(ChordTemplateSet& set, const PelmoDictionary& dictionary, int generatorKind)
{
    CScopedPtr<Pelmo::ChordTemplateGenerator> generator(makeGenerator(generatorKind));
    // Entry i becomes state first + i, behind whatever the set already holds.
    const int first = set.getSize();
    const int count = dictionary.getNumOfChords();
    for (int i = 0; i < count; ++i)
    {
        // Back through the indices, so every root is spelled with sharps.
        const PelmoGlobals::Chord chord = dictionary.getChord(i);
        set.chords.push_back(std::make_unique<Pelmo::Chord>(PelmoGlobals::pitchClassFromIndex(chord.getRoot()),
                                                            PelmoGlobals::chordTypeFromIndex(chord.getType()),
                                                            *generator.get(), dictionary.getWeight(i)));
    }
    const int noChordEntry = dictionary.indexOf(PelmoGlobals::Chord(-1, 0));
    // A missing no-chord must stay -1: added to a first of 10 it would name state 9, an unrelated
    // chord.
    set.noChordIndex = noChordEntry == -1 ? -1 : first + noChordEntry;
}
