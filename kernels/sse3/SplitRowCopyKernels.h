#pragma once

#include <cstdint>

// The SSE3 set's row copies between split complex rows and 4-blocks
// (kernels/declarations/SplitRowCopy.inc: _sse3): baseline code (SSE2
// only); nothing in the system calls them.

#define KERNEL_SET_HEADER "kernels/sse3/KernelSet.h"
#define KERNEL_DECLARATIONS "kernels/declarations/SplitRowCopy.inc"
#include "kernels/declarations/DeclareForSet.inc"
