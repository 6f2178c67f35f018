#pragma once

#include <cstddef>

namespace nnet
{
// The AVX matrix products, in a file of its own that alone is built with
// those instructions; call them only where the processor and system have them.
// Products and sums are rounded apart (no fused multiply-add); each sum runs
// in index order.

// Columns per strip of the packed right-hand factor.
inline constexpr std::ptrdiff_t kStripWidth = 16;

// out[count, cols] = in (rows of depth values, inStride apart) times the
// factor packed as strips: strip s holds columns s * 16 .. s * 16 + 15 for
// each of the depth rows, 16 values a row, zero beyond the last column.
// Each output's sum starts from zero. Where bias is not null, bias[j] is then
// added to column j; where rectify, each value v then becomes 0 when 0 > v
// (NaN and -0 stay).
void multiplyAvx(const float* in, std::ptrdiff_t count, std::ptrdiff_t depth, std::ptrdiff_t inStride,
                 const float* strips, std::ptrdiff_t cols, const float* bias, bool rectify, float* out);

// out[0 .. cols) += the row in[0 .. depth) times the factor packed as strips:
// for each piece of piece rows in turn, each column's products of the piece
// are summed from zero, then added to out.
void multiplyAddRowAvx(const float* in, std::ptrdiff_t depth, std::ptrdiff_t piece, const float* strips,
                       std::ptrdiff_t cols, float* out);
} // namespace nnet
