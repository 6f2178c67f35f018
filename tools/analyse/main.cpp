// pelmo-analyse: runs the chord engine and the beat tracker over an audio
// file as the application does and prints the chord sequence, one segment
// per line: start, end (seconds), chord label and confidence, separated by
// tabs. For evaluation and scripting.

#include "dsp/AudioInputLimits.h"
#include "tools/analyse/BeatFile.h"
#include "tools/analyse/ChordAnalysis.h"
#include "tools/audio/SoundFile.h"

#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace
{
int usage()
{
    std::fputs("usage: pelmo-analyse [--vocabulary 0|1] [--merge] [--beats FILE | --no-grid | --print-beats] AUDIO\n"
               "  --vocabulary 1  extended chords (default), 0 major and minor only\n"
               "  --merge         join neighbouring chords that share their triad\n"
               "  --beats FILE    change chords only on these beats (one time in seconds per line)\n"
               "                  instead of those of the built-in beat tracker; times outside\n"
               "                  the audio are dropped\n"
               "  --no-grid       let chords change anywhere (no beat grid)\n"
               "  --print-beats   print the tracker's beat times (a mark every half beat, one\n"
               "                  time in seconds per line) instead of the chords\n",
               stderr);
    return 2;
}

int fail(const std::string& what)
{
    std::fprintf(stderr, "pelmo-analyse: %s\n", what.c_str());
    return 1;
}
} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    AnalysisOptions options;
    std::string beatFile;
    std::string audioFile;
    int beatOptions = 0; // of --beats, --no-grid and --print-beats, at most one
    for (std::size_t i = 0; i < args.size(); ++i)
    {
        const bool hasValue = i + 1 < args.size();
        if (args[i] == "--vocabulary" && hasValue && (args[i + 1] == "0" || args[i + 1] == "1"))
        {
            options.vocabulary = args[++i] == "1" ? 1 : 0;
        }
        else if (args[i] == "--merge")
        {
            options.merge = true;
        }
        else if (args[i] == "--beats" && hasValue)
        {
            options.grid = BeatGrid::file;
            beatFile = args[++i];
            ++beatOptions;
        }
        else if (args[i] == "--no-grid")
        {
            options.grid = BeatGrid::none;
            ++beatOptions;
        }
        else if (args[i] == "--print-beats")
        {
            options.beatsOnly = true;
            ++beatOptions;
        }
        else if (!args[i].starts_with("-") && audioFile.empty())
        {
            audioFile = args[i];
        }
        else
        {
            return usage();
        }
    }
    if (audioFile.empty() || beatOptions > 1)
        return usage();

    try
    {
        if (options.grid == BeatGrid::file)
            options.beatTimes = readBeatTimes(beatFile);
    }
    catch (const std::exception& e)
    {
        return fail(e.what());
    }

    Analysis analysis;
    try
    {
        SoundFile audio(audioFile);
        analysis = analyse(audio, options);
    }
    catch (const std::exception& e)
    {
        return fail(audioFile + ": " + e.what());
    }
    if (!analysis.trackerFailure.empty())
        std::fprintf(stderr, "pelmo-analyse: %s: %s; %s\n", audioFile.c_str(), analysis.trackerFailure.c_str(),
                     options.beatsOnly ? "no beats" : "chords without a beat grid");
    if (analysis.beatFileUnused)
        std::fprintf(stderr,
                     "pelmo-analyse: %s: no beat of %s lies after 0 and within the audio (%zu outside it); chords "
                     "without a beat grid\n",
                     audioFile.c_str(), beatFile.c_str(), analysis.droppedBeats);
    if (analysis.nonFiniteSamples > 0)
        std::fprintf(stderr, "pelmo-analyse: %s: %lld samples that are NaN or infinite%s\n", audioFile.c_str(),
                     static_cast<long long>(analysis.nonFiniteSamples),
                     options.beatsOnly ? "" : "; the chord engine takes the frames that hold them for silence");
    if (analysis.outOfRangeSamples > 0)
        std::fprintf(stderr,
                     "pelmo-analyse: %s: %lld samples beyond %.10g in magnitude, outside the range the analysis "
                     "handles; the %s may be missing or wrong\n",
                     audioFile.c_str(), static_cast<long long>(analysis.outOfRangeSamples),
                     static_cast<double>(kMaxSampleMagnitude), options.beatsOnly ? "beats" : "chords and beats");

    if (options.beatsOnly)
    {
        // Nine significant digits read back as the same float.
        for (const float t : analysis.beats)
            std::printf("%.9g\n", static_cast<double>(t));
    }
    for (const ChordSegment& s : analysis.chords)
        std::printf("%.6f\t%.6f\t%s\t%.6f\n", s.start, s.end, s.label.c_str(), static_cast<double>(s.confidence));
    return std::fflush(stdout) == 0 ? 0 : fail("cannot write the output");
}
