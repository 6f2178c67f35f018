// Built with -mavx: the codelets' shared source with the AVX set's names.

#include "kernels/avx/SmallFftCodelets.h"

#define SMALL_FFT_NAME(name) name##_avx
#define SMALL_FFT_AVX 1

#include "kernels/avx/SmallFftCodelets.inc"
