#pragma once

#include "beats/marks/BeatMark.h"
#include "beats/marks/CBeatMarksIf.h"

#include <cstdint>

// A steady grid fitted to a row of tracked marks: the spacing that makes
// marks 32 spacings apart agree best, then the phase at which the grid meets
// the marks around the start position best.
struct GridFit
{
    double spacing; // samples between grid marks
    float tempo;    // BPM, two grid marks per beat
    int offset;     // position of the first grid mark, 0 .. spacing
};

// How the nearest mark to each target is found: from the previous answer
// (the targets ascend), or afresh from mark 0. Both answer the same for
// ascending positions.
enum class NearestScan
{
    resumed,
    literal,
};

// The score of a span of 32 spacings, in samples: for every mark from the
// second on, the mark nearest to its position plus iSpan counts, when its
// weight reaches fWeightThreshold, with a triangular kernel of half-width
// fHalfWidth over the miss.
float scoreGridSpan(const BeatMark* pMarks, int iNumOfMarks, std::int64_t iSpan, float fHalfWidth,
                    float fWeightThreshold, NearestScan scan);

// Fits the grid to the marks for an average tempo fAverageTempo near which
// the spacing is searched (within 1 %) and the start position at which the
// phase is measured. False, with fit untouched, for fewer than 2 marks, an
// average tempo that is not above 0 or whose spacing lies outside 2
// samples to 2^30.
bool fitGrid(const BeatMark* pMarks, int iNumOfMarks, float fAverageTempo, int iSampleRate, int iStartPosition,
             GridFit& fit, NearestScan scan = NearestScan::resumed);

// Appends the grid's marks (value 1, the grid tempo, weight 1) from its
// offset to the first one at or after iLastPosition.
void writeGrid(CBeatMarksIf& grid, const GridFit& fit, int iLastPosition);
