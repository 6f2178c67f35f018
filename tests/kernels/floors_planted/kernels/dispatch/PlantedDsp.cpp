// Planted for kernels.floors_catches: the dispatch level reaching the foundation above it.

#include "dsp/vectorops/VectorOps.h"
