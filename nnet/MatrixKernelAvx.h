#pragma once

#include <cstddef>

namespace nnet
{
// The AVX matrix product, in a file of its own that alone is built with
// those instructions; call it only where the processor and system have them.

// Columns per strip of the packed right-hand factor.
inline constexpr std::ptrdiff_t kStripWidth = 16;

// out[count, cols] = in (rows of depth values, inStride apart) times the
// factor packed as strips: strip s holds columns s * 16 .. s * 16 + 15 for
// each of the depth rows, 16 values a row, zero beyond the last column.
void multiplyAvx(const float* in, std::ptrdiff_t count, std::ptrdiff_t depth, std::ptrdiff_t inStride,
                  const float* strips, std::ptrdiff_t cols, float* out);
} // namespace nnet
