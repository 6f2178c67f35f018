#include "app/ffmpeg/FfmpegAudioReader.h"

#include "app/formats/ShorterThanHeader.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <nettle/sha2.h>
#include <utility>
#include <vector>

namespace
{

// How far before a seek's target decoding starts. An mp3 frame takes up to
// 511 bytes of its data from the frames before it (the bit reservoir), and its
// first granule overlaps the previous one: the frame before the target and the
// target's own must decode from complete data. The smallest frames (32 kb/s
// at 48 kHz) hold about 58 bytes of data, so the reservoir reaches back nine
// of them; twelve 1152-frame mp3 frames (24 of the 576-frame MPEG-2 ones)
// before the target decode exactly as they do in sequence.
constexpr juce::int64 prerollFrames = 12 * 1152;

void clear (int* const* destChannels, int numDestChannels, int offset, int numSamples)
{
    for (int channel = 0; channel < numDestChannels; ++channel)
        if (destChannels[channel] != nullptr)
            std::fill_n (destChannels[channel] + offset, numSamples, 0);
}

// What one decode of the whole file found.
struct Scan
{
    std::int64_t length = 0;
    // The stream showed damage before its last packet.
    bool damaged = false;
    // The last packet failed: the file ends in the middle of a frame.
    bool endsInError = false;
    // The longest frame, in frames at the output rate.
    int longestFrame = 0;
    // Where each frame with a time stamp lies in the decode, by increasing
    // stamps; none in a damaged stream, whose reads never seek. The readers
    // of the same bytes share it.
    std::shared_ptr<const std::vector<FfmpegAudioReader::FrameStart>> starts;
};

// Decodes from the decoder's first frame to the end.
Scan scan (FfmpegDecoder& decoder, std::optional<std::int64_t> origin)
{
    Scan found;
    found.length = decoder.getNumFrames();
    found.longestFrame = decoder.getNumFrames();
    // A seek lands on a frame by its time stamp, and this decode gives each
    // stamped frame's exact position: ASF stamps count whole milliseconds,
    // which name a frame but place none. The stamps must still count the
    // frames decoded: each ASF stamp lies within one millisecond of its
    // frame, two apart within two of the frames between them. Further off,
    // frames were lost that the stamps count. The wma decoder's last frame,
    // drained after the last packet, has no time stamp; no seek lands on it.
    const auto mp3 = decoder.isMp3Container();
    const auto slack = mp3 ? 0 : 2 * decoder.getSampleRate() / 1000;
    std::vector<FfmpegAudioReader::FrameStart> starts;
    if (origin.has_value())
        starts.push_back ({ *origin, 0 });
    while (decoder.skipNextFrame())
    {
        const auto time = decoder.getFrameTime();
        if (! origin.has_value() || (time.has_value() ? std::abs (*time - *origin - found.length) > slack : mp3))
            found.damaged = true;
        // A stamp that does not follow the one before names no single frame.
        if (time.has_value() && ! starts.empty() && *time <= starts.back().time)
            found.damaged = true;
        else if (time.has_value())
            starts.push_back ({ *time, found.length });
        found.length += decoder.getNumFrames();
        found.longestFrame = std::max (found.longestFrame, decoder.getNumFrames());
    }
    // A last packet cut short is where the file ends, not damage within it.
    found.damaged = found.damaged || decoder.getNumOfErrorsBeforeLatestPacket() > 0;
    found.endsInError = decoder.getNumOfErrors() > decoder.getNumOfErrorsBeforeLatestPacket();
    if (! found.damaged)
    {
        starts.shrink_to_fit();
        found.starts = std::make_shared<const std::vector<FfmpegAudioReader::FrameStart>> (std::move (starts));
    }
    return found;
}

// The scans of the files opened last, by their bytes. A load opens its file
// three times (for playback, the analysis and the waveform), and the decode
// that counts the length is most of the cost of an open: reading and hashing
// the bytes costs a small part of it. The key is their size and SHA-256
// digest, so that only the same bytes find a scan: a hash without a secret
// seed lets a made file take another's length and seeks. The readers may
// open on different threads.
class ScanCache
{
public:
    struct Key
    {
        juce::int64 size = 0;
        std::array<std::uint8_t, SHA256_DIGEST_SIZE> digest {};

