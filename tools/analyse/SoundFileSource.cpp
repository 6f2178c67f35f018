/*
 * Hands the frames of an opened SoundFile to the analysis in blocks of separate channels, keeping
 * no position of its own: a block goes on where the file's last read stopped.
 */
#include "tools/analyse/SoundFileSource.h"

#include "tools/audio/SoundFile.h"

SoundFileSource::SoundFileSource(SoundFile& audio)
    : m_audio(audio), m_rest(static_cast<std::size_t>(audio.getNumOfChannels()))
{
}

double SoundFileSource::getSampleRate() const
{
    return m_audio.getSampleRate();
}

int SoundFileSource::getNumOfChannels() const
{
    return m_audio.getNumOfChannels();
}

std::int64_t SoundFileSource::getNumOfFrames() const
{
    return m_audio.getNumOfFrames();
}

int SoundFileSource::readBlock(float* const* channels, int numFrames)
{
    int filled = 0;
    while (filled < numFrames)
    {
        // After 300 of 1024 frames, the next read writes from channels[ch] + 300 and asks for 724.
        for (std::size_t ch = 0; ch < m_rest.size(); ++ch)
            m_rest[ch] = channels[ch] + filled;
        const int n = m_audio.read(m_rest.data(), numFrames - filled);
        if (n == 0)
            break;
        filled += n;
    }
    return filled;
}
