#include "nnet/WeightMatrix.h"

#include "dsp/vectorops/VectorOps.h"
#include "nnet/MatrixKernelAvx.h"
#include "nnet/Matrix.h"

#include <algorithm>

namespace nnet
{
WeightMatrix::Kernel WeightMatrix::fastestKernel()
{
    // Level 6 is reached only where the processor and the system run AVX.
    return vectorOpsLevel() >= kCpuLevelAvx ? Kernel::avx : Kernel::portable;
}

WeightMatrix::WeightMatrix(const float* values, Index rows, Index cols, Kernel kernel)
    : WeightMatrix(std::vector<const float*>{values}, rows, cols, kernel)
{
}

WeightMatrix::WeightMatrix(const std::vector<const float*>& blocks, Index rows, Index blockCols, Kernel kernel)
    : kernel_(kernel), rows_(rows), cols_(Index(blocks.size()) * blockCols)
{
    // Element (r, j) of the whole, row-major within its block.
    const auto at = [&](Index r, Index j) { return blocks[std::size_t(j / blockCols)] + r * blockCols + j % blockCols; };
    if (kernel_ == Kernel::portable)
    {
        values_.resize(std::size_t(rows * cols_));
        for (Index r = 0; r < rows; ++r)
            for (Index j = 0; j < cols_; j += blockCols)
                std::copy_n(at(r, j), blockCols, values_.begin() + r * cols_ + j);
        return;
    }
    // A strip's columns may straddle two blocks: copied one run at a time.
    const Index numStrips = (cols_ + kStripWidth - 1) / kStripWidth;
    values_.assign(std::size_t(numStrips * rows * kStripWidth), 0.0f);
    for (Index s = 0; s < numStrips; ++s)
        for (Index r = 0; r < rows; ++r)
            for (Index j = s * kStripWidth; j < std::min(cols_, (s + 1) * kStripWidth);)
            {
                const Index run = std::min({(s + 1) * kStripWidth, cols_, (j / blockCols + 1) * blockCols}) - j;
                std::copy_n(at(r, j), run, values_.begin() + (s * rows + r) * kStripWidth + j - s * kStripWidth);
                j += run;
            }
}

void WeightMatrix::multiply(const float* in, Index count, Index inStride, float* out, ProductFinish finish) const
{
    if (count == 0)
        return;
    if (kernel_ == Kernel::avx)
    {
        multiplyAvx(in, count, rows_, inStride, values_.data(), cols_, finish.bias, finish.rectify, out);
        return;
    }
    using Rows = Eigen::Map<const RowMatrix, Eigen::Unaligned, Eigen::OuterStride<>>;
    const Rows rows(in, count, rows_, Eigen::OuterStride<>(inStride));
    const Eigen::Map<const RowMatrix> weights(values_.data(), rows_, cols_);
    Eigen::Map<RowMatrix> products(out, count, cols_);
    products.noalias() = rows * weights;
    if (finish.bias)
        products.array().rowwise() += Eigen::Map<const RowArray>(finish.bias, cols_);
    if (finish.rectify)
        products.array() = products.array().max(0.0f);
}

void WeightMatrix::multiplyAddRow(const float* in, float* out) const
{
    if (kernel_ == Kernel::avx)
    {
        // Eigen's order: each column's products summed from zero, then added
        // to out; from 128 rows on, in pieces of 16 rows (4 where a row of
        // the factor takes 32000 bytes or more), each added in turn.
        const Index piece = rows_ < 128 ? rows_ : cols_ * Index(sizeof(float)) < 32000 ? 16 : 4;
        multiplyAddRowAvx(in, rows_, piece, values_.data(), cols_, out);
        return;
    }
    using Row = Eigen::Matrix<float, 1, Eigen::Dynamic>;
    const Eigen::Map<const RowMatrix> weights(values_.data(), rows_, cols_);
    Eigen::Map<Row>(out, cols_).noalias() += Eigen::Map<const Row>(in, rows_) * weights;
}
} // namespace nnet
