#pragma once

#include "dsp/platform/CpuProbes.h"

// A status of CpuQueryStatus and the size in bytes it reports (0 unless the
// status is kCpuQuerySuccess).
struct CacheSizeAnswer
{
    int status;
    int bytes;
};

// The size in bytes of the largest cache that cpuid leaf 2's descriptor bytes
// name, or -1 when leaf 2 is not in the one-call form (AL != 1) or names none
// of the known caches.
int lookupCacheDescriptor(CpuidFunction cpuid = readCpuid);

// The largest data or unified cache of the processor that cpuid describes:
// kCpuQueryNoCpuid unless it is a "GenuineIntel" processor with leaf 2;
// kCpuQueryNothingFound when no size can be found.
CacheSizeAnswer findLargestCacheSize(CpuidFunction cpuid);

// findLargestCacheSize for this processor, worked out on the first call: every
// call stores the same size in *bytes and returns the same status;
// kCpuQueryNullPointer for a null bytes.
int getLargestCacheSize(int* bytes);
