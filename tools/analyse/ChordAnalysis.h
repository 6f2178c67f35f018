#pragma once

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
    // Beat times in seconds; chords then change only on them. None: no grid.
    std::vector<float> beats;
};

// One chord of the sequence, from start to end in seconds.
struct ChordSegment
{
    double start;
    double end;
    std::string label;
    float confidence;
};

// Runs the chord engine over the whole file and answers its chord sequence:
// segments in time order, the first starting at 0, each ending where the
// next starts and the last at the end of the audio. Raises
// std::runtime_error naming the engine operation that failed and its status.
std::vector<ChordSegment> analyseChords(SoundFile& audio, const AnalysisOptions& options);
