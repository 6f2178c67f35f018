/*
 * Zeroing is sent past the cache only when its size exceeds both a fixed floor and the largest
 * cache.
 */
#include "kernels/avx/CacheBypass.h"

#include "dsp/CacheSize.h"

namespace
{
constexpr std::int64_t kStreamingFloorBytes = 0x200000;
}

bool zeroingBypassesCache(std::int64_t bytes, int cacheStatus, int cacheBytes)
{
    // A failed cache query gives false; so does 4 MB against an 8 MB cache, though above the
    // floor.
    return bytes > kStreamingFloorBytes && cacheStatus == kCpuQuerySuccess && cacheBytes > 0 && bytes > cacheBytes;
}

bool zeroingBypassesCache(std::int64_t bytes)
{
    int cacheBytes = 0;
    const int status = getLargestCacheSize(&cacheBytes);
    return zeroingBypassesCache(bytes, status, cacheBytes);
}
