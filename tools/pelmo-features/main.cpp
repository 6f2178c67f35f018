// pelmo-features <audio file> <output file>
//
// Runs an audio file through the chord engine's own front end and writes the
// network input as the network receives it, for training the network (the
// format is described in FeatureFile.h). Reads what libsndfile reads: WAV,
// AIFF, FLAC, Ogg and MP3 among others.

#include "FeatureFile.h"

#include "chords/ChromagramExtractor.h"

#include <sndfile.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The blocks the application feeds the engine.
constexpr int kBlockFrames = 1024;

struct SndfileCloser
{
    void operator()(SNDFILE* file) const noexcept { sf_close(file); }
};

// Feeds the whole file to extractor in blocks and finishes it.
bool analyse(SNDFILE* file, int channels, ChromagramExtractor& extractor)
{
    std::vector<float> interleaved(static_cast<std::size_t>(kBlockFrames) * channels);
    std::vector<std::vector<float>> planar(static_cast<std::size_t>(channels), std::vector<float>(kBlockFrames));
    std::vector<const float*> pointers(static_cast<std::size_t>(channels));
    for (int ch = 0; ch < channels; ++ch)
        pointers[ch] = planar[ch].data();
    sf_count_t read;
    while ((read = sf_readf_float(file, interleaved.data(), kBlockFrames)) > 0)
    {
        for (sf_count_t i = 0; i < read; ++i)
            for (int ch = 0; ch < channels; ++ch)
                planar[ch][i] = interleaved[i * channels + ch];
        if (!extractor.processAudio(pointers.data(), static_cast<int>(read)))
            return false;
    }
    if (sf_error(file) != SF_ERR_NO_ERROR)
        return false;
    extractor.finish();
    return true;
}

int run(const std::string& audioPath, const std::string& outputPath)
{
    SF_INFO info{};
    std::unique_ptr<SNDFILE, SndfileCloser> file(sf_open(audioPath.c_str(), SFM_READ, &info));
    if (!file)
    {
        std::fprintf(stderr, "pelmo-features: cannot read %s: %s\n", audioPath.c_str(), sf_strerror(nullptr));
        return 1;
    }
    // The engine only checks the length, so a longer file than an int counts
    // can be given the largest one.
    const int length = static_cast<int>(std::min<sf_count_t>(info.frames, INT_MAX));
    ChromagramExtractor extractor(static_cast<float>(info.samplerate), length, info.channels);
    if (!analyse(file.get(), info.channels, extractor))
    {
        std::fprintf(stderr, "pelmo-features: error reading %s: %s\n", audioPath.c_str(), sf_strerror(file.get()));
        return 1;
    }
    const FeatureHeader header{extractor.getTuningFrequency(), extractor.getTuningShift()};
    if (!writeFeatureFile(outputPath, header, extractor.getShiftedNetworkInput()))
    {
        std::fprintf(stderr, "pelmo-features: cannot write %s\n", outputPath.c_str());
        return 1;
    }
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: pelmo-features <audio file> <output file>\n");
        return 2;
    }
    try
    {
        return run(argv[1], argv[2]);
    }
    catch (const std::exception& e)
    {
        // The engine's refusals name the offending property of the file.
        std::fprintf(stderr, "pelmo-features: %s: %s\n", argv[1], e.what());
        return 1;
    }
}
