#pragma once

#include <cstdint>

// The SSE4 set's bit-reversal permutations of 4-, 8- and 16-byte elements
// (kernels/declarations/BitReversal.inc: _sse4): baseline code (SSE2
// only); nothing in the system calls them.

#define KERNEL_SET_HEADER "kernels/sse4/KernelSet.h"
#define KERNEL_DECLARATIONS "kernels/declarations/BitReversal.inc"
#include "kernels/declarations/DeclareForSet.inc"
