// pelmo-analyse: runs the chord engine over an audio file and prints its
// chord sequence, one segment per line: start, end (seconds), chord label and
// confidence, separated by tabs. For evaluation and scripting.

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
    std::fputs("usage: pelmo-analyse [--vocabulary 0|1] [--merge] [--beats FILE] AUDIO\n"
               "  --vocabulary 1  extended chords (default), 0 major and minor only\n"
               "  --merge         join neighbouring chords that share their triad\n"
               "  --beats FILE    change chords only on these beats (one time in seconds per line)\n",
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
    for (std::size_t i = 0; i < args.size(); ++i)
    {
        const bool hasValue = i + 1 < args.size();
        if (args[i] == "--vocabulary" && hasValue && (args[i + 1] == "0" || args[i + 1] == "1"))
            options.vocabulary = args[++i] == "1" ? 1 : 0;
        else if (args[i] == "--merge")
            options.merge = true;
        else if (args[i] == "--beats" && hasValue)
            beatFile = args[++i];
        else if (!args[i].starts_with("-") && audioFile.empty())
            audioFile = args[i];
        else
            return usage();
    }
    if (audioFile.empty())
        return usage();

    try
    {
        if (!beatFile.empty())
            options.beats = readBeatTimes(beatFile);
    }
    catch (const std::exception& e)
    {
        return fail(e.what());
    }

    std::vector<ChordSegment> segments;
    try
    {
        SoundFile audio(audioFile);
        segments = analyseChords(audio, options);
    }
    catch (const std::exception& e)
    {
        return fail(audioFile + ": " + e.what());
    }

    for (const ChordSegment& s : segments)
        std::printf("%.6f\t%.6f\t%s\t%.6f\n", s.start, s.end, s.label.c_str(), static_cast<double>(s.confidence));
    return std::fflush(stdout) == 0 ? 0 : fail("cannot write the output");
}
