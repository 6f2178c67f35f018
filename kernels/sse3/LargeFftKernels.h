#pragma once

#include "kernels/common/KernelStatus.h"
#include "kernels/common/StreamingThreshold.h"

#include <cstdint>

// The SSE3 set's large-order FFT kernels and its byte copy
// (kernels/declarations/LargeFftKernel.inc: _sse3): baseline code
// (SSE2 only), level 3 runs them. The copy reads misaligned sources with
// SSE2's unaligned load, streams from 512 KiB when the copy is at least half
// the largest cache's share per core (kernels/common/CopyStreaming.h).

#define KERNEL_SET_HEADER "kernels/sse3/KernelSet.h"
#define KERNEL_DECLARATIONS "kernels/declarations/LargeFftKernel.inc"
#include "kernels/declarations/DeclareForSet.inc"
