/*
 * Carries one run from its options to its exit status. An optional beat file is read first,
 * because its times are part of the options that the analysis takes; the audio is then opened and
 * analysed, and the notes and the results are printed last. A failure in reading or analysing ends
 * the run before any result is printed. Notes go to standard error, so standard output holds
 * nothing but result rows, and they leave the exit status alone.
 */
#include "tools/analyse/AnalyserRun.h"

#include "analysis/HeldAudio.h"
#include "dsp/signal/AudioInputLimits.h"
#include "tools/analyse/BarBeats.h"
#include "tools/analyse/BeatFile.h"
#include "tools/audio/SoundFile.h"

#include <cstdio>
#include <exception>

namespace
{
// Returns the failing exit status so that a caller can report and leave in one statement. The text
// goes through %s, so a percent sign in a file name is printed as it stands.
int fail(const std::string& what)
{
    std::fprintf(stderr, "pelmo-analyse: %s\n", what.c_str());
    return 1;
}

// Why the results may be short of what the file promised: a missing beat
// grid, a file shorter than its header, samples the analysis cannot take.
void printNotes(const AnalyserRun& run, const Analysis& analysis)
{
    const char* audioFile = run.audioFile.c_str();
    const bool beatsOnly = run.options.beatsOnly;
    // The conditions are tested independently, so one run can print several notes.
    if (!analysis.trackerFailure.empty())
        std::fprintf(stderr, "pelmo-analyse: %s: %s; %s\n", audioFile, analysis.trackerFailure.c_str(),
                     beatsOnly ? "no beats" : "chords without a beat grid");
    if (analysis.shorterThanHeader)
        std::fprintf(stderr, "pelmo-analyse: %s: shorter than its header claims: it holds %s of audio\n", audioFile,
                     describeHeldAudio(analysis.framesRead, analysis.sampleRate).c_str());
    if (analysis.noBeatsFound)
        std::fprintf(stderr, "pelmo-analyse: %s: the beat tracker found no beats%s\n", audioFile,
                     beatsOnly ? "" : "; chords without a beat grid");
    if (analysis.beatFileUnused)
        std::fprintf(stderr,
                     "pelmo-analyse: %s: no beat of %s lies after 0 and within the audio (%zu outside it); chords "
                     "without a beat grid\n",
                     audioFile, run.beatFile.value_or("").c_str(), analysis.droppedBeats);
    if (analysis.nonFiniteSamples > 0)
        std::fprintf(stderr, "pelmo-analyse: %s: %lld samples that are NaN or infinite%s\n", audioFile,
                     static_cast<long long>(analysis.nonFiniteSamples),
                     beatsOnly ? "" : "; the chord engine takes the frames that hold them for silence");
    if (analysis.outOfRangeSamples > 0)
        std::fprintf(stderr,
                     "pelmo-analyse: %s: %lld samples beyond %.10g in magnitude, outside the range the analysis "
                     "handles; the %s may be missing or wrong\n",
                     audioFile, static_cast<long long>(analysis.outOfRangeSamples),
                     static_cast<double>(kMaxSampleMagnitude), beatsOnly ? "beats" : "chords and beats");
}

void printBeats(const Analysis& analysis)
{
    // Nine significant digits read back as the same float: each beat's time
    // is the mark's as --print-marks prints it.
    for (const BarBeat& beat : beatsOfMarks(analysis.beats, analysis.marksPerBar, analysis.firstDownbeat))
        std::printf("%.9g\t%d\n", static_cast<double>(beat.time), beat.beatInBar);
}

void printOutput(const AnalyserRun& run, const Analysis& analysis)
{
    // No beats, no tempo: nothing to say.
    const bool tempoKnown = !analysis.beats.empty();
    switch (run.output)
    {
    case AnalyserOutput::chords:
        for (const ChordSegment& s : analysis.chords)
            std::printf("%.6f\t%.6f\t%s\t%.6f\n", s.start, s.end, s.label.c_str(), static_cast<double>(s.confidence));
        break;
    // The tempo line goes to standard error to keep the rows uniform: a time, a tab and a place in
    // the bar.
    case AnalyserOutput::beats:
        printBeats(analysis);
        if (tempoKnown)
            std::fprintf(stderr, "pelmo-analyse: %s: tempo %.2f BPM, %d beats per bar\n", run.audioFile.c_str(),
                         static_cast<double>(analysis.tempo), beatsPerBarOf(analysis.marksPerBar));
        break;
    case AnalyserOutput::marks:
        for (const float t : analysis.beats)
            std::printf("%.9g\n", static_cast<double>(t));
        break;
    // Without beats this prints nothing, and the run still succeeds.
    case AnalyserOutput::tempo:
        if (tempoKnown)
            std::printf("%.2f\t%d\n", static_cast<double>(analysis.tempo), beatsPerBarOf(analysis.marksPerBar));
        break;
    }
}
} // namespace

int runAnalyser(const AnalyserRun& run)
{
    // The run is const, so the beat file's grid and times go into a copy.
    AnalysisOptions options = run.options;
    if (run.beatFile)
    {
        options.grid = BeatGrid::file;
        try
        {
            options.beatTimes = readBeatTimes(*run.beatFile);
        }
        catch (const std::exception& e)
        {
            return fail(e.what());
        }
    }

    // Declared outside the try block because printing needs it after the audio file has been
    // closed.
    Analysis analysis;
    try
    {
        SoundFile audio(run.audioFile);
        analysis = analyse(audio, options);
    }
    catch (const std::exception& e)
    {
        return fail(run.audioFile + ": " + e.what());
    }
    printNotes(run, analysis);
    printOutput(run, analysis);
    // Standard output may be buffered, so a full disk can show up only when the buffer is written.
    // Flushing here lets such a failure reach the exit status.
    return std::fflush(stdout) == 0 ? 0 : fail("cannot write the output");
}
