#include "nnet/Base64.h"

#include "nnet/ModelError.h"

#include <array>
#include <string>

namespace nnet
{
namespace
{
constexpr std::uint8_t kInvalid = 0xFF;

constexpr std::array<std::uint8_t, 256> makeTable()
{
    std::array<std::uint8_t, 256> table{};
    table.fill(kInvalid);
    constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::size_t i = 0; i < alphabet.size(); ++i)
        table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::uint8_t>(i);
    return table;
}

constexpr std::array<std::uint8_t, 256> kTable = makeTable();

std::size_t paddingOf(std::string_view text)
{
    if (text.empty() || text.back() != '=')
        return 0;
    return text[text.size() - 2] == '=' ? 2 : 1;
}

// Decodes text, whose last padding characters are padding and any other '='
// a fault, into out; returns the number of bytes.
std::size_t decode(std::string_view text, std::size_t padding, std::uint8_t* out)
{
    const std::size_t end = text.size() - padding;
    const auto invalidAt = [&](std::size_t first) {
        for (std::size_t i = first;; ++i)
            if (kTable[static_cast<unsigned char>(text[i])] == kInvalid)
                return ModelError("invalid base64 character at offset " + std::to_string(i));
    };

    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    // Whole groups of four characters make three bytes; an invalid
    // character sets the top bit of the OR of the group's values.
    const std::size_t whole = end / 4 * 4;
    for (std::size_t i = 0; i < whole; i += 4, out += 3)
    {
        const std::uint32_t a = kTable[in[i]], b = kTable[in[i + 1]], c = kTable[in[i + 2]], d = kTable[in[i + 3]];
        if ((a | b | c | d) & 0x80)
            throw invalidAt(i);
        const std::uint32_t bits = a << 18 | b << 12 | c << 6 | d;
        out[0] = static_cast<std::uint8_t>(bits >> 16);
        out[1] = static_cast<std::uint8_t>(bits >> 8);
        out[2] = static_cast<std::uint8_t>(bits);
    }
    // The padded group: two characters make one byte, three make two.
    std::uint32_t bits = 0;
    for (std::size_t i = whole; i < end; ++i)
    {
        const std::uint8_t v = kTable[in[i]];
        if (v == kInvalid)
            throw invalidAt(i);
        bits = bits << 6 | v;
    }
    if (padding == 2)
        out[0] = static_cast<std::uint8_t>(bits >> 4);
    else if (padding == 1)
    {
        out[0] = static_cast<std::uint8_t>(bits >> 10);
        out[1] = static_cast<std::uint8_t>(bits >> 2);
    }
    return text.size() / 4 * 3 - padding;
}
} // namespace

std::size_t decodedSize(std::string_view text)
{
    if (text.size() % 4 != 0)
        throw ModelError("base64 text of " + std::to_string(text.size()) + " characters is not a multiple of 4");
    return text.size() / 4 * 3 - paddingOf(text);
}

std::size_t decodeBase64(std::string_view text, std::uint8_t* out)
{
    return decode(text, paddingOf(text), out);
}

std::size_t decodeBase64Part(std::string_view text, std::uint8_t* out)
{
    return decode(text, 0, out);
}
} // namespace nnet
