#pragma once

#include <span>

namespace rhythm
{
// The share of true bar starts with an estimated downbeat within 70 ms.
double downbeatHitRate(std::span<const double> barStarts, std::span<const double> downbeats);

// The share of true chord changes with a mark within 50 ms: chords can change
// only on marks, and a chromagram row of the chord engine lasts about 50 ms.
double chordChangeRecall(std::span<const double> chordChanges, std::span<const double> marks);
} // namespace rhythm
