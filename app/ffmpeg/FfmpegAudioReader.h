#pragma once

#include "app/ffmpeg/FfmpegDecoder.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdint>
#include <memory>
#include <vector>

// Reads an mp3 or wma file through FfmpegDecoder as 32-bit float, mono or
// stereo. Its length and its samples are those of one decode of the whole
// file from its start, never a header's estimate: opening decodes the file
// once to count them (a reader of the same bytes, by their digest, opened
// recently takes what that decode found). Reads that do not continue the
// previous one seek, on a fresh codec, to the time stamp of a frame that
// decode placed, and the stamp of the frame the seek lands on gives its
// position as that decode counted it (an ASF stamp, in whole milliseconds,
// is no position), so that a read gives the same samples whatever came
// before it; in a stream that showed damage on that decode
// (frames the decoder refused, time stamps that disagree with the frames
// before them), or whose first frame a seek to it does not find again, the
// demuxer's time stamps do not place the frames, and such a read decodes from
// the start instead. A file shorter than its header claims, or cut in the middle of a
// frame, is marked so (app/formats/ShorterThanHeader.h).
class FfmpegAudioReader final : public juce::AudioFormatReader
{
public:
    // A reader that owns the stream, or null when the stream is not a file
    // it reads; the stream then stays the caller's.
    static std::unique_ptr<FfmpegAudioReader> open (juce::InputStream* stream, const juce::String& formatName);

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override;

    // A frame of the decode that counted the length: its time stamp, as the
    // decoder gives it (FfmpegDecoder::getFrameTime), and its position.
    struct FrameStart
    {
        std::int64_t time = 0;
        std::int64_t position = 0;
    };

private:
    FfmpegAudioReader (juce::InputStream* stream, const juce::String& formatName,
                       std::unique_ptr<FfmpegDecoder> decoder, std::int64_t length,
                       std::shared_ptr<const std::vector<FrameStart>> starts, juce::int64 inputStart,
                       bool fromStartOnly);

    void moveTo (juce::int64 target);
    bool seekBefore (juce::int64 target);
    // A fresh decoder on the file from its start, as opening made the one
    // that counted the length, holding its first frame.
    void restart();

    std::unique_ptr<FfmpegDecoder> decoder;
    // The stamped frames, by increasing stamps and positions: a seek goes
    // to a stamp, and the stamp of the frame it lands on gives its position.
    // None where repositioning decodes from the start.
    const std::shared_ptr<const std::vector<FrameStart>> starts;
    // Where the file starts in the stream.
    const juce::int64 inputStart;
    // Repositioning decodes from the start, on a fresh decoder.
    bool fromStart;

    // The decoder's current frame: its position in the file and its length.
    juce::int64 frameStart = 0;
    int frameLength = 0;
    bool ended = false;
    // Where a read that continues the previous one starts.
    juce::int64 nextPosition = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FfmpegAudioReader)
};
