#pragma once

#include "app/ffmpeg/FfmpegDecoder.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdint>
#include <memory>
#include <optional>

// Reads an mp3 or wma file through FfmpegDecoder as 32-bit float, mono or
// stereo. Its length is exact: the frames it delivers, never a header's
// estimate. Reads that do not continue the previous one seek.
class FfmpegAudioReader final : public juce::AudioFormatReader
{
public:
    // A reader that owns the stream, or null when the stream is not a file
    // it reads; the stream then stays the caller's.
    static std::unique_ptr<FfmpegAudioReader> open (juce::InputStream* stream, const juce::String& formatName);

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override;

private:
    FfmpegAudioReader (juce::InputStream* stream, const juce::String& formatName,
                       std::unique_ptr<FfmpegDecoder> decoder, std::int64_t length,
                       std::optional<std::int64_t> origin);

    void moveTo (juce::int64 target);
    bool seekBefore (juce::int64 target);

    std::unique_ptr<FfmpegDecoder> decoder;
    // Where the first frame stands on the stream's time line: the decoder's
    // time stamps less this are positions in the file.
    const std::optional<std::int64_t> origin;

    // The decoder's current frame: its position in the file and its length.
    juce::int64 frameStart = 0;
    int frameLength = 0;
    bool ended = false;
    // Where a read that continues the previous one starts.
    juce::int64 nextPosition = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FfmpegAudioReader)
};
