#pragma once

// The SSE4 set's small-order FFT codelets, built from the shared source
// (kernels/shared/SmallFftCodelets.inc) for baseline x86-64, as the SSE3
// set's twins are. On finite inputs each gives the bits of its
// AVX twin, except the scaled complex codelets of orders 4 and 5: order 4
// multiplies the operands of its last butterflies, order 5 its outputs. The
// complex orders 4 and 5 move aligned 16-byte pieces when both pointers
// allow it. No complex order 6 exists in this set.

#define KERNEL_SET_HEADER "kernels/sse4/KernelSet.h"
#define KERNEL_DECLARATIONS "kernels/declarations/SmallFftCodelet.inc"
#include "kernels/declarations/DeclareForSet.inc"
