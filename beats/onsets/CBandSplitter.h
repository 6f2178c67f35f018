#pragma once

#include "dsp/buffers/FloatArray.h"
#include "dsp/memory/AlignedObject.h"

// Lets the onset tracker choose its frequency bands from the audio: it keeps
// a long-term average magnitude spectrum and, for every power-of-two width
// from bin 0, how unevenly the level spectrum spreads over that width; a band
// update then splits the spectrum recursively at the long-term spectrum's
// centroid.
class CBandSplitter : public CAlignedObject
{
public:
    // An even level spectrum over the width of the current top bin lets a
    // split happen only while its accumulated spread stays below this.
    static constexpr float kSpreadLimit = 12000.0f;

    // iNumOfBins bins (a power of two), iFramesPerUpdate frames (at least 1)
    // between band updates, splits not below bin iLowestSplit. Raises
    // std::bad_alloc.
    CBandSplitter(int iNumOfBins, int iFramesPerUpdate, int iLowestSplit);

    // Adds one frame's magnitude spectrum to the long-term spectrum and the
    // spreads, each weighted by 1 / frames per update.
    void addFrame(const float* pfMagnitudes);

    // Writes the band edges (count + 1 ascending bins from 0 to the bin count)
    // for the statistics gathered so far and answers the band count, at most
    // iMaxBands.
    int findBands(int* piEdges, int iMaxBands) const;

    // Starts a new long-term spectrum; the spreads keep growing.
    void clearLongTerm();
    // Forgets the long-term spectrum and the spreads.
    void reset();

    const float* getLongTerm() const { return m_longTerm.data; }
    // One value per power-of-two width 2^k from bin 0, index k = 0 .. log2
    // (bins); index 0 stays 0.
    const float* getSpread() const { return m_spread.data; }

    // The splitting itself: while the lowest split bin lies below the top
    // (first the bin count), the centroid of pfLongTerm over bins 1 .. top - 1
    // becomes a split point when it lies below half the top, at or above the
    // lowest split bin, and the spread of the top's width is below the
    // limit; the top then falls to the centroid. Ends when the centroid no
    // longer falls or iMaxBands bands are found. Writes the edges to piEdges
    // (iMaxBands + 1 entries) and answers the band count.
    static int splitAtCentroids(const float* pfLongTerm, const float* pfSpread, int iNumOfBins, int iLowestSplit,
                                int iMaxBands, int* piEdges);

private:
    int m_numOfBins;
    int m_numOfLevels; // 1 + log2 (bins)
    float m_framesPerUpdate;
    int m_lowestSplit;
    FloatArray m_longTerm;
    FloatArray m_level;
    FloatArray m_spread;
};
