#include "tools/audio/SoundFile.h"

#include "analysis/PcmHeader.h"

#include <sndfile.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <system_error>

namespace
{
// The frames of a stereo file into their two channels, in groups of a fixed
// size that the compiler vectorises; the rest one by one. Out of line, so
// that the arrays' promise not to overlap survives.
[[gnu::noinline]] void splitStereo(const float* __restrict in, float* __restrict left, float* __restrict right,
                                   sf_count_t frames)
{
    constexpr int kGroup = 8;
    const auto split = [&](sf_count_t i) {
        left[i] = in[2 * i];
        right[i] = in[2 * i + 1];
    };
    sf_count_t i = 0;
    for (; i + kGroup <= frames; i += kGroup)
        for (int k = 0; k < kGroup; ++k)
            split(i + k);
    for (; i < frames; ++i)
        split(i);
}

// libsndfile's own code for a file its MP3 reader could not start on: it
// reads "File does not exist or is not a regular file", also for a file that
// exists and merely holds no MPEG audio (a text named .mp3, a cut-off MP3).
constexpr int kNoDecodableMpeg = 7;

// How far below its count an MP3 may end and still be whole: a count
// estimated from the file's size (no Xing header) lies within about a frame
// of what decodes, and the largest frames hold 1152 samples.
constexpr std::int64_t kMpegCountSlack = 2 * 1152;

// What the header of a WAV or AIFF file claims: libsndfile counts the frames
// the file holds and keeps the claim to its log.
std::int64_t pcmHeaderClaim(const std::string& path, const SF_INFO& info)
{
    const int type = info.format & SF_FORMAT_TYPEMASK;
    if (type != SF_FORMAT_WAV && type != SF_FORMAT_WAVEX && type != SF_FORMAT_RF64 && type != SF_FORMAT_AIFF)
        return info.frames;
    std::ifstream file(path, std::ios::binary);
    const std::optional<PcmHeader> header = readPcmHeader([&](std::int64_t offset, void* buffer, std::size_t size) {
        file.clear();
        file.seekg(offset);
        file.read(static_cast<char*>(buffer), static_cast<std::streamsize>(size));
        return static_cast<std::size_t>(file.gcount());
    });
    // A header read otherwise than libsndfile reads it says nothing.
    if (!header.has_value() || header->numOfChannels != info.channels)
        return info.frames;
    return std::max<std::int64_t>(info.frames, header->claimedFrames);
}

// Why path did not open as audio, for the person who named it: our own look
// at the file first, since libsndfile tells a missing file, a directory or
// an unreadable one only in its system error, then libsndfile's code.
std::string openFailure(const std::string& path, int code, const std::string& reason)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (status.type() == fs::file_type::not_found)
        return "not found";
    if (status.type() == fs::file_type::directory)
        return "a directory, not an audio file";
    if (status.type() != fs::file_type::regular)
        return "not a regular file: " + reason;
    if (std::FILE* file = std::fopen(path.c_str(), "rb"))
        std::fclose(file);
    else
        return std::string("not readable: ") + std::strerror(errno);
    if (fs::file_size(path, error) == 0)
        return "empty: no audio";
    switch (code)
    {
    case SF_ERR_UNRECOGNISED_FORMAT: return "format not recognised: not an audio file that libsndfile reads";
    case SF_ERR_SYSTEM: return "not readable: " + reason;
    case SF_ERR_MALFORMED_FILE: return "damaged: " + reason;
    case SF_ERR_UNSUPPORTED_ENCODING: return "unsupported: " + reason;
    case kNoDecodableMpeg: return "format not recognised, or a damaged MP3: no audio that libsndfile can decode";
    default: return "damaged or unsupported: " + reason;
    }
}
} // namespace

SoundFile::SoundFile(const std::string& path)
{
    SF_INFO info{};
    m_file = sf_open(path.c_str(), SFM_READ, &info);
    if (m_file == nullptr)
    {
        // libsndfile keeps the failure of an open in one global: read it
        // before anything else opens a file.
        const int code = sf_error(nullptr);
        throw std::runtime_error(openFailure(path, code, sf_strerror(nullptr)));
    }
    m_numFrames = info.frames;
    m_sampleRate = info.samplerate;
    m_numChannels = info.channels;
    m_claimedFrames = pcmHeaderClaim(path, info);
    if ((info.format & SF_FORMAT_TYPEMASK) == SF_FORMAT_MPEG)
        m_claimSlack = kMpegCountSlack;
}

bool SoundFile::isShorterThanItsHeader() const
{
    return m_framesRead + m_claimSlack < m_claimedFrames;
}

SoundFile::~SoundFile()
{
    sf_close(m_file);
}

int SoundFile::read(float* const* channels, int maxFrames)
{
    if (m_bufferedFrames == m_nextFrame)
    {
        // Readers ask for a block at a time; reading ahead in larger pieces
        // takes one system call for many of their blocks.
        const int frames = std::max(maxFrames, kReadAheadFrames);
        m_interleaved.resize(static_cast<std::size_t>(frames) * static_cast<std::size_t>(m_numChannels));
        const sf_count_t read = sf_readf_float(m_file, m_interleaved.data(), frames);
        if (read < frames && sf_error(m_file) != SF_ERR_NO_ERROR)
            throw std::runtime_error(sf_strerror(m_file));
        m_bufferedFrames = static_cast<int>(read);
        m_nextFrame = 0;
    }
    const int frames = std::min(maxFrames, m_bufferedFrames - m_nextFrame);
    const float* in = m_interleaved.data() + static_cast<std::ptrdiff_t>(m_nextFrame) * m_numChannels;
    m_nextFrame += frames;
    m_framesRead += frames;
    if (m_numChannels == 2)
    {
        splitStereo(in, channels[0], channels[1], frames);
        return frames;
    }
    for (int i = 0; i < frames; ++i)
        for (int ch = 0; ch < m_numChannels; ++ch)
            channels[ch][i] = *in++;
    return frames;
}
