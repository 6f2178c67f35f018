#pragma once

#include <cstdint>

// A file's audio as the analysis reads it: its format, and its frames block
// after block as separate float channels. Each reader of the program (JUCE's,
// libsndfile's, a benchmark's) adapts to it.
class BlockSource
{
public:
    virtual ~BlockSource() = default;

    virtual double getSampleRate() const = 0;
    virtual int getNumOfChannels() const = 0;
    // The length the file claims, which sizes the chord engine and the
    // progress.
    virtual std::int64_t getNumOfFrames() const = 0;

    // Fills channels (one array of numFrames floats per channel) with the
    // next frames; answers how many it filled, fewer than numFrames only at
    // the end of the file. Past the end a source may write anything.
    virtual int readBlock(float* const* channels, int numFrames) = 0;
};
