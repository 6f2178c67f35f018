#pragma once

#include "nnet/Tensor.h"

#include <vector>

namespace nnet
{
// Matrix products of one shape: count times rows x depth by depth x cols,
// the rows of the left factor inStride apart.
struct ProductShape
{
    Index rows;
    Index depth;
    Index cols;
    Index inStride;
    Index count;
};

// One computing step of a model. It maps `frames` frames of its input frame
// shape, stored one after the other, to as many frames of its output frame
// shape. Both shapes are fixed when the layer is read; only the number of
// frames varies from one prediction to the next.
class Layer
{
public:
    virtual ~Layer() = default;

    // Whether a frame's output depends on other frames. A layer that treats
    // each frame alone may be given any run of the frames.
    virtual bool acrossFrames() const { return false; }

    // Floats of work space apply needs for this many frames.
    virtual Index scratchSize(Index) const { return 0; }

    // Appends the matrix products apply makes for this many frames.
    virtual void listProducts(Index, std::vector<ProductShape>&) const {}

    // in and out do not overlap; scratch holds scratchSize(frames) floats.
    virtual void apply(const float* in, Index frames, float* out, float* scratch) const = 0;
};
} // namespace nnet
