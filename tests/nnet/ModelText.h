#pragma once

// Builds small model texts in the frugally-deep format for the tests.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace nnettest
{
using Json = nlohmann::json;

std::string encodeBase64(const std::vector<std::uint8_t>& bytes);

// A float array as the format stores it: base64 of the little-endian bytes
// in pieces of 1024 characters.
Json floats(const std::vector<float>& values);

struct LayerSpec
{
    std::string kind;
    std::string name;
    Json config;
    Json params; // null for a layer without a trainable_params entry
};

// A TimeDistributed wrapper around an inner layer, with the ranks of its
// input and output (frame axis included) in its parameters.
LayerSpec timeDistributed(const std::string& innerKind, const std::string& name, Json innerConfig, Json params,
                          int inputRank, int outputRank);

// The configuration of a Bidirectional layer around a stateless LSTM of
// units units that returns the whole sequence, as the network uses it.
Json lstmConfig(int units);

// A whole model: an input layer of frames of inputFrame, the layers chained
// in order, and the last one's frame shape outputFrame.
Json model(const std::vector<int>& inputFrame, const std::vector<LayerSpec>& layers,
           const std::vector<int>& outputFrame);
} // namespace nnettest
