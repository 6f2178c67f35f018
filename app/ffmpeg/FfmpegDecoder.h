#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <memory>
#include <optional>

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVIOContext;
struct AVPacket;
struct SwrContext;

// The audio stream of an mp3 or ASF file, decoded frame by frame by FFmpeg's
// libraries into planar float at the stream's own rate, mono or stereo (more
// channels are mixed down to two). It reads from a JUCE stream it borrows,
// treating the stream's position at opening as the start of the file.
// Compressed data from anywhere is untrusted: every failure of FFmpeg ends
// the stream or refuses it, and no input may crash it.
class FfmpegDecoder final
{
public:
    // A decoder whose first frame decoded, or null: the data is not an mp3
    // (mp3 demuxer, mp3 stream) or an ASF file with a WMA or mp3 stream, or it
    // does not decode. A file whose headers end cleanly without a packet, or
    // an mp3 of a Xing or Info frame without frames, holds no audio, which is
    // not damage: its decoder holds no frame (getNumFrames() is 0), takes the
    // headers' rate and channels, delivers no frame and is not to be moved.
    static std::unique_ptr<FfmpegDecoder> open (juce::InputStream& stream);

    ~FfmpegDecoder();

    FfmpegDecoder (const FfmpegDecoder&) = delete;
    FfmpegDecoder& operator= (const FfmpegDecoder&) = delete;

    bool isMp3Container() const noexcept { return mp3Container; }
    int getSampleRate() const noexcept { return outputRate; }
    int getNumChannels() const noexcept { return outputChannels; }

    // Decodes the next frame, whose samples then stand in getChannel; false at
    // the end of the stream or where it cannot be decoded any further.
    bool decodeNextFrame();

    // Decodes the next frame as decodeNextFrame does, with its length and
    // time, but leaves its samples unconverted: getChannel does not hold
    // them. For counting.
    bool skipNextFrame();

    int getNumFrames() const noexcept { return numFrames; }
    const float* getChannel (int channel) const noexcept { return samples.getReadPointer (channel); }

    // Where the last frame starts on the stream's time line, in frames at the
    // output rate; none when the demuxer gave no time stamp.
    std::optional<std::int64_t> getFrameTime() const noexcept { return frameTime; }

    // How often, since opening, the stream showed damage: a packet the
    // decoder refused or failed on, a frame it could not use, data the
    // demuxer could not read. Each such event counts once.
    std::int64_t getNumOfErrors() const noexcept { return errors; }
    // Those before the latest packet was given to the decoder: at the end of
    // the stream, the damage before its last packet.
    std::int64_t getNumOfErrorsBeforeLatestPacket() const noexcept { return errorsBeforePacket; }

    // The frames the container's header claims, from the first frame's time
    // on (an mp3's Xing header, an ASF file's play duration), or none. It
    // counts a codec's padding and whole frames, so a whole file may deliver
    // up to two frames fewer.
    std::optional<std::int64_t> getClaimedLength() const;

    // Back to the first frame, with a fresh codec, holding that frame as
    // opening did: what follows is decoded as after opening, trimmed alike.
    // False where the demuxer does not land on it.
    bool rewind();

    // Reads the packets up to the end without decoding them: the demuxer
    // then knows where each one lies, as after a decode to the end.
    void demuxToEnd();

    // To a frame at or before the time (frames on the stream's time line),
    // with a fresh codec; the demuxer decides how far before.
    bool seekBefore (std::int64_t time);

private:
    explicit FfmpegDecoder (juce::InputStream& stream);

    static int readInput (void* decoder, std::uint8_t* buffer, int size);
    static std::int64_t seekInput (void* decoder, std::int64_t offset, int whence);

    bool openStream();
    // After no first frame: true where the stream ended cleanly before any
    // packet and the headers give its rate and channels, which it takes.
    bool holdsNoPackets();
    // After the demuxer refused the file: true where it is an mp3 of ID3v2
    // tags and a Xing, Info or VBRI frame alone, whose rate and channels it
    // takes.
    bool holdsATagFrameAlone();
    bool openCodec();
    // A fresh codec after a seek, so that the packets before it leave no
    // trace in what follows.
    bool restartCodec();
    // Receives the next frame that accepts approves, leaving it in frame; false at
    // the end of the stream.
    bool receiveFrame();
    bool accepts (const AVFrame& frame);
    bool convert (const AVFrame& frame);
    bool configureResampler (const AVFrame& frame);
    void setFrameTime (const AVFrame& frame);

    juce::InputStream& input;
    const std::int64_t inputStart;

    AVIOContext* io = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    SwrContext* resampler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    int streamIndex = -1;
    bool mp3Container = false;
    bool draining = false;

    // What the resampler is set up for: the decoder may change its output
    // between frames.
    int resamplerFormat = -1;
    int resamplerRate = 0;
    int resamplerOrder = -1;
    int resamplerChannels = 0;
    std::uint64_t resamplerMask = 0;

    // Where the stream's first packet stands, in the stream's time base; none
    // before it was read or when it carried no time stamp.
    bool firstPacketRead = false;
    std::optional<std::int64_t> firstPacketTime;

    // The first frame opening decoded, which a rewind must give again.
    std::optional<std::int64_t> firstFrameTime;
    int firstFrameLength = 0;

    int outputRate = 0;
    int outputChannels = 0;
    juce::AudioBuffer<float> samples;
    int numFrames = 0;
    std::optional<std::int64_t> frameTime;
    std::int64_t errors = 0;
    std::int64_t errorsBeforePacket = 0;
};
