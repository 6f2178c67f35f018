/*
 * Turns one entry of the layer list into the parts a prediction runs, choosing by class name and
 * throwing ModelError for a class it does not handle. The frame shape comes in as input and leaves
 * as output, so it can serve as the next entry's input. Weights are looked up under the entry's
 * own name, and a convolution inside TimeDistributed reads those of its wrapper.
 */
#include "nnet/LayerReader.h"

#include "nnet/BatchNormalization.h"
#include "nnet/Conv1D.h"
#include "nnet/Dense.h"
#include "nnet/Flatten.h"
#include "nnet/MaxPooling1D.h"
#include "nnet/ModelError.h"

namespace nnet
{
namespace
{
template <typename L, typename... Args>
ReadLayer make(Args&&... args)
{
    // The shape is taken before the layer is moved into the result: the braces are evaluated left
    // to right, so layer would already be null there.
    auto layer = std::make_unique<L>(std::forward<Args>(args)...);
    Shape output = layer->outputShape();
    return {std::move(layer), std::move(output), nullptr, {}, nullptr};
}

JsonValue paramsOf(const JsonValue& trainableParams, std::string_view name)
{
    const std::optional<JsonValue> params = trainableParams.find(name);
    if (!params)
        throw ModelError("no \"trainable_params\" entry");
    return *params;
}

// TimeDistributed applies its inner layer to each frame, which is how every
// layer here treats the frame axis anyway; only the per-frame layers are
// allowed inside it.
ReadLayer readTimeDistributed(const JsonValue& config, const JsonValue& params, const Shape& input)
{
    const JsonValue inner = member(config, "layer");
    const std::string_view kind = readString(inner, "class_name");
    const JsonValue innerConfig = member(inner, "config");
    ReadLayer read;
    if (kind == "Conv1D")
        read = make<Conv1D>(innerConfig, params, input);
    else if (kind == "MaxPooling1D")
        read = make<MaxPooling1D>(innerConfig, input);
    else if (kind == "Flatten")
        read = {nullptr, flattenShape(innerConfig, input), nullptr, {}, nullptr};
    else
        throw ModelError("layer class \"" + std::string(kind) + "\" is not supported inside TimeDistributed");

    // The ranks of the wrapper's input and output with the frame axis.
    if (readFloats(params, "td_input_len", 1)[0] != float(input.size() + 1) ||
        readFloats(params, "td_output_len", 1)[0] != float(read.output.size() + 1))
        throw ModelError("td_input_len or td_output_len does not fit the shapes " + describe(input) + " and " +
                         describe(read.output));
    // Input leaves out the frame axis that both lengths count: an input of {40, 8} needs
    // td_input_len 3, and a one-dimensional output needs td_output_len 2.
    return read;
}
} // namespace

ReadLayer readLayer(const JsonValue& entry, const JsonValue& trainableParams, const Shape& input)
{
    const std::string_view kind = readString(entry, "class_name");
    const std::string_view name = readString(entry, "name");
    const JsonValue config = member(entry, "config");
    // Dropout returns before paramsOf is called, so it needs no trainable_params entry.
    if (kind == "Dropout")
        return {nullptr, input, nullptr, {}, nullptr};
    if (kind == "TimeDistributed")
        return readTimeDistributed(config, paramsOf(trainableParams, name), input);
    if (kind == "BatchNormalization")
        return make<BatchNormalization>(config, paramsOf(trainableParams, name), input);
    if (kind == "Bidirectional")
    {
        // The output shape and the projection's size are read before either pointer is moved away.
        // layer stays null, as front and recurrent do the work.
        auto lstm = std::make_unique<BidirectionalLstm>(config, paramsOf(trainableParams, name), input);
        std::unique_ptr<LstmProjection> projection = lstm->takeProjection();
        ReadLayer read;
        read.output = lstm->outputShape();
        read.frontOutput = {projection->outputSize()};
        read.front = std::move(projection);
        read.recurrent = std::move(lstm);
        return read;
    }
    if (kind == "Dense")
        return make<Dense>(config, paramsOf(trainableParams, name), input);
    // Conv1D, MaxPooling1D and Flatten also end here when not wrapped in TimeDistributed.
    throw ModelError("layer class \"" + std::string(kind) + "\" is not supported here");
}
} // namespace nnet
