#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class SoundFile;

// Where the chords may change.
enum class BeatGrid
{
    tracker, // on the beats the built-in tracker finds, as the application does
    file,    // on the times of AnalysisOptions::beatTimes
    none,    // anywhere: no beat grid
};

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

// The frames of every block the engines are fed but the last.
constexpr int kAnalysisBlockFrames = 1024;

// Fills channels (one array of kAnalysisBlockFrames floats per channel) with
// the file's next block as far as the file goes: a short block only at its
// end; answers its frames. rest holds one pointer per channel, for the part
// still to fill.
int readBlock(SoundFile& audio, const std::vector<float*>& channels, std::vector<float*>& rest);

// Runs the chord engine and, for BeatGrid::tracker, the beat tracker over
// the whole file in the application's order: both are fed the same blocks of
// 1024 frames (a last block of 0 frames when the length is a multiple of
// 1024), the engine first. For BeatGrid::file, the beats from 0 to the end of
// the audio are the grid. The tracker's statuses are not examined, as in the
// application. Raises std::runtime_error, before creating any engine, for a
// sample rate or channel count outside those of dsp/AudioInputLimits.h, and
// one naming the chord engine operation that failed and its status.
Analysis analyse(SoundFile& audio, const AnalysisOptions& options);
