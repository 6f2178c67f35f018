#include "app/ffmpeg/FfmpegDecoder.h"

extern "C"
{
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <mutex>

namespace
{

constexpr int ioBufferSize = 32768;

// The program logs nothing; FFmpeg would write every oddity of a damaged file
// to stderr.
void silenceFfmpeg()
{
    static std::once_flag once;
    std::call_once (once, [] { av_log_set_level (AV_LOG_QUIET); });
}

bool isAcceptedCodec (bool mp3Container, AVCodecID codec)
{
    if (mp3Container)
        return codec == AV_CODEC_ID_MP3;

    constexpr std::array asfCodecs { AV_CODEC_ID_WMAV1,       AV_CODEC_ID_WMAV2,    AV_CODEC_ID_WMAPRO,
                                     AV_CODEC_ID_WMALOSSLESS, AV_CODEC_ID_WMAVOICE, AV_CODEC_ID_MP3 };
    return std::find (asfCodecs.begin(), asfCodecs.end(), codec) != asfCodecs.end();
}

// What the MPEG audio Layer III frame header that starts the data says: the
// frame's bytes, its rate and channels. None where no such header is, or
// where the stream's frames do not say their size (free format).
struct Layer3Header
{
    int bytes = 0;
    int rate = 0;
    int channels = 0;
    bool mpeg1 = false;
};

std::optional<Layer3Header> layer3Header (const std::uint8_t* data, std::int64_t size)
{
    if (size < 4 || data[0] != 0xff || (data[1] & 0xe0) != 0xe0)
        return std::nullopt;
    const int version = (data[1] >> 3) & 3; // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
    const int layer = (data[1] >> 1) & 3;   // 1: Layer III
    const int bitrateIndex = data[2] >> 4;
    const int rateIndex = (data[2] >> 2) & 3;
    const int padding = (data[2] >> 1) & 1;
    if (version == 1 || layer != 1 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
        return std::nullopt;
    constexpr std::array mpeg1Kbps { 0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320 };
    constexpr std::array mpeg2Kbps { 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160 };
    constexpr std::array mpeg1Rates { 44100, 48000, 32000 };
    Layer3Header header;
    header.mpeg1 = version == 3;
    header.rate = mpeg1Rates[(size_t) rateIndex] >> (header.mpeg1 ? 0 : version == 2 ? 1 : 2);
    const int kbps = (header.mpeg1 ? mpeg1Kbps : mpeg2Kbps)[(size_t) bitrateIndex];
    header.bytes = (header.mpeg1 ? 144000 : 72000) * kbps / header.rate + padding;
    header.channels = (data[3] >> 6) == 3 ? 1 : 2;
    return header;
}

// The header of the one frame the stream holds from its position to the end
// after ID3v2 tags, where that frame carries a Xing, Info or VBRI tag: the
// header frame of a file of no frames, as an encoder writes it for no input.
// FFmpeg's mp3 demuxer refuses such a file: it looks for a second frame
// header after the first frame, and takes the end of the data there for a
// failed seek.
std::optional<Layer3Header> loneTagFrame (juce::InputStream& input)
{
    // Each ID3v2 tag: "ID3", version, flags, a 28-bit size in four 7-bit
    // bytes, and a 10-byte footer where the flags say so.
    for (std::array<std::uint8_t, 10> tag {};;)
    {
        const auto at = input.getPosition();
        if (input.read (tag.data(), (int) tag.size()) != (int) tag.size() || std::memcmp (tag.data(), "ID3", 3) != 0)
        {
            if (! input.setPosition (at))
                return std::nullopt;
            break;
        }
        if (((tag[6] | tag[7] | tag[8] | tag[9]) & 0x80) != 0
            || ! input.setPosition (at + 10 + (tag[5] & 0x10 ? 10 : 0)
                                    + (tag[6] << 21 | tag[7] << 14 | tag[8] << 7 | tag[9])))
            return std::nullopt;
    }
    // The largest Layer III frame: 320 kb/s at 32 kHz, or 160 kb/s at 8 kHz,
    // padded.
    std::array<std::uint8_t, 1441> frame {};
    const auto size = input.getTotalLength() - input.getPosition();
    if (size < 4 || size > (juce::int64) frame.size() || input.read (frame.data(), (int) size) != (int) size)
        return std::nullopt;
    const auto header = layer3Header (frame.data(), size);
    if (! header.has_value() || header->bytes != size)
        return std::nullopt;
    // The Xing and Info tags follow the side information, the VBRI tag 32
    // bytes of the frame.
    const auto sideInfo = header->mpeg1 ? (header->channels == 1 ? 17 : 32) : (header->channels == 1 ? 9 : 17);
    const auto holds = [&] (int offset, const char* name) {
        return 4 + offset + 4 <= header->bytes && std::memcmp (frame.data() + 4 + offset, name, 4) == 0;
    };
    if (! holds (sideInfo, "Xing") && ! holds (sideInfo, "Info") && ! holds (32, "VBRI"))
        return std::nullopt;
    return header;
}

} // namespace

FfmpegDecoder::FfmpegDecoder (juce::InputStream& stream) : input (stream), inputStart (stream.getPosition()) {}

FfmpegDecoder::~FfmpegDecoder()
{
    av_frame_free (&frame);
    av_packet_free (&packet);
    swr_free (&resampler);
    avcodec_free_context (&codec);
    avformat_close_input (&format);
    // FFmpeg may have replaced the buffer it was given.
    if (io != nullptr)
        av_freep (&io->buffer);
    avio_context_free (&io);
}

std::unique_ptr<FfmpegDecoder> FfmpegDecoder::open (juce::InputStream& stream)
{
    silenceFfmpeg();
    std::unique_ptr<FfmpegDecoder> decoder (new FfmpegDecoder (stream));
    if (! decoder->openStream())
        return decoder->holdsATagFrameAlone() ? std::move (decoder) : nullptr;
    if (! decoder->decodeNextFrame())
        return decoder->holdsNoPackets() ? std::move (decoder) : nullptr;
    decoder->firstFrameTime = decoder->frameTime;
    decoder->firstFrameLength = decoder->numFrames;
    return decoder;
}

bool FfmpegDecoder::holdsNoPackets()
{
    // Packets that failed, or data the demuxer could not read, are damage.
    const auto& parameters = *format->streams[streamIndex]->codecpar;
    if (firstPacketRead || errors > 0 || parameters.sample_rate <= 0 || parameters.ch_layout.nb_channels <= 0)
        return false;
    outputRate = parameters.sample_rate;
    outputChannels = parameters.ch_layout.nb_channels == 1 ? 1 : 2;
    return true;
}

bool FfmpegDecoder::holdsATagFrameAlone()
{
    // Only where the demuxer refused the file.
    if (format != nullptr || ! input.setPosition (inputStart))
        return false;
    const auto header = loneTagFrame (input);
    if (! header.has_value())
        return false;
    mp3Container = true;
    outputRate = header->rate;
    outputChannels = header->channels;
    return true;
}

int FfmpegDecoder::readInput (void* opaque, std::uint8_t* buffer, int size)
{
    auto& self = *static_cast<FfmpegDecoder*> (opaque);
    const auto read = self.input.read (buffer, size);
    return read > 0 ? read : AVERROR_EOF;
}

std::int64_t FfmpegDecoder::seekInput (void* opaque, std::int64_t offset, int whence)
{
    auto& self = *static_cast<FfmpegDecoder*> (opaque);
    const auto total = self.input.getTotalLength();
    const auto size = total < 0 ? std::int64_t { -1 } : std::max<std::int64_t> (0, total - self.inputStart);

    std::int64_t base = 0;
    switch (whence & ~AVSEEK_FORCE)
    {
        case AVSEEK_SIZE: return size >= 0 ? size : AVERROR (ENOSYS);
        case SEEK_SET: base = 0; break;
        case SEEK_CUR: base = self.input.getPosition() - self.inputStart; break;
        case SEEK_END:
            if (size < 0)
                return AVERROR (ENOSYS);
            base = size;
            break;
        default: return AVERROR (EINVAL);
    }

    // Offsets come from the file's own fields, so they may be anything.
    std::int64_t target = 0, position = 0;
    if (__builtin_add_overflow (base, offset, &target) || target < 0
        || __builtin_add_overflow (self.inputStart, target, &position))
        return AVERROR (EINVAL);
    if (! self.input.setPosition (position))
        return AVERROR (EIO);
    return self.input.getPosition() - self.inputStart;
}

bool FfmpegDecoder::openStream()
{
    auto* buffer = static_cast<std::uint8_t*> (av_malloc (ioBufferSize));
    if (buffer == nullptr)
        return false;
    io = avio_alloc_context (buffer, ioBufferSize, 0, this, readInput, nullptr, seekInput);
    if (io == nullptr)
    {
        av_free (buffer);
        return false;
    }

    format = avformat_alloc_context();
    if (format == nullptr)
        return false;
    format->pb = io;
    // Probing looks at every demuxer, but only these two ever parse the file:
    // the program reads nothing beyond its five extensions.
    format->format_whitelist = av_strdup ("mp3,asf");
    if (format->format_whitelist == nullptr || avformat_open_input (&format, nullptr, nullptr, nullptr) < 0)
        return false; // a failed open has freed the context and set it to null
    mp3Container = std::strcmp (format->iformat->name, "mp3") == 0;

    // The first stream we decode. The headers alone may not give an mp3
    // stream's rate and channels (the first frame does), so FFmpeg's own
    // choice of stream, which wants them, does not apply.
    for (unsigned int i = 0; i < format->nb_streams; ++i)
    {
        const auto& candidate = *format->streams[i];
        if (streamIndex < 0 && candidate.codecpar->codec_type == AVMEDIA_TYPE_AUDIO
            && isAcceptedCodec (mp3Container, candidate.codecpar->codec_id) && candidate.time_base.num > 0
            && candidate.time_base.den > 0)
            streamIndex = static_cast<int> (i);
        else
            format->streams[i]->discard = AVDISCARD_ALL;
    }
    if (streamIndex < 0)
        return false;

    packet = av_packet_alloc();
    frame = av_frame_alloc();
    return packet != nullptr && frame != nullptr && openCodec();
}

bool FfmpegDecoder::openCodec()
{
    avcodec_free_context (&codec);
    const auto& stream = *format->streams[streamIndex];
    const auto* decoder = avcodec_find_decoder (stream.codecpar->codec_id);
    codec = decoder != nullptr ? avcodec_alloc_context3 (decoder) : nullptr;
    if (codec == nullptr || avcodec_parameters_to_context (codec, stream.codecpar) < 0)
        return false;
    // With the packets' time base, the decoder trims the encoder's delay and
    // padding that the demuxer announces, and keeps the frames' time stamps.
    codec->pkt_timebase = stream.time_base;
    codec->thread_count = 1;
    return avcodec_open2 (codec, decoder, nullptr) >= 0;
}

bool FfmpegDecoder::decodeNextFrame()
{
    while (receiveFrame())
    {
        const auto converted = convert (*frame);
        av_frame_unref (frame);
        if (converted)
            return true;
        ++errors;
    }
    return false;
}

bool FfmpegDecoder::skipNextFrame()
{
    if (! receiveFrame())
        return false;
    numFrames = frame->nb_samples;
    setFrameTime (*frame);
    av_frame_unref (frame);
    return true;
}

bool FfmpegDecoder::receiveFrame()
{
    // A codec that did not open again after a seek delivers nothing more.
    if (codec == nullptr)
        return false;
    // A decoder that fails twice without a new packet is stuck.
    bool failedSincePacket = false;
    for (;;)
    {
        const auto received = avcodec_receive_frame (codec, frame);
        if (received == 0)
        {
            if (accepts (*frame))
                return true;
            ++errors;
            av_frame_unref (frame);
            continue;
        }
        if (received == AVERROR_EOF)
            return false;
        if (received != AVERROR (EAGAIN))
        {
            // A damaged packet: skip it.
            ++errors;
            if (failedSincePacket)
                return false;
            failedSincePacket = true;
            continue;
        }

        if (draining)
            return false;
        if (const auto read = av_read_frame (format, packet); read < 0)
        {
            // The end of the file, or data that cannot be read any further:
            // collect the frames the decoder still holds.
            if (read != AVERROR_EOF)
                ++errors;
            draining = true;
            if (avcodec_send_packet (codec, nullptr) < 0)
                return false;
            continue;
        }
        if (packet->stream_index == streamIndex)
        {
            if (! firstPacketRead)
            {
                firstPacketRead = true;
                if (packet->pts != AV_NOPTS_VALUE)
                    firstPacketTime = packet->pts;
            }
            // A packet the decoder refuses is skipped like a damaged frame, and
            // so is an mp3 frame cut short, as other decoders skip it.
            errorsBeforePacket = errors;
            const auto whole = layer3Header (packet->data, packet->size);
            if ((mp3Container && whole.has_value() && packet->size < whole->bytes)
                || avcodec_send_packet (codec, packet) < 0)
                ++errors;
            failedSincePacket = false;
        }
        av_packet_unref (packet);
    }
}

bool FfmpegDecoder::accepts (const AVFrame& decoded)
{
    if (decoded.nb_samples <= 0 || decoded.sample_rate <= 0 || decoded.ch_layout.nb_channels <= 0)
        return false;

    // The first frame fixes the output. A later frame at another rate is
    // dropped rather than resampled: a change of rate within a stream is
    // damage, and dropping keeps every frame's length.
    if (outputRate == 0)
    {
        outputRate = decoded.sample_rate;
        outputChannels = decoded.ch_layout.nb_channels == 1 ? 1 : 2;
    }
    return decoded.sample_rate == outputRate && configureResampler (decoded);
}

bool FfmpegDecoder::convert (const AVFrame& decoded)
{
    samples.setSize (outputChannels, decoded.nb_samples, false, false, true);
    std::array<std::uint8_t*, 2> outputs {};
    for (int channel = 0; channel < outputChannels; ++channel)
        outputs[static_cast<size_t> (channel)] = reinterpret_cast<std::uint8_t*> (samples.getWritePointer (channel));
    const auto converted = swr_convert (resampler, outputs.data(), decoded.nb_samples,
                                        const_cast<const std::uint8_t**> (decoded.extended_data), decoded.nb_samples);
    if (converted <= 0)
        return false;
    numFrames = converted;
    setFrameTime (decoded);
    return true;
}

void FfmpegDecoder::setFrameTime (const AVFrame& decoded)
{
    const auto timestamp = decoded.pts != AV_NOPTS_VALUE ? decoded.pts : decoded.best_effort_timestamp;
    frameTime.reset();
    if (timestamp != AV_NOPTS_VALUE)
        frameTime = av_rescale_q (timestamp, codec->pkt_timebase, AVRational { 1, outputRate });
}

std::optional<std::int64_t> FfmpegDecoder::getClaimedLength() const
{
    const auto& stream = *format->streams[streamIndex];
    if (stream.duration == AV_NOPTS_VALUE || stream.duration <= 0)
        return std::nullopt;
    // An mp3's time line starts at 0 and its first frame after the encoder's
    // delay, at the start time.
    const auto start = stream.start_time != AV_NOPTS_VALUE ? stream.start_time : 0;
    if (start < 0 || start >= stream.duration)
        return std::nullopt;
    const auto frames = av_rescale_q (stream.duration - start, stream.time_base, AVRational { 1, outputRate });
    return frames > 0 ? std::optional<std::int64_t> (frames) : std::nullopt;
}

bool FfmpegDecoder::configureResampler (const AVFrame& decoded)
{
    const auto& layout = decoded.ch_layout;
    const auto mask = layout.order == AV_CHANNEL_ORDER_NATIVE ? layout.u.mask : 0;
    if (resampler != nullptr && decoded.format == resamplerFormat && layout.order == resamplerOrder
        && layout.nb_channels == resamplerChannels && mask == resamplerMask)
        return true;

    swr_free (&resampler);
    resamplerFormat = -1;

    AVChannelLayout in {};
    if (layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default (&in, layout.nb_channels);
    else if (av_channel_layout_copy (&in, &layout) < 0)
        return false;
    AVChannelLayout out {};
    av_channel_layout_default (&out, outputChannels);

    // Only the sample format and the channels change: the rate stays.
    const auto allocated = swr_alloc_set_opts2 (&resampler, &out, AV_SAMPLE_FMT_FLTP, outputRate, &in,
                                                static_cast<AVSampleFormat> (decoded.format), outputRate, 0, nullptr);
    av_channel_layout_uninit (&in);
    av_channel_layout_uninit (&out);
    if (allocated < 0 || swr_init (resampler) < 0)
    {
        swr_free (&resampler);
        return false;
    }

    resamplerFormat = decoded.format;
    resamplerOrder = layout.order;
    resamplerChannels = layout.nb_channels;
    resamplerMask = mask;
    return true;
}

bool FfmpegDecoder::restartCodec()
{
    // A flushed codec is not a new one: it keeps what the packets before
    // the seek set (an mp3 decoder the rate of the last frame's header, even
    // of one it refused), and the first frames after the seek would then
    // decode, or be accepted, otherwise than the same frames in sequence.
    draining = false;
    numFrames = 0;
    frameTime.reset();
    return openCodec();
}

bool FfmpegDecoder::rewind()
{
    // To the first packet, not to the stream's start time: an mp3's start
    // time lies after the encoder's delay, which at the 576-frame MPEG-2
    // frames spans more than the first frame, so a backward seek there lands
    // on the second packet. Only the first packet carries the delay's trim.
    const auto& stream = *format->streams[streamIndex];
    const auto start = firstPacketTime.value_or (stream.start_time != AV_NOPTS_VALUE ? stream.start_time : 0);
    const auto sought = av_seek_frame (format, streamIndex, start, AVSEEK_FLAG_BACKWARD);
    // The demuxer may land elsewhere: the frame it gives must be the first
    // one opening gave.
    return restartCodec() && sought >= 0 && decodeNextFrame() && frameTime == firstFrameTime
           && numFrames == firstFrameLength;
}

void FfmpegDecoder::demuxToEnd()
{
    while (av_read_frame (format, packet) >= 0)
        av_packet_unref (packet);
}

bool FfmpegDecoder::seekBefore (std::int64_t time)
{
    const auto timestamp = av_rescale_q (time, AVRational { 1, outputRate }, format->streams[streamIndex]->time_base);
    const auto sought = av_seek_frame (format, streamIndex, timestamp, AVSEEK_FLAG_BACKWARD);
    return restartCodec() && sought >= 0;
}
