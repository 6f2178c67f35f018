/*
 * Fills the treble template by each interval's number, so that tones beyond the triad weigh more
 * than the triad itself.
 */
#include "chords/vocabulary/WeightedChordTemplateGenerator.h"

namespace Pelmo
{

using orvak::MusicTheory::Interval;

void WeightedChordTemplateGenerator::fillMainTemplate(const orvak::MusicTheory::Chord::Type& type,
                                                      FloatArray& values) const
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
        const Interval::Number number = interval.getNumber();
        // The number decides, not the size in semitones, so a minor third or an altered fifth
        // still counts as a triad tone.
        const bool triadTone = number == Interval::Number::unison || number == Interval::Number::third ||
                               number == Interval::Number::fifth;
        values[interval.getNumSemitones() % 12] = triadTone ? 1.0f : 1.5f;
    }
}

} // namespace Pelmo
