#pragma once

#include "beats/BeatMark.h"

#include <cstdint>

// The prevailing tempo of a row of marks: their tempi in bins of 10 BPM from
// the lowest, and the mean of the tempi from 5 BPM below the first fullest
// bin's centre to 15 BPM above it (inclusive). 0 for no marks. piBins is
// scratch for iNumOfMarks values.
float findAverageTempo(const BeatMark* pMarks, int iNumOfMarks, std::int64_t* piBins);
