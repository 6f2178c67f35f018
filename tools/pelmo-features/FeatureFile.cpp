/*
 * Assembles the whole feature file in memory and writes it with a single call, deleting the file
 * if writing or closing fails.
 */
#include "FeatureFile.h"

#include "nnet/Tensor.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace
{
constexpr std::uint32_t kVersion = 1;

void putWord(std::vector<unsigned char>& out, std::uint32_t word)
{
    // Shifting makes the byte order independent of the host: 1 becomes 01 00 00 00.
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<unsigned char>(word >> (8 * i)));
}
} // namespace

bool writeFeatureFile(const std::string& path, const FeatureHeader& header, const nnet::Tensor& input)
{
    std::vector<unsigned char> bytes = {'P', 'M', 'F', 'T'};
    // 24 is the magic's 4 bytes plus five header words.
    bytes.reserve(24 + 4 * input.values.size());
    putWord(bytes, kVersion);
    putWord(bytes, static_cast<std::uint32_t>(input.shape[0]));
    putWord(bytes, static_cast<std::uint32_t>(input.shape[1]));
    putWord(bytes, std::bit_cast<std::uint32_t>(header.tuningFrequency));
    putWord(bytes, static_cast<std::uint32_t>(header.tuningShift));
    for (float v : input.values)
        putWord(bytes, std::bit_cast<std::uint32_t>(v));

    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose is tested first so that it runs even after a short write; buffered bytes may also
    // fail only there.
    if (std::fclose(file) != 0 || !written)
    {
        std::remove(path.c_str());
        return false;
    }
    return true;
}
