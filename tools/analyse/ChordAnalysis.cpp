/*
 * Takes an opened sound file through one whole analysis and gathers the outcome in an Analysis.
 * The audio is checked first, then the driver is prepared, run and collected, in that order. Chord
 * entries carry only a start, so a segment's end comes from the entry after it or, for the last,
 * from the end of the audio read.
 */
#include "tools/analyse/ChordAnalysis.h"

#include "dsp/signal/AudioInputLimits.h"
#include "tools/analyse/SoundFileSource.h"
#include "tools/audio/SoundFile.h"

#include <algorithm>
#include <stdexcept>

namespace
{
// A chord the engine places at or past the end of the audio (its last
// frames reach a little beyond it) has no time left and is dropped.
std::vector<ChordSegment> toSegments(const std::vector<ChordEntry>& chords, double fileEnd)
{
    std::vector<ChordSegment> segments;
    for (const ChordEntry& entry : chords)
    {
        const double start = entry.getTime();
        // The first entry is kept whatever its time. With fileEnd 10.0, entries at 0, 4 and 10.02
        // give 0 to 4 and 4 to 10; stopping at the first late entry relies on time order.
        if (!segments.empty() && start >= fileEnd)
            break;
        if (!segments.empty())
            segments.back().end = start;
        // A provisional end, which the next entry overwrites. The max keeps a lone entry past
        // fileEnd from ending before it starts.
        segments.push_back({start, std::max(start, fileEnd), entry.getChord().getName(), entry.getConfidence()});
    }
    return segments;
}
} // namespace

Analysis analyse(SoundFile& audio, const AnalysisOptions& options)
{
    // A damaged header can claim any rate or channel count; refused before
    // any engine sizes its buffers from them.
    const std::string unsupported = describeUnsupportedAudio(audio.getSampleRate(), audio.getNumOfChannels());
    if (!unsupported.empty())
        throw std::runtime_error(unsupported);
    if (audio.getNumOfFrames() <= 0)
        throw std::runtime_error("the file holds no audio");

    SoundFileSource source(audio);
    AnalysisDriver driver;
    // beatsOnly overrides options.grid with the tracker, since the beats come from it.
    driver.prepare(source, {!options.beatsOnly, options.beatsOnly ? BeatGrid::tracker : options.grid,
                            options.grid == BeatGrid::file ? options.beatTimes : std::vector<float>{}});
    if (driver.getChordEngineStatus() != kPelmoSuccess)
        throw std::runtime_error("createInstance failed with status " + std::to_string(driver.getChordEngineStatus()));

    Analysis analysis;
    // Unlike a chord engine that cannot be made, a missing tracker is recorded and the run goes
    // on.
    analysis.trackerFailure = driver.describeTrackerFailure();
    AnalysisProgress progress;
    driver.run(source, progress);
    AnalysisResult result = driver.collect(options.dictionaryType, options.merge);
    analysis.nonFiniteSamples = driver.getNumOfNonFiniteSamples();
    analysis.outOfRangeSamples = driver.getNumOfOutOfRangeSamples();
    analysis.beats = std::move(result.marks);
    analysis.tempo = result.tempo;
    analysis.marksPerBar = result.marksPerBar;
    analysis.firstDownbeat = result.firstDownbeat;
    analysis.droppedBeats = result.droppedBeats;
    analysis.beatFileUnused = result.beatFileUnused;
    analysis.noBeatsFound = result.noBeatsFound;
    analysis.shorterThanHeader = audio.isShorterThanItsHeader();
    analysis.framesRead = driver.getNumOfFramesRead();
    analysis.sampleRate = audio.getSampleRate();
    // Counted from the frames read, not from the header: 441,000 frames at 44,100 Hz give 10 s.
    analysis.secondsRead = static_cast<double>(analysis.framesRead) / analysis.sampleRate;
    analysis.chords = toSegments(result.chords, analysis.secondsRead);
    return analysis;
}
