/*
 * Walks the segments once and closes a run as soon as the next segment cannot join, so each input
 * lands in exactly one output and the order is kept. Joining compares direct neighbours only; the
 * state of a run is picked afterwards from the lengths of its members.
 */
#include "chords/decoder/SegmentMerging.h"

#include "chords/vocabulary/ChordTones.h"

#include <cstddef>

namespace
{
const Pelmo::Chord& chordOf(const ChordTemplateSet& templates, const Segment& segment)
{
    return *templates.chords[static_cast<std::size_t>(segment.state)];
}

bool isNoChord(const Pelmo::Chord& chord)
{
    return chord.getType() == orvak::MusicTheory::Chord::Type::noChord;
}

Segment mergeRun(const std::vector<Segment>& segments, std::size_t first, std::size_t last)
{
    Segment merged{segments[first].start, 0, segments[first].state};
    std::int32_t longest = 0;
    for (std::size_t i = first; i <= last; ++i)
    {
        merged.numRows += segments[i].numRows;
        // Lengths 3, 5, 5 with states 0, 4, 7 give 13 rows in state 4, since an equal length does
        // not replace the earlier one.
        if (segments[i].numRows > longest)
        {
            longest = segments[i].numRows;
            merged.state = segments[i].state;
        }
    }
    return merged;
}
} // namespace

std::vector<Segment> mergeSharedTriads(const std::vector<Segment>& segments, const ChordTemplateSet& templates)
{
    std::vector<Segment> merged;
    std::size_t runStart = 0;
    for (std::size_t j = 0; j < segments.size(); ++j)
    {
        const Pelmo::Chord& chord = chordOf(templates, segments[j]);
        // The next segment's type is checked before its tones are read.
        const bool joinsNext = !isNoChord(chord) && j + 1 < segments.size() &&
                               !isNoChord(chordOf(templates, segments[j + 1])) &&
                               haveSameTones(chord, chordOf(templates, segments[j + 1]), 3);
        // Leaving runStart alone keeps the run open. The last segment has no next one, so the
        // final run is always closed.
        if (joinsNext)
            continue;
        merged.push_back(mergeRun(segments, runStart, j));
        runStart = j + 1;
    }
    return merged;
}
