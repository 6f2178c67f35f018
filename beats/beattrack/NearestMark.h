#pragma once

#include "beats/marks/BeatMark.h"

#include <cstdint>

// Walks from index iFrom while the next mark lies strictly nearer to iTarget
// and answers where it stopped: for ascending positions, the first of the
// nearest marks from iFrom on. iFrom must lie in 0 .. iNumOfMarks-1.
int scanToNearestMark(const BeatMark* pMarks, int iNumOfMarks, int iFrom, std::int64_t iTarget);
