// pelmo-features <audio file> <output file>
//
// Runs an audio file through the chord engine's own front end and writes the
// network input as the network receives it, for training the network (the
// format is described in FeatureFile.h). Reads what libsndfile reads: WAV,
// AIFF, FLAC, Ogg and MP3 among others.

#include "FeatureFile.h"

#include "chords/frontend/ChromagramExtractor.h"
#include "tools/audio/SoundFile.h"
#include "tools/cli/CommandLine.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace
{
// The blocks the application feeds the engine.
constexpr int kBlockFrames = 1024;

int run(const std::string& audioPath, const std::string& outputPath)
{
    SoundFile audio(audioPath);
    // The engine only checks the length, so a longer file than an int counts
    // can be given the largest one.
    const int length = static_cast<int>(std::min<std::int64_t>(audio.getNumOfFrames(), INT_MAX));
    const int channels = audio.getNumOfChannels();
    ChromagramExtractor extractor(static_cast<float>(audio.getSampleRate()), length, channels);
    std::vector<float> samples(static_cast<std::size_t>(kBlockFrames) * channels);
    std::vector<float*> pointers(static_cast<std::size_t>(channels));
    for (int ch = 0; ch < channels; ++ch)
        pointers[ch] = samples.data() + static_cast<std::ptrdiff_t>(ch) * kBlockFrames;
    for (int read; (read = audio.read(pointers.data(), kBlockFrames)) > 0;)
        extractor.processAudio(pointers.data(), read);
    extractor.finish();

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
    commandline::CommandLine commandLine(
        "Runs an audio file through the chord engine's front end and writes the network input as the "
        "network receives it, for training the network.",
        "pelmo-features");
    std::string audioPath;
    std::string outputPath;
    commandLine.add("AUDIO", audioPath, "the audio file (what libsndfile reads: WAV, AIFF, FLAC, Ogg, MP3, ...)")
        .required();
    commandLine.add("OUT", outputPath, "the feature file to write").required();
    if (const auto status = commandLine.parse(argc, argv))
        return *status;
    try
    {
        return run(audioPath, outputPath);
    }
    catch (const std::exception& e)
    {
        // An unreadable file, or the engine's refusal naming the offending
        // property of the file.
        std::fprintf(stderr, "pelmo-features: %s: %s\n", audioPath.c_str(), e.what());
        return 1;
    }
}
