#pragma once

class CBeatMarks;

// Replaces raw onset strengths by one onset per group: repeatedly the
// strongest onset left with a value above 0 becomes a head and takes every
// neighbour in list order closer than iMergeDistance samples. Heads keep
// their list order and get 1 - e^(-3 sum / G), where sum is the group's total
// strength and G the largest total; everything else is removed. Marks must be
// in ascending position order.
void groupOnsets(CBeatMarks& onsets, int iMergeDistance);
