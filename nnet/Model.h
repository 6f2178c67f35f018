#pragma once

#include "nnet/ModelText.h"
#include "nnet/Shape.h"
#include "nnet/Tensor.h"

#include <memory>
#include <vector>

namespace nnet
{
class Layer;

// A network read from a model text in the frugally-deep JSON format: one
// input and one output, each with a leading frame axis, and a chain of
// layers between them.
class Model
{
public:
    // Reads the text. Throws ModelError when it is malformed, when sizes or
    // shapes do not fit, or when it uses a layer or setting this library does
    // not support; std::bad_alloc when there is no room for it. Before any
    // size is checked, a text costs what ModelDocument says: a small multiple
    // of its size. The text's test case is not run here.
    explicit Model(ModelText text);
    ~Model();
    Model(Model&&) noexcept;
    Model& operator=(Model&&) noexcept;

    // One prediction over all frames of input, of shape [frames, input frame
    // shape...]; returns [frames, output frame shape...]. Throws ModelError
    // when the input's shape or size does not fit the model.
    Tensor predict(const Tensor& input) const;

    // The number of frames the model takes, -1 when it takes any number.
    Index fixedFrames() const noexcept { return frames_; }
    // The shapes of one input frame and one output frame.
    const Shape& inputShape() const noexcept { return inputShape_; }
    const Shape& outputShape() const noexcept { return outputShape_; }

private:
    Index checkInput(const Tensor& input) const;

    Index frames_ = -1;  // the fixed number of frames, -1 when any is allowed
    Shape inputShape_;   // frame shapes
    Shape outputShape_;
    std::vector<std::unique_ptr<Layer>> layers_;
    std::vector<Index> sizes_; // values per frame: the input's, then after each layer
    Index chunkFrames_ = 1;
};
} // namespace nnet
