#include "nnet/Model.h"

#include "nnet/BidirectionalLstm.h"
#include "nnet/Layer.h"
#include "nnet/LayerReader.h"
#include "nnet/ModelDocument.h"
#include "nnet/ModelError.h"

#include <algorithm>
#include <cstdlib>
#include <new>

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

} // namespace

struct Model::Stage
{
    std::size_t first; // its per-frame layers: m_layers[first .. end)
    std::size_t end;
    Index inputSize;                         // values per frame of what it reads
    std::unique_ptr<BidirectionalLstm> lstm; // null in the last stage
};

struct Model::Buffers
{
    Index chunk;      // frames per chunk
    float* chunks[2]; // the layers of a run take turns in these
    float* gates;     // a chunk's projections
    float* scratch;
    float* work; // an LSTM direction's state
};

namespace
{
std::string describe(const SampleShape& s)
{
    return "[" + (s.frames < 0 ? std::string("null") : std::to_string(s.frames)) + ", " +
           nnet::describe(s.frame).substr(1);
}

SampleShape readSampleShape(const JsonValue& dims, std::size_t first, std::string_view what)
{
    if (!dims.isArray() || dims.size() < first + 2)
        throw ModelError(std::string(what) + " needs a frame axis and at least one more axis");
    SampleShape s{-1, {}};
    std::size_t i = 0;
    for (const JsonValue& dim : dims)
    {
        if (i == first && !dim.isNull())
            s.frames = indexValue(dim, what, 0, kMaxFrames);
        else if (i > first)
            s.frame.push_back(indexValue(dim, what, 1, kMaxValues));
        ++i;
    }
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
    JsonValue::Iterator entry = layers.begin();
    if (!layers.isArray() || entry == layers.end())
        throw ModelError("\"layers\" must be a non-empty list");
    const JsonValue trainableParams = member(doc, "trainable_params");
    if (!trainableParams.isObject())
        throw ModelError("\"trainable_params\" must be an object");

    // The input layer comes first; its batch shape starts with the batch axis.
    const JsonValue first = *entry;
    const std::string_view inputName = readString(first, "name");
    if (readString(first, "class_name") != "InputLayer" || inputName != endpoint(config, "input_layers"))
        throw ModelError("the first layer must be the model's input layer");
    const JsonValue batchShape = member(member(first, "config"), "batch_input_shape");
    if (!batchShape.isArray() || batchShape.size() == 0 || !batchShape[0].isNull())
        throw ModelError("\"batch_input_shape\" must start with the batch axis, null");
    const SampleShape input = readSampleShape(batchShape, 1, "\"batch_input_shape\"");
    if (input != onlyShape(doc, "input_shapes"))
        throw ModelError("\"input_shapes\" differs from the input layer's shape " + describe(input));
    m_frames = input.frames;
    m_inputShape = input.frame;
    m_stages.push_back({0, 0, valueCount(m_inputShape), nullptr});

    Shape shape = m_inputShape;
    std::string_view previous = inputName;
    for (++entry; entry != layers.end(); ++entry)
    {
        const std::string_view name = readString(*entry, "name");
        try
        {
            if (inboundName(*entry) != previous)
                throw ModelError("its input is not the layer before it; only a chain of layers is supported");
            ReadLayer read = readLayer(*entry, trainableParams, shape);
            if (read.front)
            {
                m_layers.push_back(std::move(read.front));
                m_sizes.push_back(valueCount(read.frontOutput));
            }
            if (read.layer)
            {
                m_layers.push_back(std::move(read.layer));
                m_sizes.push_back(valueCount(read.output));
            }
            if (read.recurrent)
            {
                m_stages.back().end = m_layers.size();
                m_stages.back().lstm = std::move(read.recurrent);
                m_stages.push_back({m_layers.size(), 0, valueCount(read.output), nullptr});
            }
            shape = std::move(read.output);
        }
        catch (const ModelError& e)
        {
            throw ModelError("layer \"" + std::string(name) + "\": " + e.what());
        }
        previous = name;
    }
    m_stages.back().end = m_layers.size();
    if (previous != endpoint(config, "output_layers"))
        throw ModelError("the last layer must be the model's output layer");
    m_outputShape = shape;

    // Frames per chunk: the buffers of a chunk should stay within the core's
    // own cache.
    Index widest = 1;
    for (std::size_t i = 0; i < m_layers.size(); ++i)
        widest = std::max({widest, m_sizes[i], m_layers[i]->scratchSize(1)});
    m_chunkFrames = std::max<Index>(1, kChunkValues / widest);

    const SampleShape output{m_frames, m_outputShape};
    if (output != onlyShape(doc, "output_shapes"))
        throw ModelError("\"output_shapes\" differs from the layers' output shape " + describe(output));
}

Model::~Model() = default;
Model::Model(Model&&) noexcept = default;
Model& Model::operator=(Model&&) noexcept = default;

Index Model::checkInput(const Tensor& input) const
{
    const auto& s = input.shape;
    const bool fits = s.size() == m_inputShape.size() + 1 &&
                      std::equal(m_inputShape.begin(), m_inputShape.end(), s.begin() + 1) && s[0] >= 0 &&
                      s[0] <= kMaxFrames && (m_frames < 0 || s[0] == m_frames);
    if (!fits)
        throw ModelError("input shape " + describe(s) + " does not fit the model's " +
                         describe(SampleShape{m_frames, m_inputShape}));
    const Index frames = s[0];
    const Index frameSize = m_stages.front().inputSize;
    if (Index(input.values.size()) != frames * frameSize)
        throw ModelError("input holds " + std::to_string(input.values.size()) + " values, its shape " + describe(s) +
                         " needs " + std::to_string(frames * frameSize));
    return frames;
}

Tensor Model::predict(const Tensor& input) const
{
    const Index frames = checkInput(input);

    Tensor output;
    output.shape.push_back(frames);
    output.shape.insert(output.shape.end(), m_outputShape.begin(), m_outputShape.end());

    // The per-frame layers go over a few frames at a time, so that each
    // layer's output is still in cache for the next, and take turns in two
    // chunk buffers; the last layer of a run writes the output, or the
    // chunk's projections for the LSTM after it. Only the LSTMs' outputs
    // are held for the whole sequence.
    const Index chunk = std::max<Index>(1, std::min(frames, m_chunkFrames));
    Index chunkValues = 0;
    Index gateValues = 0;
    Index scratchValues = 0;
    Index workValues = 0;
    for (const Stage& stage : m_stages)
    {
        for (std::size_t i = stage.first; i < stage.end; ++i)
        {
            if (i + 1 < stage.end)
                chunkValues = std::max(chunkValues, chunk * m_sizes[i]);
            scratchValues = std::max(scratchValues, m_layers[i]->scratchSize(chunk));
        }
        if (stage.lstm)
        {
            gateValues = std::max(gateValues, chunk * 8 * stage.lstm->units());
            workValues = std::max(workValues, stage.lstm->workSize());
        }
    }
    const auto memory =
        std::make_unique_for_overwrite<float[]>(std::size_t(2 * chunkValues + gateValues + scratchValues + workValues));
    Buffers buffers{
        chunk, {memory.get(), memory.get() + chunkValues}, memory.get() + 2 * chunkValues, nullptr, nullptr};
    buffers.scratch = buffers.gates + gateValues;
    buffers.work = buffers.scratch + scratchValues;

    // Each stage reads the sequence of the one before; it is freed once the
    // next sequence is made.
    const float* sequence = input.values.data();
    Sequence held;
    for (const Stage& stage : m_stages)
    {
        if (stage.lstm)
        {
            held = runRecurrent(stage, sequence, frames, buffers);
            sequence = held.get();
            continue;
        }
        const Index outputSize = valueCount(m_outputShape);
        output.values.resize(std::size_t(frames * outputSize));
        if (stage.first == stage.end)
            std::copy_n(sequence, frames * outputSize, output.values.data());
        for (Index start = 0; stage.first < stage.end && start < frames; start += chunk)
            runLayers(stage, sequence + start * stage.inputSize, std::min(chunk, frames - start),
                      output.values.data() + start * outputSize, buffers);
    }
    return output;
}

std::vector<ProductShape> Model::listProducts(Index frames) const
{
    std::vector<ProductShape> products;
    const Index chunk = std::max<Index>(1, std::min(frames, m_chunkFrames));
    for (const Stage& stage : m_stages)
    {
        // As predict runs them: chunk by chunk, twice where an LSTM's
        // projection is made again for its backward direction.
        const int passes = stage.lstm && stage.end - stage.first == 1 ? 2 : 1;
        for (int pass = 0; pass < passes; ++pass)
            for (Index start = 0; start < frames; start += chunk)
                for (std::size_t i = stage.first; i < stage.end; ++i)
                    m_layers[i]->listProducts(std::min(chunk, frames - start), products);
        if (stage.lstm)
        {
            const Index u = stage.lstm->units();
            products.push_back({1, u, 4 * u, u, 2 * frames});
        }
    }
    return products;
}

void Model::runLayers(const Stage& stage, const float* in, Index n, float* out, const Buffers& buffers) const
{
    for (std::size_t i = stage.first; i < stage.end; ++i)
    {
        float* const to = i + 1 == stage.end ? out : buffers.chunks[(i - stage.first) % 2];
        m_layers[i]->apply(in, n, to, buffers.scratch);
        in = to;
    }
}

Model::Sequence Model::allocateSequence(Index values)
{
    // malloc rather than new, so that realloc can give back the tail of a
    // sequence that ends up shorter than it started.
    auto* const memory = static_cast<float*>(std::malloc(std::size_t(std::max<Index>(values, 1)) * sizeof(float)));
    if (memory == nullptr)
        throw std::bad_alloc();
    return Sequence(memory);
}

Model::Sequence Model::runRecurrent(const Stage& stage, const float* sequence, Index frames,
                                    const Buffers& buffers) const
{
    // The forward direction runs chunk by chunk right behind the projections;
    // the backward one needs them from the last frame back. Where the
    // projection is the stage's only layer, it is made again for the
    // backward direction, chunk by chunk from the end; behind a longer run
    // (the convolutions), the backward half of every frame's projections is
    // kept instead, less than the run's input and far cheaper than the run.
    // Both directions see the chunks the forward one does, so each product
    // is the same whichever way it is made.
    const BidirectionalLstm& lstm = *stage.lstm;
    const Index u = lstm.units();
    const Index chunk = buffers.chunk;
    const Index last = frames > 0 ? (frames - 1) / chunk * chunk : -1; // the start of the last chunk
    if (stage.end - stage.first <= 1)
    {
        Sequence states = allocateSequence(frames * 2 * u);
        lstm.start(buffers.work);
        for (Index start = 0; start < frames; start += chunk)
        {
            const Index n = std::min(chunk, frames - start);
            runLayers(stage, sequence + start * stage.inputSize, n, buffers.gates, buffers);
            lstm.run(0, buffers.gates, 8 * u, n, states.get() + start * 2 * u, 2 * u, buffers.work);
        }
        lstm.start(buffers.work);
        for (Index start = last; start >= 0; start -= chunk)
        {
            const Index n = std::min(chunk, frames - start);
            runLayers(stage, sequence + start * stage.inputSize, n, buffers.gates, buffers);
            lstm.run(1, buffers.gates + 4 * u, 8 * u, n, states.get() + start * 2 * u + u, 2 * u, buffers.work);
        }
        return states;
    }

    // The kept projections, 4 units a frame, are the largest thing a long
    // prediction holds, so the stage's output is made in their room: the
    // forward states go aside (a unit a frame) until the backward direction
    // has written each frame's state over the first unit of the frame's own
    // projections, which it has read by then. The two states of every frame
    // are then joined at the front, 2 units a frame, and the rest is given
    // back.
    Sequence kept = allocateSequence(frames * 4 * u);
    {
        const Sequence forward = allocateSequence(frames * u);
        lstm.start(buffers.work);
        for (Index start = 0; start < frames; start += chunk)
        {
            const Index n = std::min(chunk, frames - start);
            runLayers(stage, sequence + start * stage.inputSize, n, buffers.gates, buffers);
            lstm.run(0, buffers.gates, 8 * u, n, forward.get() + start * u, u, buffers.work);
            for (Index i = 0; i < n; ++i)
                std::copy_n(buffers.gates + (i * 8 + 4) * u, 4 * u, kept.get() + (start + i) * 4 * u);
        }
        lstm.start(buffers.work);
        for (Index start = last; start >= 0; start -= chunk)
        {
            float* const rows = kept.get() + start * 4 * u;
            lstm.run(1, rows, 4 * u, std::min(chunk, frames - start), rows, 4 * u, buffers.work);
        }
        // Frame t's output, [2ut, 2ut + 2u), lies below the rows of the
        // later frames (from 4u(t + 1) on) and clear of its own but for
        // frame 0, whose backward state moves before its forward one comes
        // in.
        for (Index t = 0; t < frames; ++t)
        {
            float* const out = kept.get() + t * 2 * u;
            std::copy_n(kept.get() + t * 4 * u, u, out + u);
            std::copy_n(forward.get() + t * u, u, out);
        }
    }
    const std::size_t bytes = std::size_t(std::max<Index>(frames * 2 * u, 1)) * sizeof(float);
    if (auto* const shrunk = static_cast<float*>(std::realloc(kept.get(), bytes)))
    {
        (void)kept.release();
        kept.reset(shrunk);
    }
    return kept;
}
} // namespace nnet
