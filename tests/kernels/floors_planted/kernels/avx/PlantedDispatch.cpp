// Planted for kernels.floors_catches: a set reaching the dispatch level above it.

#include "kernels/dispatch/LevelDispatch.h"