        bool operator== (const Key&) const = default;
    };

    // The key of the bytes from the stream's position to its end, where it
    // is left; none for a stream of unknown length.
    static std::optional<Key> keyOf (juce::InputStream& stream)
    {
        const auto start = stream.getPosition();
        const auto size = stream.getTotalLength() - start;
        if (stream.getTotalLength() < 0 || size <= 0)
            return std::nullopt;
        sha256_ctx sha;
        sha256_init (&sha);
        std::vector<std::uint8_t> piece (1 << 16);
        juce::int64 read = 0;
        for (int got; (got = stream.read (piece.data(), (int) piece.size())) > 0; read += got)
            sha256_update (&sha, (size_t) got, piece.data());
        if (! stream.setPosition (start) || read != size)
            return std::nullopt;
        Key key { size, {} };
        sha256_digest (&sha, key.digest.size(), key.digest.data());
        return key;
    }

    static std::optional<Scan> find (const Key& key)
    {
        const std::scoped_lock lock (mutex);
        for (const auto& [entryKey, entryScan] : entries)
            if (entryKey == key)
                return entryScan;
        return std::nullopt;
    }

    static void remember (const Key& key, const Scan& found)
    {
        const std::scoped_lock lock (mutex);
        entries.emplace_front (key, found);
        if (entries.size() > maxEntries)
            entries.pop_back();
    }

private:
    static constexpr size_t maxEntries = 4;
    static inline std::mutex mutex;
    static inline std::deque<std::pair<Key, Scan>> entries;
};

} // namespace

std::unique_ptr<FfmpegAudioReader> FfmpegAudioReader::open (juce::InputStream* stream, const juce::String& formatName)
{
    if (stream == nullptr)
        return nullptr;
    const auto inputStart = stream->getPosition();
    const auto key = ScanCache::keyOf (*stream);
    auto decoder = FfmpegDecoder::open (*stream);
    if (decoder == nullptr)
        return nullptr;
    // Headers without audio: a reader of no length, which the program
    // refuses as it does such a WAV.
    if (decoder->getNumFrames() == 0)
        return std::unique_ptr<FfmpegAudioReader> (
            new FfmpegAudioReader (stream, formatName, std::move (decoder), 0, nullptr, inputStart, true));

    // Headers only estimate the length, and demuxing counts frames the
    // decoder may refuse: the length is what one decode delivers. The seeks
    // of a stream without damage rely on the demuxer having seen every
    // packet.
    const auto origin = decoder->getFrameTime();
    const auto claimed = decoder->getClaimedLength();
    auto found = key.has_value() ? ScanCache::find (*key) : std::nullopt;
    if (found.has_value())
    {
        if (! found->damaged)
            decoder->demuxToEnd();
    }
    else
    {
        found = scan (*decoder, origin);
        if (key.has_value())
            ScanCache::remember (*key, *found);
    }

    // A stream whose time stamps do not place its frames, or whose first
    // frame a seek does not find again, is read from a fresh decoder, and so
    // after every move back.
    const auto fromStart = found->damaged || ! decoder->rewind();
    if (fromStart)
    {
        decoder.reset();
        if (! stream->setPosition (inputStart) || (decoder = FfmpegDecoder::open (*stream)) == nullptr)
            return nullptr;
    }

    std::unique_ptr<FfmpegAudioReader> reader (new FfmpegAudioReader (
        stream, formatName, std::move (decoder), found->length, found->starts, inputStart, fromStart));
    // A header's claim counts the codec's padding and whole frames.
    if (found->endsInError || (claimed.has_value() && found->length + 2 * found->longestFrame < *claimed))
        markShorterThanItsHeader (*reader);
    return reader;
}

FfmpegAudioReader::FfmpegAudioReader (juce::InputStream* stream, const juce::String& formatName,
                                      std::unique_ptr<FfmpegDecoder> decoderToUse, std::int64_t length,
                                      std::shared_ptr<const std::vector<FrameStart>> frameStarts, juce::int64 start,
                                      bool fromStartOnly)
    : AudioFormatReader (stream, formatName), decoder (std::move (decoderToUse)), starts (std::move (frameStarts)),
      inputStart (start), fromStart (fromStartOnly)
{
    sampleRate = decoder->getSampleRate();
    numChannels = static_cast<unsigned int> (decoder->getNumChannels());
    bitsPerSample = 32;
    usesFloatingPointData = true;
    lengthInSamples = length;
    frameLength = decoder->getNumFrames();
}

