#pragma once

#include "kernels/common/StreamingThreshold.h"

#include <cstdint>

// The SSE4 set's zero fill: iBytes (at least 1) zero bytes from pDst, of any
// alignment, with 16-byte stores; tests nothing. Above 512 KiB after the
// alignment head, a range of at least the streaming threshold
// (kernels/common/StreamingThreshold.h) is written with stores that bypass
// the caches, closed by a store fence. Sizes are 64-bit: setZero_sse4
// passes four bytes per float.
void zeroFillKernel_sse4(void* pDst, std::int64_t iBytes);

// The same with the threshold from threshold() (this processor's is
// streamingThreshold), asked only for a range above 512 KiB.
void zeroFillKernel_sse4(void* pDst, std::int64_t iBytes, StreamingThresholdSource threshold);
