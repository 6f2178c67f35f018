#pragma once

#include "analysis/AnalysisProgress.h"
#include "analysis/BlockSource.h"
#include "analysis/StageClock.h"
#include "beats/Beats.h"
#include "chords/Chords.h"
#include "dsp/memory/DestroyingPtr.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Where the chords may change.
enum class BeatGrid
{
    tracker, // on the beats the built-in tracker finds
    file,    // on the times of AnalysisSettings::beatTimes
    none,    // anywhere: no beat grid
};

// What the driver makes for a file.
struct AnalysisSettings
{
    // Make the chord engine; without it the tracker runs alone, for its
    // beats.
    bool chords = true;
    // The tracker is made for BeatGrid::tracker only.
    BeatGrid grid = BeatGrid::tracker;
    // Beat times in seconds for BeatGrid::file.
    std::vector<float> beatTimes;
};

// What a collection hands back.
struct AnalysisResult
{
    // The chord engine's sequence as its result holds it, in time order: its
    // last entry may start at or past the end of the audio. Empty without a
    // chord engine.
    std::vector<ChordEntry> chords;
    // The tracker's row 0, a mark every half beat, as the chord engine
    // receives it: times in seconds. Empty without a tracker or beats.
    std::vector<float> marks;
    // The tracker's tempo in beats per minute, its bar in marks, and the
    // index in marks of the first downbeat, less whole bars: 0 without a
    // tracker or beats.
    float tempo = 0.0f;
    int marksPerBar = 0;
    int firstDownbeat = 0;
    // How many of AnalysisSettings::beatTimes lay outside the audio (before
    // 0 or past its end) and were dropped.
    std::size_t droppedBeats = 0;
    // Set when AnalysisSettings::beatTimes held beats but none after 0
    // within the audio: the chords then have no beat grid.
    bool beatFileUnused = false;
    // Set when the tracker ran and found no beats (short or sparse audio):
    // the chords then have no beat grid.
    bool noBeatsFound = false;
};

// Runs the chord engine and the beat tracker over one file in the one order
// the program, the analyser and the benchmarks share: both are fed the same
// blocks of kAnalysisBlockFrames frames, the engine first; then the engine
// finishes, the tracker finishes and tracks its beats, and the chords are
// decoded on the grid. The engines stay after a run, so that the chords can
// be collected again in another vocabulary without reading the audio.
//
// Failures of the chord engine raise std::runtime_error naming the
// operation and its status, a result that cannot be made std::bad_alloc;
// the tracker's statuses are not examined.
class AnalysisDriver
{
public:
    AnalysisDriver();
    ~AnalysisDriver();

    AnalysisDriver(const AnalysisDriver&) = delete;
    AnalysisDriver& operator=(const AnalysisDriver&) = delete;

    // Releases the engines held and makes those settings ask for, for a
    // file of source's format: the chord engine (of a length up to INT_MAX:
    // it only checks it), then the bar-aware tracker with bar analyses over
    // 30-second windows, preferring four beats to the bar. An engine the
    // library refuses is left out, its status kept. The counts start again.
    void prepare(const BlockSource& source, AnalysisSettings settings);

    // Releases the engines; the counts and statuses are those of no file.
    void release() noexcept;

    bool hasChordEngine() const noexcept { return m_engine != nullptr; }
    bool hasTracker() const noexcept { return m_tracker != nullptr; }
    // The statuses the engines were last made with: kPelmoSuccess and
    // kBeatSuccess when made or not asked for.
    int getChordEngineStatus() const noexcept { return m_engineStatus; }
    int getTrackerStatus() const noexcept { return m_trackerStatus; }
    // Why the tracker asked for could not be made, for the user ("the beat
    // grid needs at least 11025 Hz"); empty when it was made or not asked
    // for.
    std::string describeTrackerFailure() const;

    // Feeds source (prepared for, of a length above 0) to the engines block
    // by block, counting its odd samples, and finishes them, through
    // runAnalysisLoop with progress; the finishing steps are the engine's
    // finish, the tracker's finish and its beat tracking, and the callback
    // runs once more after the last: the caller's collection is the last
    // step. Answers true when every block and step ran and no cancel was
    // seen, and the chords may be collected.
    bool run(BlockSource& source, AnalysisProgress& progress);

    // The chords (with the chord engine) on the grid and the beats, after a
    // run that answered true, in the built-in vocabulary dictionaryType
    // (majorMinor or extended: the engine refuses user, which raises as its
    // other failures do); merge joins neighbouring chords that share their
    // triad. Each call decodes again. A tracker result without beats
    // reaches the engine as it is: the engine takes it for no grid.
    AnalysisResult collect(DictionaryType dictionaryType, bool merge);

    // Of the last run, as far as it read: the frames the source gave, the
    // samples that were NaN or infinite (the chord engine takes the frames
    // that hold them for silence), and the finite ones beyond
    // kMaxSampleMagnitude (dsp/signal/AudioInputLimits.h), where the analysis
    // overflows.
    std::int64_t getNumOfFramesRead() const noexcept { return m_framesRead; }
    std::int64_t getNumOfNonFiniteSamples() const noexcept { return m_nonFiniteSamples; }
    std::int64_t getNumOfOutOfRangeSamples() const noexcept { return m_outOfRangeSamples; }

    // The chord engine, for a benchmark's look at its features; null when
    // none is held.
    const PelmoIf* getChordEngine() const noexcept { return m_engine.get(); }

    // Told the end of every stage from now on; null tells nobody.
    void setStageClock(StageClock* clock) noexcept { m_clock = clock; }

private:
    using EnginePtr = DestroyingPtr<PelmoIf, PelmoIf::destroyInstance>;
    using TrackerPtr = DestroyingPtr<CpolSENA_If, CpolSENA_If::destroyInstance>;

    void feed(int numFrames);
    void stageDone(AnalysisStage stage) const
    {
        if (m_clock != nullptr)
            m_clock->stageDone(stage);
    }

    EnginePtr m_engine;
    TrackerPtr m_tracker;
    int m_engineStatus = kPelmoSuccess;
    int m_trackerStatus = kBeatSuccess;
    int m_trackerRate = 0;
    int m_numOfChannels = 0;
    double m_sampleRate = 0.0;
    BeatGrid m_grid = BeatGrid::none;
    std::vector<float> m_beatTimes;
    std::vector<float*> m_channels;
    std::int64_t m_framesRead = 0;
    std::int64_t m_nonFiniteSamples = 0;
    std::int64_t m_outOfRangeSamples = 0;
    StageClock* m_clock = nullptr;
};
