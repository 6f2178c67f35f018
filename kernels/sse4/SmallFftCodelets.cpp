// Built for baseline x86-64 (the SSE3 set borrows some of these codelets):
// the AVX set's codelet source with the SSE4 set's names.

#include "kernels/sse4/SmallFftCodelets.h"

#define SMALL_FFT_NAME(name) name##_sse4
#define SMALL_FFT_AVX 0

#include "kernels/avx/SmallFftCodelets.inc"
