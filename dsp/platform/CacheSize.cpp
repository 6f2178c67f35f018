/*
 * Finds the size of the largest data or unified cache through cpuid. findLargestCacheSize picks
 * the source: the cache geometry in leaf 4 when the processor has that leaf, otherwise the
 * one-byte descriptors of leaf 2, looked up in a fixed table. The helpers take the cpuid function
 * as a parameter, so the search works on whatever registers it supplies; getLargestCacheSize binds
 * it to the real instruction and keeps the answer.
 */
#include "dsp/platform/CacheSize.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <iterator>

namespace
{
struct CacheDescriptor
{
    int code;
    int bytes;
};

constexpr int kKiB = 1024;
constexpr int kMiB = 1024 * 1024;

// Ordered from the largest size down, so the first code found is the largest
// cache described.
constexpr CacheDescriptor kCacheDescriptors[] = {
    {0xEC, 24 * kMiB},  {0xEB, 18 * kMiB},  {0x4D, 16 * kMiB},  {0xEA, 12 * kMiB},  {0x4C, 12 * kMiB},
    {0xE4, 8 * kMiB},   {0xDE, 8 * kMiB},   {0x4B, 8 * kMiB},   {0x47, 8 * kMiB},   {0x4E, 6 * kMiB},
    {0x4A, 6 * kMiB},   {0xE3, 4 * kMiB},   {0xDD, 4 * kMiB},   {0xD8, 4 * kMiB},   {0x49, 4 * kMiB},
    {0x29, 4 * kMiB},   {0x46, 4 * kMiB},   {0x48, 3 * kMiB},   {0xE2, 2 * kMiB},   {0xDC, 2 * kMiB},
    {0xD7, 2 * kMiB},   {0xD2, 2 * kMiB},   {0x25, 2 * kMiB},   {0x7D, 2 * kMiB},   {0x85, 2 * kMiB},
    {0x45, 2 * kMiB},   {0xD6, 1 * kMiB},   {0xD1, 1 * kMiB},   {0x23, 1 * kMiB},   {0x87, 1 * kMiB},
    {0x7C, 1 * kMiB},   {0x78, 1 * kMiB},   {0x84, 1 * kMiB},   {0x44, 1 * kMiB},   {0xD0, 512 * kKiB},
    {0x22, 512 * kKiB}, {0x7B, 512 * kKiB}, {0x80, 512 * kKiB}, {0x86, 512 * kKiB}, {0x3E, 512 * kKiB},
    {0x7F, 512 * kKiB}, {0x83, 512 * kKiB}, {0x43, 512 * kKiB}, {0x3D, 384 * kKiB}, {0x21, 256 * kKiB},
    {0x7A, 256 * kKiB}, {0x82, 256 * kKiB}, {0x3C, 256 * kKiB}, {0x3F, 256 * kKiB}, {0x42, 256 * kKiB},
    {0x3A, 192 * kKiB}, {0x79, 128 * kKiB}, {0x39, 128 * kKiB}, {0x3B, 128 * kKiB}, {0x41, 128 * kKiB},
};
static_assert(std::size(kCacheDescriptors) == 55);

constexpr int kCacheTypeNone = 0;
constexpr int kCacheTypeInstruction = 2;
constexpr int kCacheLeafSubleaves = 32;

// Leaf 4 describes one cache per subleaf until a subleaf of type 0.
CacheSizeAnswer walkDeterministicCacheLeaf(CpuidFunction cpuid)
{
    // Zero doubles as "nothing found": each geometry field is stored minus one, so an ordinary
    // described cache contributes a nonzero size.
    std::uint64_t largest = 0;
    // The bound ends the walk even if cpuid never answers type 0.
    for (int subleaf = 0; subleaf < kCacheLeafSubleaves; ++subleaf)
    {
        int regs[4];
        cpuid(regs, 4, subleaf);
        const int type = regs[0] & 0x1F;
        if (type == kCacheTypeNone)
            break;
        // Skipped rather than ending the walk: a later subleaf may describe a larger unified
        // cache.
        if (type == kCacheTypeInstruction)
            continue;
        // EBX 0x01C0003F with ECX 63 decodes to 64-byte lines, 1 partition, 8 ways and 64 sets: 64
        // * 1 * 8 * 64 = 32768 bytes.
        const auto ebx = static_cast<std::uint32_t>(regs[1]);
        const std::uint64_t lineSize = (ebx & 0xFFF) + 1;
        const std::uint64_t partitions = ((ebx >> 12) & 0x3FF) + 1;
        const std::uint64_t ways = ((ebx >> 22) & 0x3FF) + 1;
        const std::uint64_t sets = static_cast<std::uint64_t>(static_cast<std::uint32_t>(regs[2])) + 1;
        largest = std::max(largest, lineSize * partitions * ways * sets);
    }
    if (largest == 0)
        return {kCpuQueryNothingFound, 0};
    // A size no real cache reaches still fits the answer rather than wrapping.
    return {kCpuQuerySuccess, static_cast<int>(std::min<std::uint64_t>(largest, INT_MAX))};
}
} // namespace

int lookupCacheDescriptor(CpuidFunction cpuid)
{
    int regs[4];
    cpuid(regs, 2, 0);
    if ((regs[0] & 0xFF) != 1)
        return -1;

    // A register with bit 31 set holds no descriptors; AL is the call count,
    // not a descriptor.
    unsigned char codes[16];
    int codeCount = 0;
    for (int r = 0; r < 4; ++r)
    {
        if (isBitSet(regs[r], 31))
            continue;
        const auto value = static_cast<std::uint32_t>(regs[r]);
        // Starting register 0 at byte 1 skips AL, so at most 3 + 4 + 4 + 4 = 15 codes are stored
        // and the array cannot overflow.
        for (int byte = r == 0 ? 1 : 0; byte < 4; ++byte)
            codes[codeCount++] = static_cast<unsigned char>(value >> (8 * byte));
    }

    // The table drives the outer loop, so the order of bytes in the registers does not matter:
    // with 0x43 (512 KiB) before 0x49 (4 MiB), the answer is still 4 MiB.
    for (const CacheDescriptor& d : kCacheDescriptors)
        if (std::find(codes, codes + codeCount, d.code) != codes + codeCount)
            return d.bytes;
    return -1;
}

CacheSizeAnswer findLargestCacheSize(CpuidFunction cpuid)
{
    if (!hasCpuid())
        return {kCpuQueryNoCpuid, 0};
    const auto maxLeaf = static_cast<unsigned int>(getMaxCpuidLeaf(cpuid));
    if (maxLeaf < 2 || !isGenuineIntel(cpuid))
        return {kCpuQueryNoCpuid, 0};
    // Maximum leaf 2 or 3: there is no geometry leaf to walk, only descriptors.
    if (maxLeaf < 4)
    {
        const int bytes = lookupCacheDescriptor(cpuid);
        if (bytes < 0)
            return {kCpuQueryNothingFound, 0};
        return {kCpuQuerySuccess, bytes};
    }
    return walkDeterministicCacheLeaf(cpuid);
}

int getLargestCacheSize(int* bytes)
{
    if (bytes == nullptr)
        return kCpuQueryNullPointer;
    // A function-local static is initialised once, even when several threads make the first call
    // together.
    static const CacheSizeAnswer answer = findLargestCacheSize(readCpuid);
    *bytes = answer.bytes;
    return answer.status;
}
