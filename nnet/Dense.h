#pragma once

#include "nnet/Activation.h"
#include "nnet/Layer.h"
#include "nnet/Matrix.h"
#include "nnet/ModelDocument.h"
#include "nnet/Shape.h"
#include "nnet/WeightMatrix.h"

namespace nnet
{
// A fully connected layer on the last axis of the frame.
class Dense final : public Layer
{
public:
    Dense(const JsonValue& config, const JsonValue& params, const Shape& input);

    Shape outputShape() const;
    void listProducts(Index frames, std::vector<ProductShape>& products) const override;
    void apply(const float* in, Index frames, float* out, float* scratch) const override;

private:
    Shape m_leading; // the frame shape without its last axis
    Index m_rowsPerFrame;
    Activation m_activation;
    WeightMatrix m_weights; // [inputs, units]
    RowArray m_bias;
};
} // namespace nnet
