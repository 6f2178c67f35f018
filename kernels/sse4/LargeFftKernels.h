#pragma once

#include "kernels/common/KernelStatus.h"
#include "kernels/common/StreamingThreshold.h"

#include <cstdint>

// The SSE4 set's large-order FFT kernels and its byte copy
// (kernels/declarations/LargeFftKernel.inc: _sse4): the SSE3 set's
// kernels built with -msse4.2, the same bits, but for the byte copy, which
// is its own: forward by power-of-two pieces below 64 bytes, the direction
// of aligned copies from the page offsets, sources 4, 8 or 12 bytes off
// realigned in registers, streaming from 1 MiB when the copy is at least
// half the largest cache (kernels/common/CopyStreaming.h).

#define KERNEL_SET_HEADER "kernels/sse4/KernelSet.h"
#define KERNEL_DECLARATIONS "kernels/declarations/LargeFftKernel.inc"
#include "kernels/declarations/DeclareForSet.inc"
