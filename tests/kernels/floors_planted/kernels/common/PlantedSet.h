// Planted for kernels.floors_catches: the baseline library reaching a set above it.

#include "kernels/avx/Kernels.h"
