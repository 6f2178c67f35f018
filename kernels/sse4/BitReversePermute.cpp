// Built with -msse4.2: only functions of internal linkage besides the
// declared kernels (kernels/CMakeLists.txt).

#include "kernels/sse4/KernelSet.h"

#include "kernels/sse4/BitReversePermute.h"

#include "kernels/common/BitReversePermute.inc"
