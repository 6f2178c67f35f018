/*
 * Adds separate channel buffers into one and, for the mono mix, scales the sum to the mean.
 */
#include "dsp/signal/MonoMix.h"

#include "dsp/vectorops/VectorOps.h"

#include <algorithm>

void mixToMono(float* pfMono, const float* const* ppfInput, int iNumOfChannels, int iOffset, int iNumOfFrames)
{
    sumChannels(pfMono, ppfInput, iNumOfChannels, iOffset, iNumOfFrames);
    if (iNumOfChannels == 1)
        return;
    vectorOps.multiplyConstant(pfMono, 1.0f / static_cast<float>(iNumOfChannels), iNumOfFrames);
}

bool hasAllChannels(const float* const* ppfInput, int iNumOfChannels)
{
    // The array is tested before none_of reads it; a count of 0 passes.
    return ppfInput != nullptr &&
           std::none_of(ppfInput, ppfInput + iNumOfChannels, [](const float* p) { return p == nullptr; });
}

void sumChannels(float* pfOut, const float* const* ppfInput, int iNumOfChannels, int iOffset, int iNumOfFrames)
{
    // Copying channel 0 overwrites whatever pfOut held, so it needs no clearing, but at least one
    // channel must exist.
    std::copy_n(ppfInput[0] + iOffset, iNumOfFrames, pfOut);
    for (int c = 1; c < iNumOfChannels; ++c)
        vectorOps.add(pfOut, ppfInput[c] + iOffset, iNumOfFrames);
}
