#pragma once

#include <string>
#include <string_view>

namespace nnettest
{
// The digest a model text's "hash" holds, computed from its weights: SHA-256
// over each layer in order, its weight arrays in Keras's own layout and
// order, then its name. 64 lowercase hexadecimal digits. Throws
// nnet::ModelError when the text is malformed.
std::string modelHash(std::string_view text);
} // namespace nnettest
