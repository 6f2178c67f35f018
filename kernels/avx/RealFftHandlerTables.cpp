// Data only, built for baseline x86-64.

#include "kernels/avx/RealFftHandlerTables.h"
#include "kernels/avx/KernelSet.h"
#include "kernels/avx/SmallFftCodelets.h"

#include "kernels/common/RealFftHandlerTables.inc"
