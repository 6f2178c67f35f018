#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

// The largest piece of a block the onset tracker and the bar analysis take
// at once; the trackers cut larger blocks.
constexpr int kLargestPiece = 32768;

// Calls f(ppfPiece, n) for the consecutive pieces of at most iMaxPiece frames
// of a block, ppfPiece pointing at the piece in every channel; pieceChannels
// holds one pointer per channel.
template <typename F>
void forEachPiece(float* const* ppfInput, int iNumOfFrames, int iMaxPiece, std::vector<float*>& pieceChannels, F&& f)
{
    for (int offset = 0; offset < iNumOfFrames; offset += iMaxPiece)
    {
        for (std::size_t c = 0; c < pieceChannels.size(); ++c)
            pieceChannels[c] = ppfInput[c] + offset;
        f(pieceChannels.data(), std::min(iMaxPiece, iNumOfFrames - offset));
    }
}
