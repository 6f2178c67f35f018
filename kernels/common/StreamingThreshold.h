#pragma once

#include <cstdint>

// When the SSE sets' zero fill writes with stores that bypass the caches:
// for a range, after its alignment head, of more than 512 KiB and at least
// the threshold, the size of the largest cache of 512 KiB or more that an
// Intel processor names among its cpuid leaf-2 descriptors. No such cache,
// no streaming. Declared without the platform headers, so that the sets'
// ISA objects may include it.

// Up to this many bytes the fill never asks for the threshold.
constexpr std::int64_t kStreamingQueryAboveBytes = 524288;

// Where a fill takes its threshold from: the size in bytes, or 0 for none.
using StreamingThresholdSource = std::int64_t (*)();

// The registers of cpuid, as dsp/platform's CpuidFunction has them.
using StreamingCpuid = void (*)(int out[4], int leaf, int subleaf);

// The threshold of the processor that cpuid describes, asked anew: none
// unless it is "GenuineIntel", from lookupCacheDescriptor's list (leaf 2 in
// its one-call form, registers with bit 31 set left out), a size below
// 512 KiB counting as none.
std::int64_t findStreamingThreshold(StreamingCpuid cpuid);

// This processor's threshold, worked out on the first call and kept: cpuid
// traps to the hypervisor on virtual machines. Thread-safe.
std::int64_t streamingThreshold();