bool FfmpegAudioReader::readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                                     juce::int64 startSampleInFile, int numSamples)
{
    clearSamplesBeyondAvailableLength (destChannels, numDestChannels, startOffsetInDestBuffer, startSampleInFile,
                                       numSamples, lengthInSamples);
    if (startSampleInFile < 0 && numSamples > 0)
    {
        const auto silence = static_cast<int> (std::min<juce::int64> (-startSampleInFile, numSamples));
        clear (destChannels, numDestChannels, startOffsetInDestBuffer, silence);
        startOffsetInDestBuffer += silence;
        numSamples -= silence;
        startSampleInFile += silence;
    }
    if (numSamples <= 0)
        return true;

    if (startSampleInFile != nextPosition)
        moveTo (startSampleInFile);

    auto position = startSampleInFile;
    auto offset = startOffsetInDestBuffer;
    const auto end = position + numSamples;
    while (position < end)
    {
        const auto frameEnd = frameStart + frameLength;
        if (position >= frameStart && position < frameEnd)
        {
            const auto from = static_cast<int> (position - frameStart);
            const auto count = static_cast<int> (std::min (end, frameEnd) - position);
            for (int channel = 0; channel < numDestChannels; ++channel)
                if (auto* dest = reinterpret_cast<float*> (destChannels[channel]))
                    std::copy_n (decoder->getChannel (std::min (channel, decoder->getNumChannels() - 1)) + from, count,
                                 dest + offset);
            position += count;
            offset += count;
        }
        else if (! ended && position >= frameEnd)
        {
            frameStart = frameEnd;
            ended = ! decoder->decodeNextFrame();
            frameLength = ended ? 0 : decoder->getNumFrames();
        }
        else
        {
            // The decoder delivered fewer frames than counted: a damaged tail.
            clear (destChannels, numDestChannels, offset, static_cast<int> (end - position));
            position = end;
        }
    }
    nextPosition = end;
    return true;
}

void FfmpegAudioReader::moveTo (juce::int64 target)
{
    if (target >= frameStart && target < frameStart + frameLength)
        return;
    // Forward, the reads decode up to the target.
    if (fromStart)
    {
        if (target < frameStart)
            restart();
        return;
    }
    if (target > prerollFrames && seekBefore (target))
        return;

    frameStart = 0;
    if (decoder->rewind())
    {
        frameLength = decoder->getNumFrames();
        ended = false;
        return;
    }
    // The demuxer lost the first frame: seeks cannot be relied on either.
    fromStart = true;
    restart();
}

bool FfmpegAudioReader::seekBefore (juce::int64 target)
{
    // To the stamp of the last frame that starts the preroll before the
    // target; the demuxer lands there or before.
    const auto from =
        std::upper_bound (starts->begin(), starts->end(), target - prerollFrames,
                          [] (juce::int64 position, const FrameStart& frame) { return position < frame.position; });
    if (from == starts->begin() || ! decoder->seekBefore (std::prev (from)->time) || ! decoder->decodeNextFrame())
        return false;
    // The stamp of the frame it landed on names it, and the decode that
    // counted the length placed it; from there frames follow one another as
    // in sequence. A frame after the target cannot be used.
    const auto time = decoder->getFrameTime();
    if (! time.has_value())
        return false;
    const auto landed =
        std::lower_bound (starts->begin(), starts->end(), *time,
                          [] (const FrameStart& frame, std::int64_t stamp) { return frame.time < stamp; });
    if (landed == starts->end() || landed->time != *time || landed->position > target)
        return false;
    frameStart = landed->position;
    frameLength = decoder->getNumFrames();
    ended = false;
    return true;
}

void FfmpegAudioReader::restart()
{
    frameStart = 0;
    frameLength = 0;
    ended = true;
    std::unique_ptr<FfmpegDecoder> fresh;
    if (input->setPosition (inputStart))
        fresh = FfmpegDecoder::open (*input);
    // Without a decoder the reads give silence, as past a damaged tail.
    if (fresh == nullptr)
        return;
    decoder = std::move (fresh);
    frameLength = decoder->getNumFrames();
    ended = false;
}
