#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace nnet
{
// Standard base64: the alphabet A-Z a-z 0-9 + /, a length that is a
// multiple of four, and at most two '=' of padding at the end.

// The number of bytes text decodes to. Throws ModelError when its length is
// not a multiple of four.
std::size_t decodedSize(std::string_view text);

// Decodes text into out, which has room for decodedSize(text) bytes, and
// returns that number. Throws ModelError naming the first character outside
// the alphabet.
std::size_t decodeBase64(std::string_view text, std::uint8_t* out);

// Decodes text, whole groups of four from a longer base64 text that goes on
// after it, into out, which has room for 3/4 of its length, and returns that
// number. Padding belongs to the longer text's end alone: throws ModelError
// naming the first character outside the alphabet, '=' among them.
std::size_t decodeBase64Part(std::string_view text, std::uint8_t* out);
} // namespace nnet
