#pragma once

// The SSE3 set's array sine and cosine: the baseline (SSE2) routine shared
// with the other SSE set (kernels/sse/SinCos.inc), with its own tables.
// pCosDst, pSinDst and pSrc are checked for null in that order
// (kernelNullPointer), then the length (kernelBadLength). The call runs in
// the default mode (round to nearest, no flush-to-zero, no denormals-are-
// zero) whatever the caller's, and restores the caller's whole MXCSR before
// it returns: in a non-default mode the invalid-operation flag an infinite
// element raised is therefore gone, while the status still reports it.

#define KERNEL_SET_HEADER "kernels/sse3/KernelSet.h"
#define KERNEL_DECLARATIONS "kernels/declarations/SinCos.inc"
#include "kernels/declarations/DeclareForSet.inc"
