// Planted for kernels.floors_catches: the shared floor reaching a set above it.

#include "kernels/avx/Kernels.h"
