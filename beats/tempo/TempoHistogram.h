#pragma once

#include "beats/marks/BeatMark.h"

#include <cstdint>
#include <vector>

// The prevailing tempo of a row of marks: their tempi in bins of fBinWidth
// BPM from the lowest, and the mean of the tempi from half a bin below the
// first fullest bin's centre to one and a half bins above it (inclusive). 0
// for no marks. piBins is scratch for iNumOfMarks values.
float findAverageTempo(const BeatMark* pMarks, int iNumOfMarks, float fBinWidth, std::int64_t* piBins);

// findAverageTempo with its scratch kept from call to call.
class AverageTempo
{
public:
    explicit AverageTempo(float fBinWidth) : m_binWidth(fBinWidth) {}

    // 0 also when the scratch cannot grow.
    float find(const BeatMark* pMarks, int iNumOfMarks);

private:
    float m_binWidth;
    std::vector<std::int64_t> m_bins;
};
