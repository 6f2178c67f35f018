#pragma once

#include "analysis/BlockSource.h"

#include <vector>

class SoundFile;

// A file read through libsndfile as the analysis reads it. The file must
// outlive the source.
class SoundFileSource final : public BlockSource
{
public:
    explicit SoundFileSource(SoundFile& audio);

    double getSampleRate() const override;
    int getNumOfChannels() const override;
    std::int64_t getNumOfFrames() const override;

    // Reads until the block is full or the file ends: libsndfile may hand
    // over fewer frames than asked before the end. Raises std::runtime_error
    // on a read error.
    int readBlock(float* const* channels, int numFrames) override;

private:
    SoundFile& m_audio;
    std::vector<float*> m_rest; // per channel, the part of the block still to fill
};
