// Data only, built for baseline x86-64.

#include "kernels/sse4/RealFftHandlerTables.h"
#include "kernels/sse4/KernelSet.h"
#include "kernels/sse4/SmallFftCodelets.h"

#include "kernels/common/RealFftHandlerTables.inc"
