#pragma once

#include "tools/analyse/ChordAnalysis.h"

#include <optional>
#include <string>

// What pelmo-analyse prints instead of the chords.
enum class AnalyserOutput
{
    chords,
    beats, // the beats with their place in the bar; tempo and metre on stderr
    marks, // the tracker's marks, every half beat
    tempo, // the tempo and the beats per bar
};

// One run of pelmo-analyse as its command line asks for it.
struct AnalyserRun
{
    std::string audioFile;
    // --beats: the file whose beats are the grid, in place of options'.
    std::optional<std::string> beatFile;
    AnalysisOptions options;
    AnalyserOutput output = AnalyserOutput::chords;
};

// Reads the beat file when given and analyses the audio file, then tells on
// standard error what the user should know of the file and its analysis and
// prints the output asked for on standard output. Answers the exit status:
// 0, or 1 after a message on standard error when a file cannot be read or
// analysed or the output cannot be written.
int runAnalyser(const AnalyserRun& run);
