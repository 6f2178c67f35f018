// Planted for kernels.floors_catches: the lowest floor reaching the foundation above it.

#include "dsp/vectorops/VectorOps.h"
