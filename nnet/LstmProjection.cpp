#include "nnet/LstmProjection.h"

#include <utility>

namespace nnet
{
LstmProjection::LstmProjection(WeightMatrix kernels, RowArray biases)
    : kernels_(std::move(kernels)), biases_(std::move(biases))
{
}

void LstmProjection::listProducts(Index frames, std::vector<ProductShape>& products) const
{
    products.push_back({frames, kernels_.rows(), kernels_.cols(), kernels_.rows(), 1});
}

void LstmProjection::apply(const float* in, Index frames, float* out, float*) const
{
    kernels_.multiply(in, frames, kernels_.rows(), out, {biases_.data()});
}
} // namespace nnet
