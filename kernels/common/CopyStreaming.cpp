/*
 * Sets a copy's size against a cache size; the per-core share comes from cpuid once and then from
 * a function-local static.
 */
#include "kernels/common/CopyStreaming.h"

#include "dsp/platform/CpuProbes.h"

std::int64_t findCacheSharePerCore(StreamingCpuid cpuid)
{
    return findStreamingThreshold(cpuid) / getCoresPerPackage(cpuid);
}

std::int64_t cacheSharePerCore()
{
    static const std::int64_t share = findCacheSharePerCore(readCpuid);
    return share;
}

bool copyStreams(std::int64_t iBytes, std::int64_t floorBytes, StreamingThresholdSource cacheBytes)
{
    if (iBytes < floorBytes)
        return false;
    const std::int64_t bytes = cacheBytes();
    // With 6 MB reported, copies stream from 3 MB on.
    return bytes != 0 && iBytes >= bytes / 2;
}
