/*
 * Tells whether this processor reaches each kernel level, asking detectCpuLevel on the first call
 * and keeping the answer for later ones.
 */
#include "support/kernels/KernelSetLevels.h"

#include "dsp/platform/CpuLevel.h"

bool avxAvailable()
{
    static const bool available = detectCpuLevel(kCpuLevelAvx) == kCpuLevelAvx;
    return available;
}

bool sse4Available()
{
    static const bool available = detectCpuLevel(kCpuLevelSse4) >= kCpuLevelSse4;
    return available;
}

bool sse3Available()
{
    static const bool available = detectCpuLevel(kCpuLevelSse3) >= kCpuLevelSse3;
    return available;
}
