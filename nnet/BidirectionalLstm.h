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
// input share of every frame (8 units a frame: the forward direction's 4,
// then the backward direction's), made by the LstmProjection that
// takeProjection hands out, which the model runs just before it. The model
// runs each direction over the frames a run at a time (run), so that
// neither the projections nor the input need be held for the whole sequence.
class BidirectionalLstm final
{
public:
    // config: the Bidirectional layer's config, holding the LSTM's.
    BidirectionalLstm(const JsonValue& config, const JsonValue& params, const Shape& input);

    // The per-frame first part of the layer; once only.
    std::unique_ptr<LstmProjection> takeProjection();

    Shape outputShape() const;
    Index units() const noexcept { return m_units; }

    // Floats of work space of one direction's run: its gates, cell and state.
    Index workSize() const noexcept { return 6 * m_units; }
    // Sets the state kept in work to zero, as at the start of a direction.
    void start(float* work) const;
    // Steps direction (0 forwards, 1 backwards) over frames frames from the
    // state kept in work, leaving its state there for the next run. The
    // direction's gate inputs of frame i (4 units) are at
    // gates + i * gatesStride, its state after frame i goes to
    // out + i * outStride (units values). Forwards takes the frames in
    // increasing order, backwards in decreasing order. A frame's gate inputs
    // are read before its state is written, so out may point into them (the
    // frame's own row, not a later one's).
    void run(int direction, const float* gates, Index gatesStride, Index frames, float* out, Index outStride,
             float* work) const;

private:
    Index m_units;
    Activation m_activation;
    Activation m_recurrentActivation;
    // The input weights of both directions side by side, [inputs, 8 units],
    // so that one product projects a frame for both; each direction's 4
    // units hold the gates input, forget, cell, output.
    std::unique_ptr<LstmProjection> m_projection;
    std::array<WeightMatrix, 2> m_recurrent; // [units, 4 units] per direction
};
} // namespace nnet
