/*
 * Marks a chord type's pitch classes with 1 and leaves the rest at the zeros they arrive with.
 */
#include "chords/vocabulary/BinaryChordTemplateGenerator.h"

namespace Pelmo
{

void BinaryChordTemplateGenerator::fillMainTemplate(const orvak::MusicTheory::Chord::Type& type,
                                                    FloatArray& values) const
{
    const int numIntervals = type.getNumIntervals();
    if (numIntervals == 0)
    {
        for (int p = 0; p < 12; ++p)
            values[p] = 1.0f;
        return;
    }
    // The modulo folds wide intervals: 14 semitones land on position 2.
    for (int i = 0; i < numIntervals; ++i)
        values[type.getInterval(i).getNumSemitones() % 12] = 1.0f;
}

} // namespace Pelmo
