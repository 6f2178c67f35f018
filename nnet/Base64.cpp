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
} // namespace

std::vector<std::uint8_t> decodeBase64(std::string_view text)
{
    if (text.size() % 4 != 0)
        throw ModelError("base64 text of " + std::to_string(text.size()) + " characters is not a multiple of 4");

    std::size_t padding = 0;
    if (!text.empty() && text.back() == '=')
        padding = text[text.size() - 2] == '=' ? 2 : 1;

    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() / 4 * 3);
    const std::size_t end = text.size() - padding;
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < end; ++i)
    {
        const std::uint8_t v = kTable[static_cast<unsigned char>(text[i])];
        if (v == kInvalid)
            throw ModelError("invalid base64 character at offset " + std::to_string(i));
        bits = bits << 6 | v;
        if (i % 4 == 3)
        {
            bytes.push_back(static_cast<std::uint8_t>(bits >> 16));
            bytes.push_back(static_cast<std::uint8_t>(bits >> 8));
            bytes.push_back(static_cast<std::uint8_t>(bits));
        }
    }
    // The last group: two characters make one byte, three make two.
    if (padding == 2)
        bytes.push_back(static_cast<std::uint8_t>(bits >> 4));
    else if (padding == 1)
    {
        bytes.push_back(static_cast<std::uint8_t>(bits >> 10));
        bytes.push_back(static_cast<std::uint8_t>(bits >> 2));
    }
    return bytes;
}
} // namespace nnet
