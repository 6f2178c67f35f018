#pragma once

#include <cstdint>
#include <vector>

namespace rhythm
{
// Voices struck on the same sample make one onset.
struct Onset
{
    std::int64_t sample; // from the first sample of the file
    double seconds;      // sample / sample rate
    unsigned voices;     // a set of Voice bits
};

// What a tracker should find in a fixture. Times are seconds from the first
// sample of the file, lead-in included. Jitter moves the onsets and chord
// changes, never the grid of beats, half beats and bar starts.
struct Truth
{
    int beatsPerBar = 4;
    std::vector<Onset> onsets;
    std::vector<double> beats;
    std::vector<double> tempoAtBeat; // BPM, one per beat
    std::vector<double> halfBeats;   // the marks of the trackers, two per beat
    std::vector<double> barStarts;
    std::vector<double> chordChanges; // where a pad chord starts
};
} // namespace rhythm
