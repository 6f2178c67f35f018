#pragma once

// The SSE3 set's whole interface so far: the array sine and cosine, with the
// _sse3 suffix.

#include "kernels/sse3/SinCosKernels.h"
