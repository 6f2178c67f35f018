#pragma once

#include <cstdint>

// The SSE3 set's bit-reversal permutations of complex values
// (kernels/common/BitReversePermuteDeclarations.inc: _sse3): baseline code,
// level 3 runs them.

#define KERNEL_SET_HEADER "kernels/sse3/KernelSet.h"
#define KERNEL_DECLARATIONS "kernels/common/BitReversePermuteDeclarations.inc"
#include "kernels/common/DeclareForSet.inc"
