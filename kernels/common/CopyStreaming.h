#pragma once

#include "kernels/common/StreamingThreshold.h"

#include <cstdint>

// When the SSE sets' byte copies write with stores that bypass the caches:
// a copy (after the destination's alignment head) from the set's floor on,
// of at least half the cache size its rule counts with. The SSE3 copy
// counts with the largest cache's share per core, the SSE4 copy with the
// whole largest cache (StreamingThreshold.h: Intel's leaf-2 descriptors);
// without a size they never stream. Declared without the platform headers,
// so that the sets' ISA objects may include it.

// From these sizes on a copy asks for its cache size.
constexpr std::int64_t kCopyStreamingFloorSse3 = 524288;
constexpr std::int64_t kCopyStreamingFloorSse4 = 1048576;

// The largest cache's share per core of the processor cpuid describes: the
// size of findStreamingThreshold divided by the cores per package
// (getCoresPerPackage: leaf 4, or 1 below it); 0 when there is no size.
std::int64_t findCacheSharePerCore(StreamingCpuid cpuid);

// This processor's share, worked out on the first call and kept.
// Thread-safe.
std::int64_t cacheSharePerCore();

// Whether a copy of iBytes streams: from floorBytes on, when cacheBytes()
// gives a size (asked only then) and iBytes is at least half of it.
bool copyStreams(std::int64_t iBytes, std::int64_t floorBytes, StreamingThresholdSource cacheBytes);
