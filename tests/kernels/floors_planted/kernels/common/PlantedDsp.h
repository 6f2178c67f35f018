// Planted for kernels.floors_catches: the shared floor reaching the foundation.

#include "dsp/buffers/FloatArray.h"
