#pragma once

#include "dsp/memory/DestroyingPtr.h"

#include <cstdint>
#include <string>
#include <vector>

struct sf_private_tag;
struct mpg123_handle_struct;
extern "C" void mpg123_delete(mpg123_handle_struct* handle);

// An audio file read through libsndfile (WAV, AIFF, FLAC, Ogg, ...), frame
// block after frame block, as separate channels. MPEG audio (MP3) is read by
// libsndfile's own decoder, libmpg123, set up here: libsndfile leaves it to
// print its notes on standard error and to give up on a stream after 1024
// bytes of damage, which a player skips.
class SoundFile
{
public:
    // Raises std::runtime_error saying what is wrong when the file cannot be
    // opened as audio: not found, a directory, not a regular file (a pipe, a
    // socket, a device: it is refused before it is opened, since reading one
    // may wait for ever), not readable, empty, format not recognised, a
    // sample rate or channel count outside the supported ones (as
    // describeUnsupportedAudio says it), damaged or unsupported (with
    // libsndfile's reason).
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
    // its header claims, a file cut short or damaged, or its MP3 stream ended
    // in damage that the decoder could not get past.
    bool isShorterThanItsHeader() const;

private:
    void openMpeg(const std::string& path);
    // Reads frames frames, interleaved, into m_interleaved, fewer only at
    // the end, more where an MP3 frame reaches beyond; answers how many.
    std::int64_t readInterleaved(int frames);
    std::int64_t readMpeg(int frames);

    sf_private_tag* m_file = nullptr;
    DestroyingPtr<mpg123_handle_struct, mpg123_delete> m_mpeg; // instead of m_file for MPEG audio
    bool m_mpegEnded = false;
    bool m_endedInError = false;
    bool m_foreignFormat = false;   // the MP3 decoder's output is not of the stream's format
    int m_layer = 0;                // the MPEG layer of the stream's first frame
    std::vector<float> m_heldFrame; // the last MP3 frame decoded, until the next is found where it ends
    std::int64_t m_heldFrameEnd = -1;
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
