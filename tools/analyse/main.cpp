// pelmo-analyse: runs the chord engine and the beat tracker over an audio
// file as the application does and prints the chord sequence, one segment
// per line: start, end (seconds), chord label and confidence, separated by
// tabs. For evaluation and scripting.

#include "dsp/signal/AudioInputLimits.h"
#include "tools/analyse/BarBeats.h"
#include "tools/analyse/BeatFile.h"
#include "tools/analyse/ChordAnalysis.h"
#include "tools/audio/SoundFile.h"
#include "tools/cli/CommandLine.h"

#include <cstddef>
#include <cstdio>
#include <exception>
#include <iterator>
#include <string>

namespace
{
int fail(const std::string& what)
{
    std::fprintf(stderr, "pelmo-analyse: %s\n", what.c_str());
    return 1;
}

// What the run prints instead of the chords.
enum class Output
{
    chords,
    beats, // the beats with their place in the bar; tempo and metre on stderr
    marks, // the tracker's marks, every half beat
    tempo, // the tempo and the beats per bar
};

void printBeats(const Analysis& analysis)
{
    // Nine significant digits read back as the same float: each beat's time
    // is the mark's as --print-marks prints it.
    for (const BarBeat& beat : beatsOfMarks(analysis.beats, analysis.marksPerBar, analysis.firstDownbeat))
        std::printf("%.9g\t%d\n", static_cast<double>(beat.time), beat.beatInBar);
}
} // namespace

int main(int argc, char** argv)
{
    commandline::CommandLine commandLine(
        "Runs the chord engine and the beat tracker over an audio file as the program does and prints "
        "the chords, one a line: start and end in seconds, label and confidence, separated by tabs.",
        "pelmo-analyse");
    std::string vocabulary = "1";
    commandLine.add("--vocabulary", vocabulary, "1 extended chords (default), 0 major and minor only")
        .oneOf({"0", "1"})
        .lastWins();
    AnalysisOptions options;
    commandLine.addFlag("--merge", options.merge, "join neighbouring chords that share their triad");
    std::string beatFile;
    const commandline::Argument beats =
        commandLine
            .add("--beats", beatFile,
                 "change chords only on these beats (one time in seconds per line) instead of those of the "
                 "built-in beat tracker; times outside the audio are dropped")
            .typeName("FILE");
    bool noGridAsked = false;
    const commandline::Argument noGrid =
        commandLine.addFlag("--no-grid", noGridAsked, "let chords change anywhere (no beat grid)");
    bool beatsAsked = false;
    const commandline::Argument printBeatsFlag =
        commandLine.addFlag("--print-beats", beatsAsked,
                            "print the beats instead of the chords, one a line: time in seconds and "
                            "beat in the bar (1 on the downbeat); the tempo and beats per bar on "
                            "standard error");
    bool marksAsked = false;
    const commandline::Argument printMarks =
        commandLine.addFlag("--print-marks", marksAsked,
                            "print the tracker's marks instead of the chords: a mark every half beat, one "
                            "time in seconds per line");
    bool tempoAsked = false;
    const commandline::Argument printTempo =
        commandLine.addFlag("--print-tempo", tempoAsked,
                            "print the tempo (beats per minute) and the beats per bar, separated by a tab, "
                            "instead of the chords");
    // One grid or one output at most.
    commandline::Argument exclusive[] = {beats, noGrid, printBeatsFlag, printMarks, printTempo};
    for (std::size_t i = 0; i < std::size(exclusive); ++i)
        for (std::size_t j = i + 1; j < std::size(exclusive); ++j)
            exclusive[i].excludes(exclusive[j]);
    std::string audioFile;
    commandLine.add("AUDIO", audioFile, "the audio file (what libsndfile reads: WAV, AIFF, FLAC, Ogg, MP3, ...)")
        .required();
    if (const auto status = commandLine.parse(argc, argv))
        return *status;

    options.dictionaryType = vocabulary == "1" ? DictionaryType::extended : DictionaryType::majorMinor;
    Output output = Output::chords;
    if (beatsAsked)
        output = Output::beats;
    else if (marksAsked)
        output = Output::marks;
    else if (tempoAsked)
        output = Output::tempo;
    options.beatsOnly = output != Output::chords;
    if (noGridAsked)
        options.grid = BeatGrid::none;

    try
    {
        if (beats.given())
        {
            options.grid = BeatGrid::file;
            options.beatTimes = readBeatTimes(beatFile);
        }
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
    if (analysis.shorterThanHeader)
        std::fprintf(stderr, "pelmo-analyse: %s: shorter than its header claims: it holds %.2f s of audio\n",
                     audioFile.c_str(), analysis.secondsRead);
    if (analysis.noBeatsFound)
        std::fprintf(stderr, "pelmo-analyse: %s: the beat tracker found no beats%s\n", audioFile.c_str(),
                     options.beatsOnly ? "" : "; chords without a beat grid");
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

    // No beats, no tempo: nothing to say.
    const bool tempoKnown = !analysis.beats.empty();
    switch (output)
    {
    case Output::chords:
        for (const ChordSegment& s : analysis.chords)
            std::printf("%.6f\t%.6f\t%s\t%.6f\n", s.start, s.end, s.label.c_str(), static_cast<double>(s.confidence));
        break;
    case Output::beats:
        printBeats(analysis);
        if (tempoKnown)
            std::fprintf(stderr, "pelmo-analyse: %s: tempo %.2f BPM, %d beats per bar\n", audioFile.c_str(),
                         static_cast<double>(analysis.tempo), beatsPerBarOf(analysis.marksPerBar));
        break;
    case Output::marks:
        for (const float t : analysis.beats)
            std::printf("%.9g\n", static_cast<double>(t));
        break;
    case Output::tempo:
        if (tempoKnown)
            std::printf("%.2f\t%d\n", static_cast<double>(analysis.tempo), beatsPerBarOf(analysis.marksPerBar));
        break;
    }
    return std::fflush(stdout) == 0 ? 0 : fail("cannot write the output");
}
