// Data only, built for baseline x86-64.

#include "kernels/sse3/RealFftHandlerTables.h"
#include "kernels/sse3/KernelSet.h"
#include "kernels/sse3/SmallFftCodelets.h"

#include "kernels/common/RealFftHandlerTables.inc"
