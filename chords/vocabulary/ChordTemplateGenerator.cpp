/*
 * Supplies the bass template shared by the generators, stressing the root over the other chord
 * tones.
 */
#include "chords/vocabulary/ChordTemplateGenerator.h"

namespace Pelmo
{

using orvak::MusicTheory::Interval;

void ChordTemplateGenerator::fillBassTemplate(const orvak::MusicTheory::Chord::Type& type, FloatArray& values) const
{
    const int numIntervals = type.getNumIntervals();
    if (numIntervals == 0)
    {
        for (int p = 0; p < 12; ++p)
            values[p] = 1.0f;
        return;
    }
    for (int i = 0; i < numIntervals; ++i)
    {
        const Interval interval = type.getInterval(i);
        // This assigns rather than adds, so of two intervals folding to one position the later one
        // decides.
        values[interval.getNumSemitones() % 12] = interval == Interval::unison ? 1.0f : 0.5f;
    }
}

} // namespace Pelmo
