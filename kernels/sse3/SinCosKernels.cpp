// Built for baseline x86-64 (level 3 runs the SSE3 set's copy on processors
// with SSE2 only): the SSE sets' array sine and cosine with the SSE3 set's
// names and its own tables.

#include "kernels/sse3/KernelSet.h"

#include "kernels/sse3/SinCosKernels.h"

#include "kernels/common/SinCosSse2.inc"
