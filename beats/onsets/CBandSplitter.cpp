/*
 * Gathers statistics over successive magnitude spectra and derives band edges from them on
 * request. addFrame accumulates what findBands later hands to splitAtCentroids: the average
 * spectrum, which places the splits, and the level spreads, which can veto them. The level
 * spectrum is scratch, rewritten by each frame. The average is a plain running sum, so it is a
 * true mean only when clearLongTerm follows every iFramesPerUpdate frames.
 */
#include "beats/onsets/CBandSplitter.h"

#include "dsp/vectorops/VectorOps.h"

#include <bit>
#include <cmath>

CBandSplitter::CBandSplitter(int iNumOfBins, int iFramesPerUpdate, int iLowestSplit)
    : m_numOfBins(iNumOfBins), m_numOfLevels(std::bit_width(static_cast<unsigned>(iNumOfBins))),
      m_framesPerUpdate(static_cast<float>(iFramesPerUpdate)), m_lowestSplit(iLowestSplit)
{
    m_longTerm.allocate(m_numOfBins);
    m_level.allocate(m_numOfBins);
    m_spread.allocate(m_numOfLevels);
}

void CBandSplitter::addFrame(const float* pfMagnitudes)
{
    for (int j = 0; j < m_numOfBins; ++j)
        m_longTerm[j] += pfMagnitudes[j] / m_framesPerUpdate;
    // A silent bin gets level 0, because log10 of 0 is minus infinity and would spoil the mean and
    // the accumulated spreads.
    for (int j = 0; j < m_numOfBins; ++j)
        m_level[j] = pfMagnitudes[j] == 0.0f ? 0.0f : 20.0f * std::log10(pfMagnitudes[j]);

    for (int k = 1; k < m_numOfLevels; ++k)
    {
        const int width = 1 << k;
        float mean = 0.0f;
        for (int j = 0; j < width; ++j)
            mean += m_level[j];
        mean /= static_cast<float>(width);
        float sum = 0.0f;
        for (int j = 0; j < width; ++j)
            sum += (m_level[j] - mean) * (m_level[j] - mean);
        m_spread[k] += sum / m_framesPerUpdate;
    }
}

int CBandSplitter::findBands(int* piEdges, int iMaxBands) const
{
    return splitAtCentroids(m_longTerm.data, m_spread.data, m_numOfBins, m_lowestSplit, iMaxBands, piEdges);
}

void CBandSplitter::clearLongTerm()
{
    vectorOps.setZero(m_longTerm.data, m_numOfBins);
}

void CBandSplitter::reset()
{
    vectorOps.setZero(m_longTerm.data, m_numOfBins);
    vectorOps.setZero(m_level.data, m_numOfBins);
    vectorOps.setZero(m_spread.data, m_numOfLevels);
}

int CBandSplitter::splitAtCentroids(const float* pfLongTerm, const float* pfSpread, int iNumOfBins, int iLowestSplit,
                                    int iMaxBands, int* piEdges)
{
    // Split points are found from the top down, so each new one is the
    // lowest so far; they fill the edges from the top.
    int count = 1;
    int top = iNumOfBins;
    float centroid = 0.0f;
    while (iLowestSplit < top && count < iMaxBands)
    {
        float sum = 0.0f;
        float weighted = 0.0f;
        for (int j = 1; j < top; ++j)
        {
            sum += pfLongTerm[j];
            weighted += static_cast<float>(j) * pfLongTerm[j];
        }
        // Without energy below the top the last centroid stands.
        if (sum != 0.0f)
            centroid = weighted / sum;
        // Spreads exist per power of two, so the top is rounded down: 300 reads index 8, the first
        // 256 bins.
        const int octave = std::bit_width(static_cast<unsigned>(top)) - 1;
        if (centroid < 0.5f * static_cast<float>(top) && centroid >= static_cast<float>(iLowestSplit) &&
            pfSpread[octave] < kSpreadLimit)
        {
            piEdges[iMaxBands - count] = static_cast<int>(centroid);
            ++count;
        }
        // The top falls even when no split was recorded. A centroid that stays put, as when no
        // energy lies below it, has to end the loop, which would otherwise repeat forever.
        const int next = static_cast<int>(centroid);
        if (next >= top)
            break;
        top = next;
    }

    // Move the split points, lowest first, down behind edge 0.
    piEdges[0] = 0;
    // With iMaxBands 10 and splits at 100 then 30, entries 8 and 9 move to 1 and 2.
    for (int b = 1; b < count; ++b)
        piEdges[b] = piEdges[iMaxBands - count + b];
    piEdges[count] = iNumOfBins;
    return count;
}
