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
    Shape leading_;    // the frame shape without its last axis
    Index rowsPerFrame_;
    Activation activation_;
    WeightMatrix weights_; // [inputs, units]
    RowArray bias_;
};
} // namespace nnet
