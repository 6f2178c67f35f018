#include "analysis/PcmHeader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace
{
// A header of more chunks before its data is taken for no header: a real
// file has a handful, and each look is a read.
constexpr int kMaxChunks = 4096;
// Beyond any file: a size field above it ends the walk (an RF64 size is 64
// bits wide).
constexpr std::uint64_t kMaxChunkBytes = std::uint64_t{1} << 60;

struct Bytes
{
    std::array<unsigned char, 40> data{};
    std::size_t size = 0;

    bool is(std::size_t at, const char* id) const { return at + 4 <= size && std::memcmp(&data[at], id, 4) == 0; }

    std::uint64_t little(std::size_t at, int bytes) const
    {
        std::uint64_t value = 0;
        for (int i = bytes - 1; i >= 0; --i)
            value = value << 8 | data[at + static_cast<std::size_t>(i)];
        return value;
    }

    std::uint64_t big(std::size_t at, int bytes) const
    {
        std::uint64_t value = 0;
        for (int i = 0; i < bytes; ++i)
            value = value << 8 | data[at + static_cast<std::size_t>(i)];
        return value;
    }
};

Bytes readAt(const PcmHeaderRead& read, std::int64_t offset, std::size_t size)
{
    Bytes bytes;
    bytes.size = std::min(read(offset, bytes.data.data(), std::min(size, bytes.data.size())), bytes.data.size());
    return bytes;
}

// Channels times whole bytes per sample; 0 for fields no reader takes.
int frameBytes(std::uint64_t channels, std::uint64_t bitsPerSample)
{
    if (channels == 0 || bitsPerSample == 0 || bitsPerSample > 64)
        return 0;
    return static_cast<int>(channels * ((bitsPerSample + 7) / 8));
}

// An AIFF rate: an 80-bit extended float, a sign and 15-bit exponent over a
// 64-bit mantissa with its integer bit.
double extendedAt(const Bytes& bytes, std::size_t at)
{
    const std::uint64_t signAndExponent = bytes.big(at, 2);
    const double magnitude =
        std::ldexp(static_cast<double>(bytes.big(at + 2, 8)), static_cast<int>(signAndExponent & 0x7fff) - 16383 - 63);
    return signAndExponent & 0x8000 ? -magnitude : magnitude;
}

// The chunks from offset on, each an id, a size and a body padded to an even
// length, handed to take(id, body offset, body size) until it answers false;
// take may change the size to step over.
template <typename Take>
void walkChunks(const PcmHeaderRead& read, std::int64_t offset, bool bigEndian, Take take)
{
    for (int chunk = 0; chunk < kMaxChunks; ++chunk)
    {
        const Bytes head = readAt(read, offset, 8);
        if (head.size < 8)
            return;
        std::uint64_t size = bigEndian ? head.big(4, 4) : head.little(4, 4);
        const char id[5] = {static_cast<char>(head.data[0]), static_cast<char>(head.data[1]),
                            static_cast<char>(head.data[2]), static_cast<char>(head.data[3]), 0};
        if (!take(id, offset + 8, size) || size > kMaxChunkBytes)
            return;
        offset += 8 + static_cast<std::int64_t>(size + (size & 1));
    }
}

std::optional<PcmHeader> readWav(const PcmHeaderRead& read, bool rf64)
{
    PcmHeader header;
    std::uint64_t rf64DataBytes = 0;
    std::optional<std::uint64_t> dataBytes;
    bool formatRead = false;
    walkChunks(read, 12, false, [&](const char* id, std::int64_t body, std::uint64_t& size) {
        if (std::strcmp(id, "ds64") == 0 && rf64)
        {
            const Bytes ds64 = readAt(read, body, 16);
            if (ds64.size == 16)
                rf64DataBytes = ds64.little(8, 8);
        }
        else if (std::strcmp(id, "fmt ") == 0)
        {
            const Bytes fmt = readAt(read, body, 40);
            if (fmt.size < 16)
                return false;
            std::uint64_t tag = fmt.little(0, 2);
            // WAVE_FORMAT_EXTENSIBLE names the encoding in its sub-format.
            if (tag == 0xfffe && fmt.size >= 26)
                tag = fmt.little(24, 2);
            if (tag != 1 && tag != 3) // integer or floating-point samples
                return false;
            header.numOfChannels = static_cast<int>(fmt.little(2, 2));
            header.sampleRate = static_cast<double>(fmt.little(4, 4));
            header.bytesPerFrame = frameBytes(fmt.little(2, 2), fmt.little(14, 2));
            formatRead = true;
        }
        else if (std::strcmp(id, "data") == 0)
        {
            header.dataStart = body;
            dataBytes = rf64 && rf64DataBytes > 0 ? rf64DataBytes : size;
            size = *dataBytes;
        }
        return !formatRead || !dataBytes.has_value();
    });
    if (!formatRead || !dataBytes.has_value() || header.bytesPerFrame <= 0)
        return std::nullopt;
    header.claimedFrames = static_cast<std::int64_t>(std::min(*dataBytes, kMaxChunkBytes) /
                                                     static_cast<std::uint64_t>(header.bytesPerFrame));
    return header;
}

std::optional<PcmHeader> readAiff(const PcmHeaderRead& read, bool aifc)
{
    PcmHeader header;
    std::optional<std::uint64_t> commFrames;
    std::optional<std::uint64_t> dataBytes;
    walkChunks(read, 12, true, [&](const char* id, std::int64_t body, std::uint64_t& size) {
        if (std::strcmp(id, "COMM") == 0)
        {
            const Bytes comm = readAt(read, body, 22);
            if (comm.size < 18)
                return false;
            if (aifc)
            {
                // Encodings whose samples are whole bytes each, as they are.
                static constexpr const char* kUncompressed[] = {"NONE", "twos", "sowt", "fl32", "FL32", "fl64",
                                                                "FL64", "in24", "in32", "42ni", "23ni", "raw "};
                if (std::none_of(std::begin(kUncompressed), std::end(kUncompressed),
                                 [&](const char* name) { return comm.is(18, name); }))
                    return false;
            }
            header.numOfChannels = static_cast<int>(comm.big(0, 2));
            header.sampleRate = extendedAt(comm, 8);
            header.bytesPerFrame = frameBytes(comm.big(0, 2), comm.big(6, 2));
            commFrames = comm.big(2, 4);
        }
        else if (std::strcmp(id, "SSND") == 0)
        {
            const Bytes ssnd = readAt(read, body, 8);
            if (ssnd.size < 8)
                return false;
            const std::uint64_t offset = ssnd.big(0, 4);
            header.dataStart = body + 8 + static_cast<std::int64_t>(offset);
            dataBytes = size >= 8 + offset ? size - 8 - offset : 0;
        }
        return !commFrames.has_value() || !dataBytes.has_value();
    });
    if (!commFrames.has_value() || !dataBytes.has_value() || header.bytesPerFrame <= 0)
        return std::nullopt;
    // Both readers take the smaller of the two counts.
    header.claimedFrames =
        static_cast<std::int64_t>(std::min(*commFrames, *dataBytes / static_cast<std::uint64_t>(header.bytesPerFrame)));
    return header;
}
} // namespace

std::int64_t PcmHeader::framesHeld(std::int64_t fileSize) const
{
    if (fileSize <= dataStart)
        return 0;
    return std::min(claimedFrames, (fileSize - dataStart) / bytesPerFrame);
}

std::optional<PcmHeader> readPcmHeader(const PcmHeaderRead& read)
{
    const Bytes form = readAt(read, 0, 12);
    if (form.is(0, "RIFF") && form.is(8, "WAVE"))
        return readWav(read, false);
    if (form.is(0, "RF64") && form.is(8, "WAVE"))
        return readWav(read, true);
    if (form.is(0, "FORM") && form.is(8, "AIFF"))
        return readAiff(read, false);
    if (form.is(0, "FORM") && form.is(8, "AIFC"))
        return readAiff(read, true);
    return std::nullopt;
}
