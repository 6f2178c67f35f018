#pragma once

#include "analysis/BlockSource.h"

#include <juce_audio_formats/juce_audio_formats.h>

// A file read through one of JUCE's readers as the analysis reads it. Its
// blocks come from the reader's source, which fills a block with zeros past
// the end of the file: a block is short only where the reader's length ends.
class ReaderBlockSource final : public BlockSource
{
public:
    // Takes the reader (not null) over.
    explicit ReaderBlockSource (juce::AudioFormatReader* reader);

    double getSampleRate() const override;
    int getNumOfChannels() const override;
    std::int64_t getNumOfFrames() const override;
    int readBlock (float* const* channels, int numFrames) override;

private:
    juce::AudioFormatReaderSource source;
    juce::int64 position = 0;
};
