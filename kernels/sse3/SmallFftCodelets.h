#pragma once

// The SSE3 set's small-order FFT codelets, built from the shared source
// (kernels/shared/SmallFftCodelets.inc) for baseline x86-64: level 3 runs
// them on processors with SSE2 only. The real codelets and the complex ones
// of orders 0 to 3 give the bits of their SSE4 twins, and the ten that the
// handler tables of both SSE sets hold alike (real orders 1 and 2, the
// scaled real orders 0 to 2, complex order 1 and the scaled complex orders
// 0 and 1) are the same code. Every scaled complex codelet multiplies its
// final values, so the scaled complex order 4 differs from the SSE4 twin,
// which scales the operands of its last butterflies. The complex orders 4
// and 5 move aligned 16-byte pieces when both pointers allow it.

#define KERNEL_SET_HEADER "kernels/sse3/KernelSet.h"
#define KERNEL_DECLARATIONS "kernels/declarations/SmallFftCodelet.inc"
#include "kernels/declarations/DeclareForSet.inc"
