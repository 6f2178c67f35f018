/*
 * Checks the hash against known digests in two ways: digest() passes a whole message in a single
 * update, and the second test feeds one object many uneven pieces before finishing it. Together
 * they cover the padding and the bytes carried over between updates.
 */
#include "nnet/Sha256.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
std::string digest(const std::string& message)
{
    nnet::Sha256 sha;
    sha.update(message.data(), message.size());
    return sha.finishHex();
}

TEST(Sha256, MatchesPublishedAndReferenceDigests)
{
    // The FIPS 180-2 examples, and lengths around the padding boundary of a
    // 64-byte block (digests from Python's hashlib).
    const struct
    {
        // With 55 bytes, the marker byte and the 8-byte length just fill one block of 64; 56 bytes
        // push the padding into a second.
        std::string message;
        const char* digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(55, 'a'), "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
        {std::string(56, 'a'), "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
        {std::string(63, 'a'), "7d3e74a05d7db15bce4ad9ec0658ea98e3f06eeecf16b4c6fff2da457ddc2f34"},
        {std::string(64, 'a'), "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
        {std::string(65, 'a'), "635361c48bb9eab14198e76ea8ab7f1a41685d6ad62aa9146d301d4f17eb0ae0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(digest(c.message), c.digest) << c.message.size() << " bytes";
}

TEST(Sha256, PiecesOfAnySizeGiveTheDigestOfTheWhole)
{
    // A million 'a' (FIPS 180-2), fed in pieces that straddle block borders.
    const std::string chunk(1024, 'a');
    nnet::Sha256 sha;
    std::size_t left = 1000000;
    // Sizes run 1, 8, 15 and so on, wrap after 1000, and stay at or below 1006, within the chunk.
    for (std::size_t piece = 1; left > 0; piece = piece % 1000 + 7)
    {
        // Trims the last piece, so the total is exact and the unsigned left cannot wrap.
        const std::size_t take = std::min(piece, left);
        sha.update(chunk.data(), take);
        left -= take;
    }
    EXPECT_EQ(sha.finishHex(), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}
} // namespace
