#pragma once

#include <cstdint>

// Whether zeroing a range should bypass the caches with non-temporal stores:
// only for more than 2 MB and more than the largest cache, and only when that
// size is known, so that zeroing a huge buffer does not evict the working set.

// Up to this many bytes zeroing always keeps to the caches.
constexpr std::int64_t kStreamingFloorBytes = 0x200000;

// The decision for a largest-cache answer (a status of getLargestCacheSize
// and the size it reported).
bool zeroingBypassesCache(std::int64_t bytes, int cacheStatus, int cacheBytes);

// The decision for this processor's largest cache.
bool zeroingBypassesCache(std::int64_t bytes);
