/*
 * Turns a sample rate into frame, hop and window lengths, and those lengths into power-of-two ring
 * sizes.
 */
#include "beats/bars/SegmentFeatureSizes.h"

#include <algorithm>
#include <bit>

int getChromaFftSize(int iSampleRate)
{
    // The small addend keeps a quotient just under a whole number from truncating down; 96000 Hz
    // gives 2 and so 8192.
    const int b = static_cast<int>(iSampleRate / 44100.0 + 0.00001);
    if (b >= 1)
        return 4096 * static_cast<int>(std::bit_ceil(static_cast<unsigned>(b)));
    if (iSampleRate > 22049)
        return 2048;
    if (iSampleRate > 11024)
        return 1024;
    return 512;
}

int getChromaHopSize(int iSampleRate)
{
    return static_cast<int>(0.02322 * iSampleRate + 0.5);
}

int getChromaRingSize(int iFftSize)
{
    return static_cast<int>(std::bit_ceil(2u * static_cast<unsigned>(std::max(iFftSize, 4096))));
}

int getBassWindowLength(int iSampleRate, float fWindowInS)
{
    return static_cast<int>(static_cast<double>(fWindowInS) * iSampleRate + 0.5);
}

int getBassRingSize(int iWindowLength)
{
    // The lower bound of 1 gives an empty window a ring of one value.
    return static_cast<int>(std::bit_ceil(static_cast<unsigned>(std::max(iWindowLength, 1))));
}
