#pragma once

#include "nnet/Layer.h"
#include "nnet/ModelText.h"
#include "nnet/Shape.h"
#include "nnet/Tensor.h"

#include <cstdlib>
#include <memory>
#include <vector>

namespace nnet
{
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
    Index fixedFrames() const noexcept { return m_frames; }
    // The shapes of one input frame and one output frame.
    const Shape& inputShape() const noexcept { return m_inputShape; }
    const Shape& outputShape() const noexcept { return m_outputShape; }

    // The matrix products a prediction over this many frames makes, in the
    // shapes it makes them: they carry nearly all of its arithmetic.
    std::vector<ProductShape> listProducts(Index frames) const;

private:
    // A run of layers that treat each frame alone, then, but in the last
    // stage, a bidirectional LSTM (whose projection ends the run).
    struct Stage;
    // The buffers of one prediction.
    struct Buffers;

    // A sequence a stage hands to the next, from malloc.
    struct FreeSequence
    {
        void operator()(float* values) const noexcept { std::free(values); }
    };
    using Sequence = std::unique_ptr<float[], FreeSequence>;
    // Room for values floats (at least one); raises std::bad_alloc.
    static Sequence allocateSequence(Index values);

    Index checkInput(const Tensor& input) const;
    // The stage's layers over n frames of in, the last one writing out.
    void runLayers(const Stage& stage, const float* in, Index n, float* out, const Buffers& buffers) const;
    // The stage's LSTM over all frames of sequence; returns its output,
    // 2 units a frame.
    Sequence runRecurrent(const Stage& stage, const float* sequence, Index frames, const Buffers& buffers) const;

    Index m_frames = -1; // the fixed number of frames, -1 when any is allowed
    Shape m_inputShape;  // frame shapes
    Shape m_outputShape;
    std::vector<std::unique_ptr<Layer>> m_layers; // the per-frame layers of every stage, in order
    std::vector<Index> m_sizes;                   // values per frame after each of m_layers
    std::vector<Stage> m_stages;
    Index m_chunkFrames = 1;
};
} // namespace nnet
