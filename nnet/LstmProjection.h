#pragma once

#include "nnet/Layer.h"
#include "nnet/Matrix.h"
#include "nnet/WeightMatrix.h"

namespace nnet
{
// The input's share of every gate of a bidirectional LSTM: each frame times
// the input weights of both directions, plus the biases. It treats each
// frame alone, so a prediction runs it chunk by chunk with the per-frame
// layers before it, and the whole sequence is kept only as gates (8 units a
// frame), not as the wider input.
class LstmProjection final : public Layer
{
public:
    // kernels: [inputs, 8 units]; biases: 8 units.
    LstmProjection(WeightMatrix kernels, RowArray biases);

    Index outputSize() const noexcept { return m_kernels.cols(); }
    void listProducts(Index frames, std::vector<ProductShape>& products) const override;
    void apply(const float* in, Index frames, float* out, float* scratch) const override;

private:
    WeightMatrix m_kernels;
    RowArray m_biases;
};
} // namespace nnet
