// Planted for kernels.floors_catches: the baseline library reaching the
// bodies the sets build, above it.

#include "kernels/shared/ElementwiseLoop.inc"
