#include "nnet/Base64.h"
#include "nnet/ModelError.h"

#include "ModelText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{
std::vector<std::uint8_t> decodeBase64(std::string_view text)
{
    std::vector<std::uint8_t> bytes(nnet::decodedSize(text));
    nnet::decodeBase64(text, bytes.data());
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
    EXPECT_EQ(decoded("+/+/"), "\xfb\xff\xbf");
}

TEST(Base64, RoundTripsEveryByteValueAtEveryLength)
{
    std::vector<std::uint8_t> bytes;
    for (int n = 0; n < 300; ++n)
    {
        EXPECT_EQ(decodeBase64(nnettest::encodeBase64(bytes)), bytes) << n << " bytes";
        bytes.push_back(static_cast<std::uint8_t>(n * 7 + 3));
    }
}

TEST(Base64, RejectsMalformedText)
{
    for (const char* text : {"TWF", "TWFuT", "TW=u", "T===", "====", "TWF*", "TW\nu", "TWE=TWE="})
        EXPECT_THROW(decodeBase64(text), nnet::ModelError) << text;
}
} // namespace
