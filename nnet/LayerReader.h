#pragma once

#include "nnet/BidirectionalLstm.h"
#include "nnet/Layer.h"
#include "nnet/ModelDocument.h"
#include "nnet/Shape.h"

#include <memory>

namespace nnet
{
struct ReadLayer
{
    std::unique_ptr<Layer> layer; // null for a layer that leaves the values as they are
    Shape output;
    // A first part of the layer that treats each frame alone, run just
    // before it, with frontOutput frames; null for none.
    std::unique_ptr<Layer> front;
    Shape frontOutput;
    // The part that works across frames, after front; null for none.
    std::unique_ptr<BidirectionalLstm> recurrent;
};

// Reads one entry of the architecture's layer list after the input layer.
// trainableParams is the model's whole "trainable_params" object; input is
// the frame shape the layer receives.
ReadLayer readLayer(const JsonValue& entry, const JsonValue& trainableParams, const Shape& input);
} // namespace nnet
