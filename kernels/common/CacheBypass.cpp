/*
 * Settles cached or non-temporal zeroing by comparing a size with two limits.
 */
#include "kernels/common/CacheBypass.h"

#include "dsp/platform/CacheSize.h"

bool zeroingBypassesCache(std::int64_t bytes, int cacheStatus, int cacheBytes)
{
    // Both comparisons are strict, so exactly 2 MB still stays cached.
    return bytes > kStreamingFloorBytes && cacheStatus == kCpuQuerySuccess && cacheBytes > 0 && bytes > cacheBytes;
}

bool zeroingBypassesCache(std::int64_t bytes)
{
    int cacheBytes = 0;
    const int status = getLargestCacheSize(&cacheBytes);
    return zeroingBypassesCache(bytes, status, cacheBytes);
}
