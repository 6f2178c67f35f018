#pragma once

#include "beats/marks/BeatMark.h"

#include <vector>

// A tempo read from the beat periods of tracked marks: every mark whose tempo
// lies strictly between 50 and 240 BPM counts in the bin of its beat period,
// bins 100 samples wide; the first fullest bin's period is the answer.
class BeatPeriodHistogram
{
public:
    // Raises std::bad_alloc.
    explicit BeatPeriodHistogram(int iSampleRate);

    // Bins are numbered by period in hundreds of samples: from the bin of 240
    // BPM to the bin of 50 BPM.
    int getLowestBin() const { return m_lowestBin; }
    int getNumOfBins() const { return static_cast<int>(m_counts.size()); }
    // The bin of fTempo, cut to a tenth of a BPM first.
    int findBin(float fTempo) const;
    // The tempo of bin iBin's period, in whole BPM.
    float getBinTempo(int iBin) const;

    // The tempo of the first fullest bin over the marks; 0 when no mark
    // counts.
    float findTempo(const BeatMark* pMarks, int iNumOfMarks);

private:
    double m_sampleRate;
    int m_lowestBin;
    std::vector<int> m_counts;
};
