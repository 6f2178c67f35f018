#include "nnet/Model.h"

#include "nnet/Layer.h"
#include "nnet/LayerReader.h"
#include "nnet/ModelDocument.h"
#include "nnet/ModelError.h"

#include <algorithm>

namespace nnet
{
namespace
{
// Far more frames than any input holds; it keeps frame counts times frame
// sizes from overflowing.
constexpr Index kMaxFrames = Index(1) << 31;

// Values in one chunk buffer of the per-frame layers.
constexpr Index kChunkValues = Index(1) << 16;

// A shape as the model text writes it: the frame axis, null when any number
// of frames is allowed, then the frame shape.
struct SampleShape
{
    Index frames;
    Shape frame;

    bool operator==(const SampleShape&) const = default;
};

std::string describe(const SampleShape& s)
{
    return "[" + (s.frames < 0 ? std::string("null") : std::to_string(s.frames)) + ", "
           + nnet::describe(s.frame).substr(1);
}

SampleShape readSampleShape(const JsonValue& dims, std::size_t first, std::string_view what)
{
    if (!dims.isArray() || dims.size() < first + 2)
        throw ModelError(std::string(what) + " needs a frame axis and at least one more axis");
    SampleShape s{-1, {}};
    if (!dims[first].isNull())
        s.frames = indexValue(dims[first], what, 0, kMaxFrames);
    for (std::size_t i = first + 1; i < dims.size(); ++i)
        s.frame.push_back(indexValue(dims[i], what, 1, kMaxValues));
    return s;
}

// The one shape of "input_shapes" or "output_shapes".
SampleShape onlyShape(const JsonValue& doc, std::string_view key)
{
    const JsonValue shapes = member(doc, key);
    if (!shapes.isArray() || shapes.size() != 1)
        throw ModelError("\"" + std::string(key) + "\" must hold exactly one shape");
    return readSampleShape(shapes[0], 0, key);
}

// The layer name of "input_layers" or "output_layers", which must name one.
std::string_view endpoint(const JsonValue& config, std::string_view key)
{
    const JsonValue list = member(config, key);
    if (!list.isArray() || list.size() != 1 || !list[0].isArray() || list[0].size() == 0 || !list[0][0].isString())
        throw ModelError("\"" + std::string(key) + "\" must name exactly one layer");
    return list[0][0].string();
}

// The name of the one layer an entry takes its input from.
std::string_view inboundName(const JsonValue& entry)
{
    const JsonValue nodes = member(entry, "inbound_nodes");
    if (!nodes.isArray() || nodes.size() != 1 || !nodes[0].isArray() || nodes[0].size() != 1 ||
        !nodes[0][0].isArray() || nodes[0][0].size() == 0 || !nodes[0][0][0].isString())
        throw ModelError("\"inbound_nodes\" must name exactly one layer");
    return nodes[0][0][0].string();
}
} // namespace

Model::Model(ModelText text)
{
    const ModelDocument document(text);
    const JsonValue doc = document.root();
    if (readString(doc, "image_data_format") != "channels_last")
        throw ModelError("only the channels_last data format is supported");
    const JsonValue config = member(member(doc, "architecture"), "config");
    const JsonValue layers = member(config, "layers");
    if (!layers.isArray() || layers.size() == 0)
        throw ModelError("\"layers\" must be a non-empty list");
    const JsonValue trainableParams = member(doc, "trainable_params");
    if (!trainableParams.isObject())
        throw ModelError("\"trainable_params\" must be an object");

    // The input layer comes first; its batch shape starts with the batch axis.
    const JsonValue first = layers[0];
    const std::string_view inputName = readString(first, "name");
    if (readString(first, "class_name") != "InputLayer" || inputName != endpoint(config, "input_layers"))
        throw ModelError("the first layer must be the model's input layer");
    const JsonValue batchShape = member(member(first, "config"), "batch_input_shape");
    if (!batchShape.isArray() || batchShape.size() == 0 || !batchShape[0].isNull())
        throw ModelError("\"batch_input_shape\" must start with the batch axis, null");
    const SampleShape input = readSampleShape(batchShape, 1, "\"batch_input_shape\"");
    if (input != onlyShape(doc, "input_shapes"))
        throw ModelError("\"input_shapes\" differs from the input layer's shape " + describe(input));
    frames_ = input.frames;
    inputShape_ = input.frame;
    sizes_.push_back(valueCount(inputShape_));

    Shape shape = inputShape_;
    std::string_view previous = inputName;
    for (std::size_t i = 1; i < layers.size(); ++i)
    {
        const JsonValue entry = layers[i];
        const std::string_view name = readString(entry, "name");
        try
        {
            if (inboundName(entry) != previous)
                throw ModelError("its input is not the layer before it; only a chain of layers is supported");
            ReadLayer read = readLayer(entry, trainableParams, shape);
            const Index size = valueCount(read.output);
            if (read.front)
            {
                layers_.push_back(std::move(read.front));
                sizes_.push_back(valueCount(read.frontOutput));
            }
            if (read.layer)
            {
                layers_.push_back(std::move(read.layer));
                sizes_.push_back(size);
            }
            shape = std::move(read.output);
        }
        catch (const ModelError& e)
        {
            throw ModelError("layer \"" + std::string(name) + "\": " + e.what());
        }
        previous = name;
    }
    if (previous != endpoint(config, "output_layers"))
        throw ModelError("the last layer must be the model's output layer");
    outputShape_ = shape;

    // Frames per chunk for the layers that treat each frame alone: their
    // buffers of a chunk should stay within the core's own cache.
    Index widest = 1;
    for (std::size_t i = 0; i < layers_.size(); ++i)
        if (!layers_[i]->acrossFrames())
            widest = std::max({widest, sizes_[i + 1], layers_[i]->scratchSize(1)});
    chunkFrames_ = std::max<Index>(1, kChunkValues / widest);

    const SampleShape output{frames_, outputShape_};
    if (output != onlyShape(doc, "output_shapes"))
        throw ModelError("\"output_shapes\" differs from the layers' output shape " + describe(output));
}

Model::~Model() = default;
Model::Model(Model&&) noexcept = default;
Model& Model::operator=(Model&&) noexcept = default;

Index Model::checkInput(const Tensor& input) const
{
    const auto& s = input.shape;
    const bool fits = s.size() == inputShape_.size() + 1
                      && std::equal(inputShape_.begin(), inputShape_.end(), s.begin() + 1) && s[0] >= 0
                      && s[0] <= kMaxFrames && (frames_ < 0 || s[0] == frames_);
    if (!fits)
        throw ModelError("input shape " + describe(s) + " does not fit the model's "
                         + describe(SampleShape{frames_, inputShape_}));
    const Index frames = s[0];
    if (Index(input.values.size()) != frames * sizes_.front())
        throw ModelError("input holds " + std::to_string(input.values.size()) + " values, its shape " + describe(s)
                         + " needs " + std::to_string(frames * sizes_.front()));
    return frames;
}

Tensor Model::predict(const Tensor& input) const
{
    const Index frames = checkInput(input);

    Tensor output;
    output.shape.push_back(frames);
    output.shape.insert(output.shape.end(), outputShape_.begin(), outputShape_.end());
    output.values.resize(std::size_t(frames * sizes_.back()));
    if (layers_.empty())
    {
        output.values = input.values;
        return output;
    }

    // The layers form runs: a run of layers that treat each frame alone goes
    // over a few frames at a time, so that each layer's output is still in
    // cache for the next; a layer that works across frames is a run of its
    // own over all frames. Between runs, whole sequences are kept in two
    // buffers that take turns; within a run, the chunks take turns in two
    // smaller ones.
    const std::size_t count = layers_.size();
    const Index chunk = std::min(frames, chunkFrames_);
    const auto runEnds = [&](std::size_t i) {
        return i + 1 == count || layers_[i]->acrossFrames() || layers_[i + 1]->acrossFrames();
    };
    // Each sequence buffer is sized for the runs that write it, turn by turn:
    // a narrow run's output does not take the room of the widest.
    Index sequenceValues[2] = {0, 0};
    Index chunkValues = 0;
    Index scratchValues = 0;
    for (std::size_t i = 0, turn = 0; i < count; ++i)
    {
        // The last layer writes the output tensor.
        if (!runEnds(i))
            chunkValues = std::max(chunkValues, chunk * sizes_[i + 1]);
        else if (i + 1 < count)
        {
            sequenceValues[turn] = std::max(sequenceValues[turn], frames * sizes_[i + 1]);
            turn ^= 1;
        }
        scratchValues = std::max(scratchValues, layers_[i]->scratchSize(layers_[i]->acrossFrames() ? frames : chunk));
    }
    const Index bufferValues = sequenceValues[0] + sequenceValues[1] + 2 * chunkValues;
    const auto buffers = std::make_unique_for_overwrite<float[]>(std::size_t(bufferValues));
    const auto scratch = std::make_unique_for_overwrite<float[]>(std::size_t(scratchValues));
    float* const sequences[2] = {buffers.get(), buffers.get() + sequenceValues[0]};
    float* const chunks[2] = {sequences[1] + sequenceValues[1], sequences[1] + sequenceValues[1] + chunkValues};

    const float* sequence = input.values.data();
    for (std::size_t first = 0, turn = 0; first < count; turn ^= 1)
    {
        std::size_t end = first + 1;
        while (!runEnds(end - 1))
            ++end;
        float* const out = end == count ? output.values.data() : sequences[turn];
        if (layers_[first]->acrossFrames())
            layers_[first]->apply(sequence, frames, out, scratch.get());
        else
            for (Index start = 0; start < frames; start += chunk)
            {
                const Index n = std::min(chunk, frames - start);
                const float* in = sequence + start * sizes_[first];
                for (std::size_t i = first; i < end; ++i)
                {
                    float* const to = i + 1 == end ? out + start * sizes_[end] : chunks[(i - first) % 2];
                    layers_[i]->apply(in, n, to, scratch.get());
                    in = to;
                }
            }
        sequence = out;
        first = end;
    }
    return output;
}
} // namespace nnet
