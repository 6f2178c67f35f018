#include "nnet/LstmProjection.h"

#include <utility>

namespace nnet
{
LstmProjection::LstmProjection(WeightMatrix kernels, RowArray biases)
    : kernels_(std::move(kernels)), biases_(std::move(biases))
{
}

void LstmProjection::apply(const float* in, Index frames, float* out, float*) const
{
    kernels_.multiply(in, frames, kernels_.rows(), out, {biases_.data()});
}
} // namespace nnet
