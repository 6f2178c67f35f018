#include "nnet/WeightMatrix.h"

#include "dsp/platform/AlignedMemory.h"
#include "dsp/vectorops/VectorOps.h"
#include "nnet/Matrix.h"
#include "nnet/MatrixKernelAvx.h"

#include <algorithm>
#include <climits>
#include <new>

namespace nnet
{
namespace
{
// A cache line: the kernels' loads of a strip's row never straddle one.
constexpr int kMatrixAlignment = 64;
} // namespace

WeightMatrix::Kernel WeightMatrix::fastestKernel()
{
    // Level 6 is reached only where the processor and the system run AVX.
    return vectorOpsLevel() >= kCpuLevelAvx ? Kernel::avx : Kernel::portable;
}

WeightMatrix::WeightMatrix(const float* values, Index rows, Index cols, Kernel kernel)
    : WeightMatrix(rows, cols, kernel)
{
    setColumns(0, cols, 0, {values, std::size_t(rows * cols)});
}

WeightMatrix::WeightMatrix(Index rows, Index cols, Kernel kernel) : m_kernel(kernel), m_rows(rows), m_cols(cols)
{
    const Index numStrips = (m_cols + kStripWidth - 1) / kStripWidth;
    const Index count = m_kernel == Kernel::portable ? m_rows * m_cols : numStrips * m_rows * kStripWidth;
    if (count > INT_MAX / Index(sizeof(float)))
        throw std::bad_alloc();
    m_values.reset(allocAlignedFloats(int(count), kMatrixAlignment));
    // The AVX kernel's strips are whole: the columns past cols are zero.
    if (const Index used = m_cols % kStripWidth; m_kernel == Kernel::avx && used != 0)
        for (Index r = 0; r < m_rows; ++r)
            std::fill_n(m_values.get() + ((numStrips - 1) * m_rows + r) * kStripWidth + used, kStripWidth - used, 0.0f);
}

void WeightMatrix::FreeValues::operator()(float* values) const noexcept
{
    freeAligned(values);
}

void WeightMatrix::setColumns(Index first, Index width, Index at, std::span<const float> values)
{
    // One run of a row at a time, within a strip for the AVX kernel.
    const Index stripWidth = m_kernel == Kernel::portable ? m_cols : kStripWidth;
    for (const float* from = values.data(); from != values.data() + values.size();)
    {
        const Index r = at / width;
        const Index j = first + at % width;
        const Index strip = j / stripWidth;
        const Index run =
            std::min({first + width - j, (strip + 1) * stripWidth - j, Index(values.data() + values.size() - from)});
        std::copy_n(from, run, m_values.get() + (strip * m_rows + r) * stripWidth + j - strip * stripWidth);
        from += run;
        at += run;
    }
}

void WeightMatrix::multiply(const float* in, Index count, Index inStride, float* out, ProductFinish finish) const
{
    if (count == 0)
        return;
    if (m_kernel == Kernel::avx)
    {
        multiplyAvx(in, count, m_rows, inStride, m_values.get(), m_cols, finish.bias, finish.rectify, out);
        return;
    }
    using Rows = Eigen::Map<const RowMatrix, Eigen::Unaligned, Eigen::OuterStride<>>;
    const Rows rows(in, count, m_rows, Eigen::OuterStride<>(inStride));
    const Eigen::Map<const RowMatrix> weights(m_values.get(), m_rows, m_cols);
    Eigen::Map<RowMatrix> products(out, count, m_cols);
    products.noalias() = rows * weights;
    if (finish.bias)
        products.array().rowwise() += Eigen::Map<const RowArray>(finish.bias, m_cols);
    if (finish.rectify)
        products.array() = products.array().max(0.0f);
}

void WeightMatrix::multiplyAddRow(const float* in, float* out) const
{
    if (m_kernel == Kernel::avx)
    {
        // Eigen's order: each column's products summed from zero, then added
        // to out; from 128 rows on, in pieces of 16 rows (4 where a row of
        // the factor takes 32000 bytes or more), each added in turn.
        const Index piece = m_rows < 128 ? m_rows : m_cols * Index(sizeof(float)) < 32000 ? 16 : 4;
        multiplyAddRowAvx(in, m_rows, piece, m_values.get(), m_cols, out);
        return;
    }
    using Row = Eigen::Matrix<float, 1, Eigen::Dynamic>;
    const Eigen::Map<const RowMatrix> weights(m_values.get(), m_rows, m_cols);
    Eigen::Map<Row>(out, m_cols).noalias() += Eigen::Map<const Row>(in, m_rows) * weights;
}
} // namespace nnet
