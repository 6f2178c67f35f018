#pragma once

#include "nnet/Tensor.h"

#include <vector>

namespace nnet
{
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

    Index rows() const noexcept { return rows_; }
    Index cols() const noexcept { return cols_; }

    // out[i][j] = sum over r of in[i * inStride + r] * this[r][j], for i below
    // count; out is row-major with cols values a row. Rows of in may overlap
    // (inStride < rows), as a convolution's windows do.
    void multiply(const float* in, Index count, Index inStride, float* out) const;

private:
    Kernel kernel_ = Kernel::portable;
    Index rows_ = 0;
    Index cols_ = 0;
    std::vector<float> values_; // row-major, or in the AVX kernel's strips
};
} // namespace nnet
