// Built with -mavx: the codelets' shared source with the AVX set's names.

#include "kernels/avx/SmallFftCodelets.h"
#include "kernels/avx/KernelSet.h"

#include "kernels/common/SmallFftCodelets.inc"
