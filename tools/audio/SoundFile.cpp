#include "tools/audio/SoundFile.h"

#include "analysis/PcmHeader.h"
#include "dsp/signal/AudioInputLimits.h"

#include <mpg123.h>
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

std::optional<PcmHeader> pcmHeaderOf(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return readPcmHeader([&](std::int64_t offset, void* buffer, std::size_t size) {
        file.clear();
        file.seekg(offset);
        file.read(static_cast<char*>(buffer), static_cast<std::streamsize>(size));
        return static_cast<std::size_t>(file.gcount());
    });
}

// What the header of a WAV or AIFF file claims: libsndfile counts the frames
// the file holds and keeps the claim to its log.
std::int64_t pcmHeaderClaim(const std::string& path, const SF_INFO& info)
{
    const int type = info.format & SF_FORMAT_TYPEMASK;
    if (type != SF_FORMAT_WAV && type != SF_FORMAT_WAVEX && type != SF_FORMAT_RF64 && type != SF_FORMAT_AIFF)
        return info.frames;
    const std::optional<PcmHeader> header = pcmHeaderOf(path);
    // A header read otherwise than libsndfile reads it says nothing.
    if (!header.has_value() || header->numOfChannels != info.channels)
        return info.frames;
    return std::max<std::int64_t>(info.frames, header->claimedFrames);
}

// Why path cannot be audio before it is opened, or empty: it is missing or
// no regular file (after symlinks). Opening a named pipe waits until a
// writer comes, and a device or socket holds no file to analyse.
std::string kindFailure(const std::string& path)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    switch (status.type())
    {
    case fs::file_type::regular: return {};
    case fs::file_type::not_found: return "not found";
    case fs::file_type::directory: return "a directory, not an audio file";
    case fs::file_type::fifo: return "a named pipe, not an audio file";
    case fs::file_type::socket: return "a socket, not an audio file";
    case fs::file_type::block:
    case fs::file_type::character: return "a device, not an audio file";
    default: return error ? "not readable: " + error.message() : "not a regular file";
    }
}

// Why path did not open as audio, for the person who named it: our own look
// at the file first, since libsndfile tells an unreadable file only in its
// system error, and refuses more channels than it takes as it refuses a
// damaged header; then libsndfile's code.
std::string openFailure(const std::string& path, int code, const std::string& reason)
{
    namespace fs = std::filesystem;
    std::error_code error;
    if (std::FILE* file = std::fopen(path.c_str(), "rb"))
        std::fclose(file);
    else
        return std::string("not readable: ") + std::strerror(errno);
    if (fs::file_size(path, error) == 0)
        return "empty: no audio";
    if (const std::optional<PcmHeader> header = pcmHeaderOf(path))
    {
        const std::string unsupported = describeUnsupportedAudio(header->sampleRate, header->numOfChannels);
        if (!unsupported.empty())
            return unsupported;
    }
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

// An MPEG audio frame header: the 11 sync bits, then a version, a layer, a
// bit rate and a sample rate none of which is reserved.
bool isMpegFrameHeader(const unsigned char* b)
{
    return b[0] == 0xff && (b[1] & 0xe0) == 0xe0 && (b[1] & 0x18) != 0x08 && (b[1] & 0x06) != 0 &&
           (b[2] & 0xf0) != 0xf0 && (b[2] & 0x0c) != 0x0c;
}

// Whether the file starts as libsndfile takes a file for MPEG audio: a frame
// header at the start, or right after an ID3v2 tag.
bool startsAsMpegAudio(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    unsigned char head[10] = {};
    if (!file.read(reinterpret_cast<char*>(head), sizeof head))
        return false;
    if (std::memcmp(head, "ID3", 3) != 0)
        return isMpegFrameHeader(head);
    // The tag's size is four 7-bit bytes; a footer adds another 10 bytes.
    const std::streamoff tagBytes =
        10 + (head[6] << 21 | head[7] << 14 | head[8] << 7 | head[9]) + (head[5] & 0x10 ? 10 : 0);
    file.seekg(tagBytes);
    return file.read(reinterpret_cast<char*>(head), 4) && isMpegFrameHeader(head);
}
} // namespace

