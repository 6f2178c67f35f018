/*
 * Turns the cache size found through cpuid into a streaming threshold, where 0 means no streaming.
 */
#include "kernels/common/StreamingThreshold.h"

#include "dsp/platform/CacheSize.h"
#include "dsp/platform/CpuProbes.h"

std::int64_t findStreamingThreshold(StreamingCpuid cpuid)
{
    if (!isGenuineIntel(cpuid))
        return 0;
    const int bytes = lookupCacheDescriptor(cpuid);
    // A cache of exactly 524288 bytes still counts.
    return bytes >= kStreamingQueryAboveBytes ? bytes : 0;
}

std::int64_t streamingThreshold()
{
    static const std::int64_t threshold = findStreamingThreshold(readCpuid);
    return threshold;
}
