/*
 * Checks base64 decoding of whole texts, where padding may close the last group, and of parts,
 * where it is refused. Whole texts go through a helper that sizes the buffer with decodedSize
 * before decoding, so each such check also covers the agreement of the two.
 */
#include "nnet/Base64.h"
#include "nnet/ModelError.h"

#include "ModelText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{
// The buffer must be sized first, because the decoder gets a bare pointer without a length.
std::vector<std::uint8_t> decodeBase64(std::string_view text)
{
    std::vector<std::uint8_t> bytes(nnet::decodedSize(text));
    EXPECT_EQ(nnet::decodeBase64(text, bytes.data()), bytes.size()) << text;
    return bytes;
}

std::string decoded(std::string_view text)
{
    const std::vector<std::uint8_t> bytes = decodeBase64(text);
    return std::string(bytes.begin(), bytes.end());
}

TEST(Base64, DecodesEveryPaddingLength)
{
    EXPECT_EQ(decoded(""), "");
    EXPECT_EQ(decoded("TWFu"), "Man");
    EXPECT_EQ(decoded("TWE="), "Ma");
    EXPECT_EQ(decoded("TQ=="), "M");
    // The last two alphabet characters are 62 and 63; their bits 111110 111111 111110 111111
    // regroup into these three bytes.
    EXPECT_EQ(decoded("+/+/"), "\xfb\xff\xbf");
}

TEST(Base64, RoundTripsEveryByteValueAtEveryLength)
{
    std::vector<std::uint8_t> bytes;
    for (int n = 0; n < 300; ++n)
    {
        EXPECT_EQ(decodeBase64(nnettest::encodeBase64(bytes)), bytes) << n << " bytes";
        // Stepping by 7, which is odd, meets all 256 values before repeating.
        bytes.push_back(static_cast<std::uint8_t>(n * 7 + 3));
    }
}

TEST(Base64, RejectsMalformedText)
{
    for (const char* text : {"TWF", "TWFuT", "TW=u", "T===", "====", "TWF*", "TW\nu", "TWE=TWE="})
        EXPECT_THROW(decodeBase64(text), nnet::ModelError) << text;
}

// A part of a longer text decodes as the whole text's start does, and takes
// no padding: its '=' is named as any character outside the alphabet.
TEST(Base64, APartOfALongerTextTakesNoPadding)
{
    // The longest text below has 8 characters, which decode to at most 6 bytes.
    std::uint8_t bytes[6] = {};
    EXPECT_EQ(nnet::decodeBase64Part("TWFuTWFu", bytes), 6u);
    EXPECT_EQ(std::string(bytes, bytes + 6), "ManMan");
    const struct
    {
        const char* text;
        int offset;
    } cases[] = {{"TWE=", 3}, {"TQ==", 2}, {"TWFuTWE=", 7}, {"TWFu=WFu", 4}, {"TW*=", 2}};
    for (const auto& c : cases)
    {
        try
        {
            nnet::decodeBase64Part(c.text, bytes);
            ADD_FAILURE() << c.text << ": no error";
        }
        catch (const nnet::ModelError& e)
        {
            EXPECT_EQ(std::string(e.what()), "invalid base64 character at offset " + std::to_string(c.offset))
                << c.text;
        }
    }
}
} // namespace
