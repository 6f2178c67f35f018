#pragma once

#include "nnet/Tensor.h"

#include <memory>
#include <span>

namespace nnet
{
// What a layer does to its products before they leave the kernel's registers:
// bias[j] (one value a column; null for none) added to column j, then each
// value v made 0 where 0 > v when rectify.
struct ProductFinish
{
    const float* bias = nullptr;
    bool rectify = false;
};

// The right-hand factor of a layer's matrix product, in = [count, rows] times
// this = [rows, cols], kept in the layout of the kernel that multiplies by
// it. The products carry nearly all of a prediction's arithmetic, so at the
// AVX level of the vector-operation table they run on a kernel of their own;
// below it on Eigen's portable product.
class WeightMatrix
{
public:
    enum class Kernel
    {
        portable,
        avx,
    };

    // The fastest kernel of the level the vector-operation table settled on
    // (initVectorOps), so that a capped level reaches the network too.
    static Kernel fastestKernel();

    WeightMatrix() = default;
    // values: rows x cols, row-major.
    WeightMatrix(const float* values, Index rows, Index cols, Kernel kernel = fastestKernel());
    // rows x cols values to be set a piece at a time (setColumns), so that
    // values read one after another need not be held together; every value
    // is set before the matrix multiplies. The room is not cleared first, and
    // a large matrix asks for huge pages: its values are written once, where
    // they are read, and first touched there.
    WeightMatrix(Index rows, Index cols, Kernel kernel = fastestKernel());

    // Of the block of columns first .. first + width - 1 (within cols), as
    // rows x width row-major, sets the elements at onwards to values.
    void setColumns(Index first, Index width, Index at, std::span<const float> values);

    Index rows() const noexcept { return m_rows; }
    Index cols() const noexcept { return m_cols; }

    // out[i][j] = sum over r of in[i * inStride + r] * this[r][j], for i below
    // count, then finished; out is row-major with cols values a row. Rows of
    // in may overlap (inStride < rows), as a convolution's windows do.
    void multiply(const float* in, Index count, Index inStride, float* out, ProductFinish finish = {}) const;

    // out[j] += sum over r of in[r] * this[r][j], for j below cols: one row,
    // as a recurrent layer's step takes it. With two columns or more, every
    // kernel adds in the order of Eigen's matrix-vector product, so all give
    // the same bits; a single column is Eigen's dot product, in its own order.
    void multiplyAddRow(const float* in, float* out) const;

private:
    struct FreeValues
    {
        void operator()(float* values) const noexcept;
    };

    Kernel m_kernel = Kernel::portable;
    Index m_rows = 0;
    Index m_cols = 0;
    // Row-major, or in the AVX kernel's strips; from the aligned allocator.
    std::unique_ptr<float[], FreeValues> m_values;
};
} // namespace nnet
