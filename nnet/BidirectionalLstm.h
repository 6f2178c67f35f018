#pragma once

#include "nnet/Activation.h"
#include "nnet/Layer.h"
#include "nnet/LstmProjection.h"
#include "nnet/Matrix.h"
#include "nnet/ModelDocument.h"
#include "nnet/Shape.h"
#include "nnet/WeightMatrix.h"

#include <array>
#include <memory>

namespace nnet
{
// Two LSTMs over the whole frame sequence, one forwards and one backwards in
// time, both from a zero state; the output of frame t is the forward state
// after t followed by the backward state after t. Its input is the gates'
// input share of every frame (8 units a frame), made by the LstmProjection
// that takeProjection hands out, which the model runs just before it.
class BidirectionalLstm final : public Layer
{
public:
    // config: the Bidirectional layer's config, holding the LSTM's.
    BidirectionalLstm(const JsonValue& config, const JsonValue& params, const Shape& input);

    // The per-frame first part of the layer; once only.
    std::unique_ptr<LstmProjection> takeProjection();

    Shape outputShape() const;
    bool acrossFrames() const override;
    Index scratchSize(Index frames) const override;
    void apply(const float* in, Index frames, float* out, float* scratch) const override;

private:
    void run(int direction, const float* projections, Index frames, float* out, float* work) const;

    Index units_;
    Activation activation_;
    Activation recurrentActivation_;
    // The input weights of both directions side by side, [inputs, 8 units],
    // so that one product projects a frame for both; each direction's 4
    // units hold the gates input, forget, cell, output.
    std::unique_ptr<LstmProjection> projection_;
    std::array<WeightMatrix, 2> recurrent_; // [units, 4 units] per direction
};
} // namespace nnet
