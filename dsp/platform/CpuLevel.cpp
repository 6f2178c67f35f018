/*
 * Turns cpuid feature bits into one CpuLevel. detectCpuLevel gathers leaf 1 and the feature mask,
 * and chooseCpuLevel tests levels from the highest down, skipping those above cap.
 */
#include "dsp/platform/CpuLevel.h"

#include "dsp/platform/CpuFeatures.h"

namespace
{
constexpr int kEcxSse3 = 0;
constexpr int kEcxSse42 = 20;
constexpr int kEcxOsxsave = 27;
constexpr int kEcxAvx = 28;
constexpr int kEdxSse2 = 26;
constexpr std::uint64_t kSseAndAvxState = 0x6;

bool supportsAvx(int ecx, std::uint64_t featureMask, Xcr0Function xcr0)
{
    // The order matters: xgetbv faults unless the system has set OSXSAVE, so xcr0 comes last.
    return (featureMask & (kCpuFeatureAvx | kCpuFeatureOsAvx)) != 0 && isBitSet(ecx, kEcxAvx) &&
           isBitSet(ecx, kEcxOsxsave) && (xcr0() & kSseAndAvxState) == kSseAndAvxState;
}
} // namespace

CpuLevel chooseCpuLevel(int leaf1Ecx, int leaf1Edx, std::uint64_t featureMask, Xcr0Function xcr0, int cap)
{
    // With cap 5, an AVX processor skips this test and gets level 5 if its SSE4.2 bit is set.
    if (cap >= kCpuLevelAvx && supportsAvx(leaf1Ecx, featureMask, xcr0))
        return kCpuLevelAvx;
    if (cap >= kCpuLevelSse4 && isBitSet(leaf1Ecx, kEcxSse42))
        return kCpuLevelSse4;
    if (cap >= kCpuLevelSse3 && isBitSet(leaf1Ecx, kEcxSse3))
        return kCpuLevelSse3;
    if (cap >= kCpuLevelSse2 && isBitSet(leaf1Edx, kEdxSse2))
        return kCpuLevelSse2;
    return kCpuLevelPortable;
}

CpuLevel detectCpuLevel(int cap)
{
    // With *mask not holding the info tag, getCpuFeatures returns leaf 1.
    std::uint64_t mask = 0;
    int leaf1[4] = {};
    if (getCpuFeatures(&mask, leaf1) != kCpuQuerySuccess)
        return kCpuLevelPortable;
    return chooseCpuLevel(leaf1[2], leaf1[3], mask, readXcr0, cap);
}
