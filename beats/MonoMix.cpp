/*
 * Averages the channels of a block into one buffer and checks channel pointers.
 */
#include "beats/MonoMix.h"

#include "dsp/VectorOps.h"

#include <algorithm>

void mixToMono(float* pfMono, float* const* ppfInput, int iNumOfChannels, int iOffset, int iNumOfFrames)
{
    std::copy_n(ppfInput[0] + iOffset, iNumOfFrames, pfMono);
    if (iNumOfChannels == 1)
        return;
    for (int c = 1; c < iNumOfChannels; ++c)
        vectorOps.add(pfMono, ppfInput[c] + iOffset, iNumOfFrames);
    // Two channels holding 0.5 and 0.25 sum to 0.75; the factor 1/2 makes that 0.375.
    vectorOps.multiplyConstant(pfMono, 1.0f / static_cast<float>(iNumOfChannels), iNumOfFrames);
}

bool hasAllChannels(float* const* ppfInput, int iNumOfChannels)
{
    // The array itself is tested first, because none_of reads from it.
    return ppfInput != nullptr && std::none_of(ppfInput, ppfInput + iNumOfChannels, [](const float* p) { return p == nullptr; });
}
