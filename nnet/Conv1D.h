#pragma once

#include "nnet/Activation.h"
#include "nnet/Layer.h"
#include "nnet/Matrix.h"
#include "nnet/ModelDocument.h"
#include "nnet/Shape.h"
#include "nnet/WeightMatrix.h"

namespace nnet
{
// A one-dimensional convolution of each frame [length, channels] along its
// length: "valid" padding, stride 1, no dilation.
class Conv1D final : public Layer
{
public:
    // config: the Keras layer config; params: the layer's trainable_params
    // entry; input: the frame shape.
    Conv1D(const JsonValue& config, const JsonValue& params, const Shape& input);

    Shape outputShape() const;
    void listProducts(Index frames, std::vector<ProductShape>& products) const override;
    void apply(const float* in, Index frames, float* out, float* scratch) const override;

private:
    Index m_length;
    Index m_channels;
    Index m_kernel;
    Index m_filters;
    Activation m_activation;
    WeightMatrix m_weights; // [kernel * channels, filters]: row k * channels + c
    RowArray m_bias;
};
} // namespace nnet
