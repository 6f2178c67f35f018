#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

// Reads ".mp3" and ".wma" files through FFmpeg's libraries: the mp3 and ASF
// demuxers only, with an mp3 or WMA stream. It writes nothing.
class FfmpegAudioFormat final : public juce::AudioFormat
{
public:
    FfmpegAudioFormat();

    juce::Array<int> getPossibleSampleRates() override { return {}; }
    juce::Array<int> getPossibleBitDepths() override { return {}; }
    bool canDoStereo() override { return true; }
    bool canDoMono() override { return true; }
    bool isCompressed() override { return true; }

    juce::AudioFormatReader* createReaderFor (juce::InputStream* sourceStream,
                                              bool deleteStreamIfOpeningFails) override;

    juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double, unsigned int, int,
                                              const juce::StringPairArray&, int) override
    {
        return nullptr;
    }
    juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double, const juce::AudioChannelSet&, int,
                                              const juce::StringPairArray&, int) override
    {
        return nullptr;
    }
};
