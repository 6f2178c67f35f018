/*
 * Builds a processor feature mask by translating scattered cpuid bits into the CpuFeature
 * numbering. Two tables map leaf 1's EDX and ECX bits; AVX state support and the family 0xB bit
 * need extra probes. buildCpuFeatureMask keeps this processor's mask, and getCpuFeatures returns
 * it with optional raw registers.
 */
#include "dsp/platform/CpuFeatures.h"

namespace
{
struct FeatureSource
{
    CpuFeature feature;
    int bit;
};

constexpr FeatureSource kEdxFeatures[] = {
    {kCpuFeatureMmx, 23},
    {kCpuFeatureSse, 25},
    {kCpuFeatureSse2, 26},
};

constexpr FeatureSource kEcxFeatures[] = {
    {kCpuFeatureSse3, 0},    {kCpuFeatureSsse3, 9}, {kCpuFeatureMovbe, 22}, {kCpuFeatureSse41, 19},
    {kCpuFeatureSse42, 20},  {kCpuFeatureAvx, 28},  {kCpuFeatureAes, 25},   {kCpuFeaturePclmulqdq, 1},
    {kCpuFeatureRdrand, 30}, {kCpuFeatureF16c, 29},
};

constexpr int kFamilyB = 0xB;
constexpr int kFamilyBLeaf = 0x20000001;
} // namespace

std::uint64_t computeCpuFeatureMask(CpuidFunction cpuid, Xcr0Function xcr0)
{
    int leaf1[4];
    cpuid(leaf1, 1, 0);
    std::uint64_t mask = 0;
    for (const FeatureSource& f : kEdxFeatures)
        if (isBitSet(leaf1[3], f.bit))
            mask |= f.feature;
    for (const FeatureSource& f : kEcxFeatures)
        if (isBitSet(leaf1[2], f.bit))
            mask |= f.feature;
    if (isOsAvxEnabled(cpuid, xcr0))
        mask |= kCpuFeatureOsAvx;

    const int family = (leaf1[0] >> 8) & 0xF;
    // The extra leaf is read only for this family; elsewhere the mask bit stays clear.
    if (family == kFamilyB)
    {
        int extension[4];
        cpuid(extension, kFamilyBLeaf, 0);
        if (isBitSet(extension[3], 1))
            mask |= kCpuFeatureFamilyB;
    }
    return mask;
}

int buildCpuFeatureMask(std::uint64_t* out)
{
    if (!hasCpuid())
        return 0;
    static const std::uint64_t mask = computeCpuFeatureMask(readCpuid, readXcr0);
    *out = mask;
    return 1;
}

int getCpuFeatures(std::uint64_t* mask, int info[4])
{
    if (!hasCpuid())
        return kCpuQueryNoCpuid;
    if (mask == nullptr)
        return kCpuQueryNullPointer;
    // Must run before the mask is stored, since *mask still carries the caller's tag.
    if (info != nullptr)
    {
        // The leaf and subleaf are passed by value, so readCpuid can overwrite the array that
        // supplied them.
        if (*mask == kCpuInfoTag)
            readCpuid(info, info[0], info[2]);
        else
            readCpuid(info, 1, 0);
    }
    buildCpuFeatureMask(mask);
    return kCpuQuerySuccess;
}
