#pragma once

#include <cstdint>

// The kernels' plain-loop peers: what the compiler makes of the obvious loop
// for a processor with AVX (built with -O3 -mavx). Call only where the
// processor runs the AVX level.

void plainFillInt32Avx(std::int32_t value, std::int32_t* dst, int count);
