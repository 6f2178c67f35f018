#pragma once

#include <cstdint>

// The SSE3 set's bit-reversal permutations of complex values
// (kernels/declarations/BitReversePermute.inc: _sse3): baseline code,
// level 3 runs them.

#define KERNEL_SET_HEADER "kernels/sse3/KernelSet.h"
#define KERNEL_DECLARATIONS "kernels/declarations/BitReversePermute.inc"
#include "kernels/declarations/DeclareForSet.inc"
