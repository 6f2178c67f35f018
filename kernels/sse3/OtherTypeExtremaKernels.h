#pragma once

// The SSE3 set's extremes of int16 blocks and double arrays:
// blockMinInt16_sse3, blockMaxInt16_sse3, findValueIndexInt16_sse3,
// findMinDouble_sse3 and findMaxDouble_sse3, from the body the sets share
// (kernels/common/OtherTypeExtrema.inc, declared in
// kernels/common/OtherTypeExtremaDeclarations.inc).

#define KERNEL_SET_HEADER "kernels/sse3/KernelSet.h"
#define KERNEL_DECLARATIONS "kernels/common/OtherTypeExtremaDeclarations.inc"
#include "kernels/common/DeclareForSet.inc"
