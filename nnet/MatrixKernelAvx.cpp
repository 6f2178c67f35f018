// Built with -mavx. Only intrinsics and functions of internal linkage
// live here: an inline function of a shared header, built with these
// instructions, could be the copy the linker keeps for the whole program.

#include "nnet/MatrixKernelAvx.h"

#include <immintrin.h>

namespace nnet
{
namespace
{
// Rows of the left factor per block: six rows of two accumulator registers,
// two registers of the strip and one broadcast use 15 of the 16 registers.
constexpr std::ptrdiff_t kBlockRows = 6;

// One block of rows times one strip: out[r][0 .. width) for r below Rows.
template <int Rows>
void multiplyBlock(const float* in, std::ptrdiff_t depth, std::ptrdiff_t inStride, const float* strip, float* out,
                   std::ptrdiff_t outStride, std::ptrdiff_t width)
{
    __m256 low[Rows];
    __m256 high[Rows];
#pragma GCC unroll 6
    for (int r = 0; r < Rows; ++r)
        low[r] = high[r] = _mm256_setzero_ps();

    for (std::ptrdiff_t k = 0; k < depth; ++k)
    {
        const __m256 b0 = _mm256_loadu_ps(strip + k * kStripWidth);
        const __m256 b1 = _mm256_loadu_ps(strip + k * kStripWidth + 8);
#pragma GCC unroll 6
        for (int r = 0; r < Rows; ++r)
        {
            const __m256 a = _mm256_broadcast_ss(in + r * inStride + k);
            low[r] = _mm256_add_ps(low[r], _mm256_mul_ps(a, b0));
            high[r] = _mm256_add_ps(high[r], _mm256_mul_ps(a, b1));
        }
    }

    if (width == kStripWidth)
    {
#pragma GCC unroll 6
        for (int r = 0; r < Rows; ++r)
        {
            _mm256_storeu_ps(out + r * outStride, low[r]);
            _mm256_storeu_ps(out + r * outStride + 8, high[r]);
        }
        return;
    }
    // The last strip of a factor whose columns are not a multiple of 16.
    float row[kStripWidth];
#pragma GCC unroll 6
    for (int r = 0; r < Rows; ++r)
    {
        _mm256_storeu_ps(row, low[r]);
        _mm256_storeu_ps(row + 8, high[r]);
        for (std::ptrdiff_t j = 0; j < width; ++j)
            out[r * outStride + j] = row[j];
    }
}
} // namespace

void multiplyAvx(const float* in, std::ptrdiff_t count, std::ptrdiff_t depth, std::ptrdiff_t inStride,
                  const float* strips, std::ptrdiff_t cols, float* out)
{
    // A block of rows stays in the first-level cache while every strip of
    // the factor passes by.
    const std::ptrdiff_t numStrips = (cols + kStripWidth - 1) / kStripWidth;
    for (std::ptrdiff_t first = 0; first < count; first += kBlockRows)
    {
        const std::ptrdiff_t rows = count - first < kBlockRows ? count - first : kBlockRows;
        const float* block = in + first * inStride;
        for (std::ptrdiff_t s = 0; s < numStrips; ++s)
        {
            const float* strip = strips + s * depth * kStripWidth;
            float* to = out + first * cols + s * kStripWidth;
            const std::ptrdiff_t width = cols - s * kStripWidth < kStripWidth ? cols - s * kStripWidth : kStripWidth;
            switch (rows)
            {
            case 6: multiplyBlock<6>(block, depth, inStride, strip, to, cols, width); break;
            case 5: multiplyBlock<5>(block, depth, inStride, strip, to, cols, width); break;
            case 4: multiplyBlock<4>(block, depth, inStride, strip, to, cols, width); break;
            case 3: multiplyBlock<3>(block, depth, inStride, strip, to, cols, width); break;
            case 2: multiplyBlock<2>(block, depth, inStride, strip, to, cols, width); break;
            default: multiplyBlock<1>(block, depth, inStride, strip, to, cols, width); break;
            }
        }
    }
}
} // namespace nnet
