#pragma once

#include "nnet/Tensor.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace nnet
{
using Json = nlohmann::json;

// Every reader below throws ModelError naming the key when the value is
// missing or of the wrong kind, so that a malformed model text never reaches
// the computation.

Json parseModelText(std::string_view text);

const Json& member(const Json& object, std::string_view key);

// A value that must be an integer from min to max; what names it in the
// message.
Index indexValue(const Json& value, std::string_view what, Index min, Index max);

// An integer from min to max.
Index readIndex(const Json& object, std::string_view key, Index min, Index max);

// A list of exactly one integer from min to max, as Keras writes kernel
// sizes, strides and axes.
Index readSingleIndex(const Json& object, std::string_view key, Index min, Index max);

double readNumber(const Json& object, std::string_view key);
bool readBool(const Json& object, std::string_view key);
const std::string& readString(const Json& object, std::string_view key);

// A float array: base64 pieces of little-endian float32 bytes.
std::vector<float> readFloats(const Json& object, std::string_view key);

// As readFloats, requiring exactly count values.
std::vector<float> readFloats(const Json& object, std::string_view key, Index count);
} // namespace nnet
