#pragma once

#include "analysis/AnalysisDriver.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class SoundFile;

struct AnalysisOptions
{
    // The engine's vocabulary: extended or majorMinor.
    DictionaryType dictionaryType = DictionaryType::extended;
    // Join neighbouring segments that share their triad.
    bool merge = false;
    BeatGrid grid = BeatGrid::tracker;
    // Beat times in seconds for BeatGrid::file; none gives no grid.
    std::vector<float> beatTimes;
    // Run the beat tracker alone, for its beats; no chords.
    bool beatsOnly = false;
};

// One chord of the sequence, from start to end in seconds.
struct ChordSegment
{
    double start;
    double end;
    std::string label;
    float confidence;
};

// What AnalysisDriver hands back (analysis/AnalysisDriver.h: its
// AnalysisResult and counts, where each field is described), with the
// chords as segments and why the tracker is missing.
struct Analysis
{
    // Segments in time order, the first starting at 0, each ending where the
    // next starts and the last at the end of the audio. Empty for beatsOnly.
    std::vector<ChordSegment> chords;
    // AnalysisResult::marks.
    std::vector<float> beats;
    float tempo = 0.0f;
    int marksPerBar = 0;
    int firstDownbeat = 0;
    // AnalysisDriver::describeTrackerFailure: the chords then have no beat
    // grid.
    std::string trackerFailure;
    std::size_t droppedBeats = 0;
    bool beatFileUnused = false;
    bool noBeatsFound = false;
    // The file held fewer frames than its header claims
    // (SoundFile::isShorterThanItsHeader); what it holds was analysed.
    bool shorterThanHeader = false;
    // The length of the audio read, in seconds and in frames at the file's
    // rate.
    double secondsRead = 0.0;
    std::int64_t framesRead = 0;
    double sampleRate = 0.0;
    std::int64_t nonFiniteSamples = 0;
    std::int64_t outOfRangeSamples = 0;
};

// Runs the chord engine and, for BeatGrid::tracker, the beat tracker over
// the whole file through AnalysisDriver, as the application does. For
// BeatGrid::file, the beats from 0 to the end of the audio are the grid.
// Raises std::runtime_error, before creating any engine, for a sample rate
// or channel count outside those of dsp/signal/AudioInputLimits.h or a file of no
// frames, and as AnalysisDriver raises, for a chord engine that cannot be
// made among others, naming the operation that failed and its status.
Analysis analyse(SoundFile& audio, const AnalysisOptions& options);
