// Planted for kernels.floors_catches: the lowest floor reaching the kernels above it.

#include "kernels/common/KernelStatus.h"
