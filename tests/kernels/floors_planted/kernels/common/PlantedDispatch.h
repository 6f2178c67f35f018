// Planted for kernels.floors_catches: the shared floor reaching the dispatch level above it.

#include "kernels/dispatch/LevelDispatch.h"
