// Planted for kernels.floors_catches: one set reaching another.

#include "kernels/avx/SumKernels.h"
