#pragma once

#include "analysis/AnalysisProgress.h"

#include <juce_core/juce_core.h>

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
    // The file holds fewer frames than its header claims: the length is that
    // of the frames it holds.
    bool bShorterThanItsHeader = false;
};
