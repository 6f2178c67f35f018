/*
 * Builds complete model texts from plain vectors and short layer descriptions. Weights pass
 * through floats, which encodes their bytes with encodeBase64 and cuts the result into pieces;
 * timeDistributed and lstmConfig supply the nested configurations of wrapped layers. The function
 * model then links the layers into a chain, each naming the one before it, and gathers their
 * parameters by layer name. Sizes are not checked against each other, so a test can describe a
 * model that contradicts itself.
 */
#include "ModelText.h"

#include <cstring>

namespace nnettest
{
std::string encodeBase64(const std::vector<std::uint8_t>& bytes)
{
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); i += 3)
    {
        // The last group may hold only one or two bytes; the absent ones count as zero bits.
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t bits = std::uint32_t(bytes[i]) << 16;
        if (n > 1)
            bits |= std::uint32_t(bytes[i + 1]) << 8;
        if (n > 2)
            bits |= bytes[i + 2];
        // A group of n bytes fills n + 1 characters and '=' takes the rest. The single byte 0xFF
        // gives the indices 63 and 48, hence "/w==".
        for (std::size_t j = 0; j < 4; ++j)
            text += j <= n ? kAlphabet[(bits >> (18 - 6 * j)) & 63] : '=';
    }
    return text;
}

Json floats(const std::vector<float>& values)
{
    std::vector<std::uint8_t> bytes(values.size() * sizeof(float));
    // An empty vector's data() may be null, which memcpy does not allow even for zero bytes. The
    // result is then an empty list.
    if (!bytes.empty())
        std::memcpy(bytes.data(), values.data(), bytes.size());
    const std::string text = encodeBase64(bytes);
    Json pieces = Json::array();
    // 1024 is a multiple of 4, so each piece decodes on its own; a full one holds 768 bytes, or
    // 192 floats.
    for (std::size_t i = 0; i < text.size(); i += 1024)
        pieces.push_back(text.substr(i, 1024));
    return pieces;
}

LayerSpec timeDistributed(const std::string& innerKind, const std::string& name, Json innerConfig, Json params,
                          int inputRank, int outputRank)
{
    innerConfig["name"] = name;
    // Even an inner layer without weights gets an entry, because the two ranks are stored in it,
    // each as an array of one float.
    if (params.is_null())
        params = Json::object();
    params["td_input_len"] = floats({float(inputRank)});
    params["td_output_len"] = floats({float(outputRank)});
    return {"TimeDistributed", name, {{"layer", {{"class_name", innerKind}, {"config", innerConfig}}}}, params};
}

Json lstmConfig(int units)
{
    return {{"merge_mode", "concat"},
            {"layer",
             {{"class_name", "LSTM"},
              {"config",
               {{"name", "lstm"},
                {"units", units},
                {"activation", "tanh"},
                {"recurrent_activation", "sigmoid"},
                {"use_bias", true},
                {"return_sequences", true},
                {"return_state", false},
                {"go_backwards", false},
                {"stateful", false}}}}}};
}

Json model(const std::vector<int>& inputFrame, const std::vector<LayerSpec>& layers,
           const std::vector<int>& outputFrame)
{
    // The layer's own shape starts with two nulls, the model's with one: a frame of {33} gives
    // [null, null, 33] and [null, 33].
    Json batchShape = {nullptr, nullptr};
    Json inputShape = {nullptr};
    for (int d : inputFrame)
    {
        batchShape.push_back(d);
        inputShape.push_back(d);
    }
    Json outputShape = {nullptr};
    for (int d : outputFrame)
        outputShape.push_back(d);

    Json entries = Json::array();
    entries.push_back({{"class_name", "InputLayer"},
                       {"name", "input_1"},
                       {"config", {{"batch_input_shape", batchShape}, {"dtype", "float32"}, {"name", "input_1"}}},
                       {"inbound_nodes", Json::array()}});
    Json params = Json::object();
    std::string previous = "input_1";
    for (const LayerSpec& layer : layers)
    {
        Json config = layer.config;
        config["name"] = layer.name;
        // The link to the previous layer is nested three lists deep, as [[["input_1", 0, 0, {}]]]
        // for the first layer.
        entries.push_back({{"class_name", layer.kind},
                           {"name", layer.name},
                           {"config", config},
                           {"inbound_nodes", Json::array({Json::array({{previous, 0, 0, Json::object()}})})}});
        // Null leaves the layer out of trainable_params altogether, while an empty object would
        // still make an entry.
        if (!layer.params.is_null())
            params[layer.name] = layer.params;
        // After the loop this names the last layer, which becomes the output layer; with no layers
        // it is still the input layer.
        previous = layer.name;
    }

    return {{"architecture",
             {{"class_name", "Functional"},
              {"config",
               {{"name", "test"},
                {"layers", entries},
                {"input_layers", Json::array({{"input_1", 0, 0}})},
                {"output_layers", Json::array({{previous, 0, 0}})}}},
              {"keras_version", "2.4.0"},
              {"backend", "tensorflow"}}},
            {"hash", ""},
            {"image_data_format", "channels_last"},
            {"input_shapes", Json::array({inputShape})},
            {"output_shapes", Json::array({outputShape})},
            {"tests", Json::array()},
            {"trainable_params", params}};
}
} // namespace nnettest
