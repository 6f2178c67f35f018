#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace nnet
{
// SHA-256 (FIPS 180-4) over data given in any number of pieces.
class Sha256
{
public:
    Sha256();
    void update(const void* data, std::size_t size);
    // The digest as 64 lowercase hexadecimal digits; the object is spent.
    std::string finishHex();

private:
    void compress(const std::uint8_t* block);

    std::array<std::uint32_t, 8> state_;
    std::array<std::uint8_t, 64> buffer_{};
    std::size_t buffered_ = 0;
    std::uint64_t length_ = 0;
};
} // namespace nnet
