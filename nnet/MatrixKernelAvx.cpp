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

// Rows per group. Each strip passes every block of a group before the next
// strip comes, so a factor larger than the core's cache is fetched once per
// group instead of once per block, while the group's rows stay in that cache.
constexpr std::ptrdiff_t kGroupRows = 8 * kBlockRows;

// Strips per pass of the row product: eight accumulator registers, enough
// independent sums to hide the latency of the additions.
constexpr std::ptrdiff_t kRowStrips = 4;

// What follows a block's sums: the bias (null for none) from the strip's
// first column, then the rectifier.
struct Finish
{
    const float* bias;
    bool rectify;
};

// One block of rows times one strip: out[r][0 .. width) for r below Rows.
template <int Rows>
void multiplyBlock(const float* in, std::ptrdiff_t depth, std::ptrdiff_t inStride, const float* strip, float* out,
                   std::ptrdiff_t outStride, std::ptrdiff_t width, Finish finish)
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
        if (finish.bias)
        {
            const __m256 bias0 = _mm256_loadu_ps(finish.bias);
            const __m256 bias1 = _mm256_loadu_ps(finish.bias + 8);
#pragma GCC unroll 6
            for (int r = 0; r < Rows; ++r)
            {
                low[r] = _mm256_add_ps(low[r], bias0);
                high[r] = _mm256_add_ps(high[r], bias1);
            }
        }
        if (finish.rectify)
        {
            // max(0, v) answers v unless 0 > v, as the portable rectifier.
            const __m256 zero = _mm256_setzero_ps();
#pragma GCC unroll 6
            for (int r = 0; r < Rows; ++r)
            {
                low[r] = _mm256_max_ps(zero, low[r]);
                high[r] = _mm256_max_ps(zero, high[r]);
            }
        }
#pragma GCC unroll 6
        for (int r = 0; r < Rows; ++r)
        {
            _mm256_storeu_ps(out + r * outStride, low[r]);
            _mm256_storeu_ps(out + r * outStride + 8, high[r]);
        }
        return;
    }
    // The last strip of a factor whose columns are not a multiple of 16:
    // the bias has only width values.
    float row[kStripWidth];
#pragma GCC unroll 6
    for (int r = 0; r < Rows; ++r)
    {
        _mm256_storeu_ps(row, low[r]);
        _mm256_storeu_ps(row + 8, high[r]);
        for (std::ptrdiff_t j = 0; j < width; ++j)
        {
            float v = row[j];
            if (finish.bias)
                v = v + finish.bias[j];
            if (finish.rectify && 0.0f > v)
                v = 0.0f;
            out[r * outStride + j] = v;
        }
    }
}

// One row times Strips strips, width columns counting from the first strip's
// first: the products of each piece of rows are summed from zero, then added
// to out[0 .. width).
template <int Strips>
void multiplyAddStrips(const float* in, std::ptrdiff_t depth, std::ptrdiff_t piece, const float* strips, float* out,
                       std::ptrdiff_t width)
{
    for (std::ptrdiff_t first = 0; first < depth; first += piece)
    {
        const std::ptrdiff_t end = depth - first < piece ? depth : first + piece;
        __m256 sums[2 * Strips];
#pragma GCC unroll 8
        for (int q = 0; q < 2 * Strips; ++q)
            sums[q] = _mm256_setzero_ps();

        for (std::ptrdiff_t k = first; k < end; ++k)
        {
            const __m256 a = _mm256_broadcast_ss(in + k);
#pragma GCC unroll 4
            for (int q = 0; q < Strips; ++q)
            {
                const float* b = strips + (q * depth + k) * kStripWidth;
                sums[2 * q] = _mm256_add_ps(sums[2 * q], _mm256_mul_ps(a, _mm256_loadu_ps(b)));
                sums[2 * q + 1] = _mm256_add_ps(sums[2 * q + 1], _mm256_mul_ps(a, _mm256_loadu_ps(b + 8)));
            }
        }

        if (width == Strips * kStripWidth)
        {
#pragma GCC unroll 8
            for (int q = 0; q < 2 * Strips; ++q)
                _mm256_storeu_ps(out + 8 * q, _mm256_add_ps(sums[q], _mm256_loadu_ps(out + 8 * q)));
            continue;
        }
        float row[2 * Strips * 8];
#pragma GCC unroll 8
        for (int q = 0; q < 2 * Strips; ++q)
            _mm256_storeu_ps(row + 8 * q, sums[q]);
        for (std::ptrdiff_t j = 0; j < width; ++j)
            out[j] = row[j] + out[j];
    }
}
} // namespace

void multiplyAvx(const float* in, std::ptrdiff_t count, std::ptrdiff_t depth, std::ptrdiff_t inStride,
                 const float* strips, std::ptrdiff_t cols, const float* bias, bool rectify, float* out)
{
    const std::ptrdiff_t numStrips = (cols + kStripWidth - 1) / kStripWidth;
    for (std::ptrdiff_t group = 0; group < count; group += kGroupRows)
    {
        const std::ptrdiff_t groupEnd = count - group < kGroupRows ? count : group + kGroupRows;
        for (std::ptrdiff_t s = 0; s < numStrips; ++s)
        {
            const float* strip = strips + s * depth * kStripWidth;
            const std::ptrdiff_t width = cols - s * kStripWidth < kStripWidth ? cols - s * kStripWidth : kStripWidth;
            const Finish finish{bias ? bias + s * kStripWidth : nullptr, rectify};
            for (std::ptrdiff_t first = group; first < groupEnd; first += kBlockRows)
            {
                const std::ptrdiff_t rows = groupEnd - first < kBlockRows ? groupEnd - first : kBlockRows;
                const float* block = in + first * inStride;
                float* to = out + first * cols + s * kStripWidth;
                switch (rows)
                {
                case 6: multiplyBlock<6>(block, depth, inStride, strip, to, cols, width, finish); break;
                case 5: multiplyBlock<5>(block, depth, inStride, strip, to, cols, width, finish); break;
                case 4: multiplyBlock<4>(block, depth, inStride, strip, to, cols, width, finish); break;
                case 3: multiplyBlock<3>(block, depth, inStride, strip, to, cols, width, finish); break;
                case 2: multiplyBlock<2>(block, depth, inStride, strip, to, cols, width, finish); break;
                default: multiplyBlock<1>(block, depth, inStride, strip, to, cols, width, finish); break;
                }
            }
        }
    }
}

void multiplyAddRowAvx(const float* in, std::ptrdiff_t depth, std::ptrdiff_t piece, const float* strips,
                       std::ptrdiff_t cols, float* out)
{
    std::ptrdiff_t first = 0;
    for (; cols - first >= kRowStrips * kStripWidth; first += kRowStrips * kStripWidth)
        multiplyAddStrips<kRowStrips>(in, depth, piece, strips + first * depth, out + first, kRowStrips * kStripWidth);
    for (; first < cols; first += kStripWidth)
    {
        const std::ptrdiff_t width = cols - first < kStripWidth ? cols - first : kStripWidth;
        multiplyAddStrips<1>(in, depth, piece, strips + first * depth, out + first, width);
    }
}
} // namespace nnet
