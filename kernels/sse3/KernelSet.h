// The SSE3 set's name and traits for the shared sources (kernels/common/*.inc).
// No include guard: the set's own .cpp files include it first, and its
// declaration headers through kernels/common/DeclareForSet.inc, which
// restores the macros afterwards.

#include "kernels/common/KernelNames.h"

#define KERNEL_SET_SUFFIX _sse3

// Kernels the sets name apart, with this set's names
// (replaceBelowKernel_sse3, takeMaxKernel_sse3).
#define REPLACE_BELOW_KERNEL replaceBelowKernel
#define TAKE_MAX_KERNEL takeMaxKernel

// 16-byte vectors; the codelets stop at complex order 5, and every scaled
// complex codelet multiplies its final values.
#define SMALL_FFT_MAX_COMPLEX_ORDER 5
#define SMALL_FFT_AVX 0
#define SMALL_FFT_COMPLEX4_SCALES outputs
#define SMALL_FFT_COMPLEX5_SCALES outputs
