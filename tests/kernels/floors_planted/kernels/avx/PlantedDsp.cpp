// Planted for kernels.floors_catches: a set reaching the foundation above it.

#include "dsp/vectorops/VectorOps.h"