SoundFile::SoundFile(const std::string& path)
{
    if (const std::string failure = kindFailure(path); !failure.empty())
        throw std::runtime_error(failure);
    if (startsAsMpegAudio(path))
    {
        openMpeg(path);
        return;
    }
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

void SoundFile::openMpeg(const std::string& path)
{
    int error = MPG123_OK;
    m_mpeg.reset(mpg123_new(nullptr, &error));
    if (m_mpeg == nullptr)
        throw std::runtime_error(std::string("the MP3 decoder did not start: ") + mpg123_plain_strerror(error));
    mpg123_handle* mpeg = m_mpeg.get();
    // As libsndfile sets it up (float at the stream's own rate, the encoder's
    // delay and padding left out), but silent, searching past damage to the
    // end of the file for the next frame, and going on after a header that
    // changes the format: every frame of the stream's format that decodes is
    // kept, as a player keeps it.
    mpg123_param(mpeg, MPG123_REMOVE_FLAGS, MPG123_AUTO_RESAMPLE, 0.0);
    mpg123_param(mpeg, MPG123_ADD_FLAGS, MPG123_FORCE_FLOAT | MPG123_GAPLESS | MPG123_QUIET, 0.0);
    mpg123_param(mpeg, MPG123_RESYNC_LIMIT, -1, 0.0);
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_open(mpeg, path.c_str()) != MPG123_OK ||
        mpg123_getformat(mpeg, &rate, &channels, &encoding) != MPG123_OK || encoding != MPG123_ENC_FLOAT_32)
        throw std::runtime_error(openFailure(path, kNoDecodableMpeg, ""));
    // A stream without a Xing header has its length estimated from its size
    // and first frame; a scan counts it.
    off_t length = mpg123_length(mpeg);
    if (length <= 0 && mpg123_scan(mpeg) == MPG123_OK)
        length = mpg123_length(mpeg);
    mpg123_frameinfo2 info{};
    mpg123_info2(mpeg, &info);
    m_layer = info.layer;
    m_numFrames = std::max<std::int64_t>(length, 0);
    m_sampleRate = static_cast<double>(rate);
    m_numChannels = channels;
    m_claimedFrames = m_numFrames;
    m_claimSlack = kMpegCountSlack;
}

bool SoundFile::isShorterThanItsHeader() const
{
    return m_endedInError || m_framesRead + m_claimSlack < m_claimedFrames;
}

SoundFile::~SoundFile()
{
    if (m_file != nullptr)
        sf_close(m_file);
}

std::int64_t SoundFile::readInterleaved(int frames)
{
    if (m_mpeg != nullptr)
        return readMpeg(frames);
    m_interleaved.resize(static_cast<std::size_t>(frames) * static_cast<std::size_t>(m_numChannels));
    const sf_count_t read = sf_readf_float(m_file, m_interleaved.data(), frames);
    if (read < frames && sf_error(m_file) != SF_ERR_NO_ERROR)
        throw std::runtime_error(sf_strerror(m_file));
    return read;
}

// Frame by frame, each frame's samples held back until the next frame is
// found where it ends: a frame that damage overwrote or cut into runs into
// bytes that are no frame, and is dropped, as the program's decoder drops
// it; so is a frame that damage merely resembles, which its neighbours do not
// border. A stretch of damage can also pass for frames of another layer,
// rate or channel count: their samples are dropped too.
std::int64_t SoundFile::readMpeg(int frames)
{
    mpg123_handle* mpeg = m_mpeg.get();
    const auto channels = static_cast<std::size_t>(m_numChannels);
    m_interleaved.clear();
    while (m_interleaved.size() < static_cast<std::size_t>(frames) * channels && !m_mpegEnded)
    {
        off_t number = 0;
        unsigned char* audio = nullptr;
        std::size_t bytes = 0;
        const int status = mpg123_decode_frame(mpeg, &number, &audio, &bytes);
        if (status == MPG123_NEW_FORMAT)
        {
            long rate = 0;
            int outputChannels = 0;
            int encoding = 0;
            mpg123_getformat(mpeg, &rate, &outputChannels, &encoding);
            m_foreignFormat = static_cast<double>(rate) != m_sampleRate || outputChannels != m_numChannels ||
                              encoding != MPG123_ENC_FLOAT_32;
            continue;
        }
        if (status != MPG123_OK)
        {
            // The end, or damage the decoder cannot get past, which ends the
            // stream as it ends it for a player: what came before is what
            // the file holds.
            m_mpegEnded = true;
            m_endedInError = status != MPG123_DONE;
            m_interleaved.insert(m_interleaved.end(), m_heldFrame.begin(), m_heldFrame.end());
            break;
        }
        mpg123_frameinfo2 info{};
        mpg123_info2(mpeg, &info);
        const std::int64_t start = mpg123_framepos(mpeg);
        if (start == m_heldFrameEnd)
            m_interleaved.insert(m_interleaved.end(), m_heldFrame.begin(), m_heldFrame.end());
        m_heldFrame.clear();
        m_heldFrameEnd = start + info.framesize;
        if (!m_foreignFormat && info.layer == m_layer)
        {
            const auto* samples = reinterpret_cast<const float*>(audio);
            m_heldFrame.assign(samples, samples + bytes / sizeof(float) / channels * channels);
        }
    }
    return static_cast<std::int64_t>(m_interleaved.size() / channels);
}

int SoundFile::read(float* const* channels, int maxFrames)
{
    if (m_bufferedFrames == m_nextFrame)
    {
        // Readers ask for a block at a time; reading ahead in larger pieces
        // takes one system call for many of their blocks.
        const int frames = std::max(maxFrames, kReadAheadFrames);
        m_bufferedFrames = static_cast<int>(readInterleaved(frames));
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
