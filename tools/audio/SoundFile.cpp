#include "tools/audio/SoundFile.h"

#include <sndfile.h>

#include <stdexcept>

SoundFile::SoundFile(const std::string& path)
{
    SF_INFO info{};
    m_file = sf_open(path.c_str(), SFM_READ, &info);
    if (m_file == nullptr)
        throw std::runtime_error(sf_strerror(nullptr));
    m_numFrames = info.frames;
    m_sampleRate = info.samplerate;
    m_numChannels = info.channels;
}

SoundFile::~SoundFile()
{
    sf_close(m_file);
}

int SoundFile::read(float* const* channels, int maxFrames)
{
    m_interleaved.resize(static_cast<std::size_t>(maxFrames) * static_cast<std::size_t>(m_numChannels));
    const sf_count_t frames = sf_readf_float(m_file, m_interleaved.data(), maxFrames);
    if (frames < maxFrames && sf_error(m_file) != SF_ERR_NO_ERROR)
        throw std::runtime_error(sf_strerror(m_file));
    const float* in = m_interleaved.data();
    for (sf_count_t i = 0; i < frames; ++i)
        for (int ch = 0; ch < m_numChannels; ++ch)
            channels[ch][i] = *in++;
    return static_cast<int>(frames);
}
