#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace nnet
{
// Decodes standard base64: the alphabet A-Z a-z 0-9 + /, a length that is a
// multiple of four, and at most two '=' of padding at the end. Throws
// ModelError on anything else.
std::vector<std::uint8_t> decodeBase64(std::string_view text);
} // namespace nnet
