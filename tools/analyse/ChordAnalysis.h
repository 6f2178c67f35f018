#pragma once

#include "analysis/AnalysisDriver.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class SoundFile;

struct AnalysisOptions
{
    // The engine's dictionary type: 1 the extended vocabulary, 0 major and
    // minor triads.
    int vocabulary = 1;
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

struct Analysis
{
    // Segments in time order, the first starting at 0, each ending where the
    // next starts and the last at the end of the audio. Empty for beatsOnly.
    std::vector<ChordSegment> chords;
    // The tracker's row 0 (a mark every half beat) as the chord engine
    // receives it: times in seconds. Empty when the tracker did not run or
    // found no beats.
    std::vector<float> beats;
    // The tracker's tempo in beats per minute, its bar in marks, and the
    // index in beats (the marks) of the first downbeat, less whole bars: 0 when the
    // tracker did not run or found none.
    float tempo = 0.0f;
    int marksPerBar = 0;
    int firstDownbeat = 0;
    // Why the tracker asked for could not be created, or empty; the chords
    // then have no beat grid.
    std::string trackerFailure;
    // How many of AnalysisOptions::beatTimes lay outside the audio (before 0
    // or past its end) and were dropped.
    std::size_t droppedBeats = 0;
    // Set when AnalysisOptions::beatTimes held beats but none after 0 within
    // the audio: the chords then have no beat grid.
    bool beatFileUnused = false;
    // How many samples of the file were NaN or infinite. The chord engine
    // takes every frame that holds one for silence.
    std::int64_t nonFiniteSamples = 0;
    // How many finite samples lay beyond kMaxSampleMagnitude
    // (dsp/AudioInputLimits.h), where the analysis overflows.
    std::int64_t outOfRangeSamples = 0;
};

// Runs the chord engine and, for BeatGrid::tracker, the beat tracker over
// the whole file through AnalysisDriver, as the application does. For
// BeatGrid::file, the beats from 0 to the end of the audio are the grid.
// Raises std::runtime_error, before creating any engine, for a sample rate
// or channel count outside those of dsp/AudioInputLimits.h or a file of no
// frames, and as AnalysisDriver raises, for a chord engine that cannot be
// made among others, naming the operation that failed and its status.
Analysis analyse(SoundFile& audio, const AnalysisOptions& options);
