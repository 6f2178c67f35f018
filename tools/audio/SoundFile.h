#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct sf_private_tag;

// An audio file read through libsndfile (WAV, AIFF, FLAC, Ogg, MP3), frame
// block after frame block, as separate channels.
class SoundFile
{
public:
    // Raises std::runtime_error saying what is wrong when the file cannot be
    // opened as audio: not found, a directory, not readable, empty, format not
    // recognised, damaged or unsupported (with libsndfile's reason).
    explicit SoundFile(const std::string& path);
    ~SoundFile();

    SoundFile(const SoundFile&) = delete;
    SoundFile& operator=(const SoundFile&) = delete;

    // libsndfile's count: for WAV and AIFF what the file holds, for other
    // formats what their headers claim (an MP3 without a Xing header has it
    // estimated from its size). A file of fewer ends its reads early.
    std::int64_t getNumOfFrames() const { return m_numFrames; }
    double getSampleRate() const { return m_sampleRate; }
    int getNumOfChannels() const { return m_numChannels; }

    // Reads up to maxFrames frames into channels (one array of maxFrames
    // floats per channel); answers the frames read, 0 at the end. Raises
    // std::runtime_error on a read error.
    int read(float* const* channels, int maxFrames);

    // After a read that answered 0: whether the file held fewer frames than
    // its header claims, a file cut short or damaged.
    bool isShorterThanItsHeader() const;

private:
    sf_private_tag* m_file = nullptr;
    std::int64_t m_numFrames = 0;
    double m_sampleRate = 0.0;
    int m_numChannels = 0;
    // What the header claims, and how far below it a file may end and still
    // be whole.
    std::int64_t m_claimedFrames = 0;
    std::int64_t m_claimSlack = 0;
    std::int64_t m_framesRead = 0;
    static constexpr int kReadAheadFrames = 16384;

    std::vector<float> m_interleaved; // frames read ahead, interleaved
    int m_bufferedFrames = 0;
    int m_nextFrame = 0; // the first of them not handed over yet
};
