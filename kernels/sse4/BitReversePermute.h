#pragma once

#include <cstdint>

// The SSE4 set's bit-reversal permutations of complex values
// (kernels/declarations/BitReversePermute.inc: _sse4), the same
// moves as the SSE3 set's, for its large-order FFT.

#define KERNEL_SET_HEADER "kernels/sse4/KernelSet.h"
#define KERNEL_DECLARATIONS "kernels/declarations/BitReversePermute.inc"
#include "kernels/declarations/DeclareForSet.inc"
