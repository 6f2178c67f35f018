#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>

// One recognised chord segment, in the order of the chord result: where it
// starts, the chord's name ("N" for no chord, else root, colon and type, such
// as "A:min"), and the engine's confidence, carried along but never shown.
struct ChordMarker
{
    float fTimeInS = 0.0f;
    juce::String label;
    float fConfidence = 0.0f;
};

// The file whose analysis last started, as its reader reports it.
struct AudioFileInfo
{
    juce::int64 iLengthInSamples = 0;
    double fSampleRate = 0.0;
    juce::int32 iNumOfChannels = 0;
};

// How an analysis on a worker thread and its progress window talk. The
// analysis writes progress after every block and calls callback, which is
// where the window passes its exit request into cancel; the analysis stops
// before its next block, or its next finishing step, once cancel is set.
struct AnalysisProgress
{
    std::atomic<float> progress { 0.0f };
    std::atomic<bool> cancel { false };
    std::function<void()> callback;
};
