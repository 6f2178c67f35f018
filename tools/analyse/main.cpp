// pelmo-analyse: runs the chord engine and the beat tracker over an audio
// file as the application does and prints the chord sequence, one segment
// per line: start, end (seconds), chord label and confidence, separated by
// tabs. For evaluation and scripting.

#include "tools/analyse/AnalyserRun.h"
#include "tools/cli/CommandLine.h"

#include <cstddef>
#include <iterator>
#include <optional>
#include <string>

namespace
{
// Reads the command line into run: none when the program goes on, otherwise
// the status to exit with.
std::optional<int> parseCommandLine(int argc, char** argv, AnalyserRun& run)
{
    commandline::CommandLine commandLine(
        "Runs the chord engine and the beat tracker over an audio file as the program does and prints "
        "the chords, one a line: start and end in seconds, label and confidence, separated by tabs.",
        "pelmo-analyse");
    std::string vocabulary = "1";
    commandLine.add("--vocabulary", vocabulary, "1 extended chords (default), 0 major and minor only")
        .oneOf({"0", "1"})
        .lastWins();
    AnalysisOptions& options = run.options;
    commandLine.addFlag("--merge", options.merge, "join neighbouring chords that share their triad");
    std::string beatFile;
    // The handle is kept because only given(), asked after the parse, tells whether the option was
    // used.
    const commandline::Argument beats =
        commandLine
            .add("--beats", beatFile,
                 "change chords only on these beats (one time in seconds per line) instead of those of the "
                 "built-in beat tracker; times outside the audio are dropped")
            .typeName("FILE");
    // This flag and the three output flags below go into locals: the grid and the output are
    // enumerations, which can be settled only once the parse has filled these.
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
    // Starting j at i + 1 names each pair once and never sets an argument against itself: five
    // arguments make ten pairs. A grid option and an output option exclude each other too, such as
    // --no-grid with --print-tempo.
    for (std::size_t i = 0; i < std::size(exclusive); ++i)
        for (std::size_t j = i + 1; j < std::size(exclusive); ++j)
            exclusive[i].excludes(exclusive[j]);
    commandLine.add("AUDIO", run.audioFile, "the audio file (what libsndfile reads: WAV, AIFF, FLAC, Ogg, MP3, ...)")
        .required();
    // The variables bound above hold the user's choices only after this call, so everything
    // derived from them has to stay below it.
    if (const auto status = commandLine.parse(argc, argv))
        return status;

    // oneOf admits just "0" and "1", so the other branch stands for "0".
    options.dictionaryType = vocabulary == "1" ? DictionaryType::extended : DictionaryType::majorMinor;
    // The exclusions above leave at most one of the three set, so the order of the tests decides
    // nothing. With none set, run.output keeps the value it came with.
    if (beatsAsked)
        run.output = AnalyserOutput::beats;
    else if (marksAsked)
        run.output = AnalyserOutput::marks;
    else if (tempoAsked)
        run.output = AnalyserOutput::tempo;
    // Has to follow the choice of output. Beats, marks and tempo are the tracker's, so the chord
    // engine is left out for them.
    options.beatsOnly = run.output != AnalyserOutput::chords;
    if (noGridAsked)
        options.grid = BeatGrid::none;
    // Only the path is passed on. Neither options.grid nor options.beatTimes is filled here, and
    // analyse takes beat times only with BeatGrid::file, so both must be set before it is called.
    if (beats.given())
        run.beatFile = beatFile;
    return std::nullopt;
}
} // namespace

int main(int argc, char** argv)
{
    AnalyserRun run;
    // Tests whether there is a status, not its value: a status of 0 ends the program here too.
    if (const auto status = parseCommandLine(argc, argv, run))
        return *status;
    return runAnalyser(run);
}
