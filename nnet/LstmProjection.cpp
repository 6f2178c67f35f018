/*
 * Computes all frames in one matrix product with the biases added; listProducts must describe the
 * product apply makes.
 */
#include "nnet/LstmProjection.h"

#include <utility>

namespace nnet
{
LstmProjection::LstmProjection(WeightMatrix kernels, RowArray biases)
    : m_kernels(std::move(kernels)), m_biases(std::move(biases))
{
}

void LstmProjection::listProducts(Index frames, std::vector<ProductShape>& products) const
{
    // Frames lie packed, so the stride equals the depth.
    products.push_back({frames, m_kernels.rows(), m_kernels.cols(), m_kernels.rows(), 1});
}

void LstmProjection::apply(const float* in, Index frames, float* out, float*) const
{
    m_kernels.multiply(in, frames, m_kernels.rows(), out, {m_biases.data()});
}
} // namespace nnet
