#pragma once

// The analysis's stages, in the order the driver runs them.
enum class AnalysisStage
{
    chordsSetup,   // making the chord engine
    trackerSetup,  // making the beat tracker
    reading,       // reading a block and counting its odd samples
    chordsInput,   // the chord engine's process call
    trackerInput,  // the tracker's process call
    chordsFinish,  // the chord engine's finishProcessing
    trackerFinish, // the tracker's finishProcessing
    beatTracking,  // the tracker's trackBeats and its result
    decoding,      // the chord engine's computeChords and result
};

// Told by the driver at the end of each stage, so that a benchmark can
// charge the stage with the time since the previous call; the driver's own
// work between two stages goes to the later one.
class StageClock
{
public:
    virtual ~StageClock() = default;
    virtual void stageDone(AnalysisStage stage) = 0;
};
