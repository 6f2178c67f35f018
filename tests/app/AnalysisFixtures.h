#pragma once

#include "app/analysis/AnalysisRecords.h"
#include "tools/analyse/ChordAnalysis.h"

#include <juce_core/juce_core.h>

#include <string_view>
#include <vector>

// Audio files for the analysis tests, and the chords that tools/analyse, the
// reference driver of the engines, finds in them.

struct TestAudio
{
    std::vector<std::vector<float>> channels; // one array per channel
    int sampleRate = 44100;

    juce::int64 numFrames() const { return channels.empty() ? 0 : (juce::int64) channels[0].size(); }
};

// The named rhythm fixture, as its generator renders it.
TestAudio rhythmFixture (std::string_view name);

// Major triads of three sines on C, A, F and G in turn, changing every two
// seconds and struck every half second, in mono; for rates the rhythm
// fixtures do not offer. From four seconds on the beat tracker finds the
// strikes' beats, so that a load says nothing of a missing beat grid.
TestAudio triads (int sampleRate, double seconds);

// The first numFrames frames.
TestAudio cropped (const TestAudio& audio, juce::int64 numFrames);

// As 32-bit float WAV, which every reader gives back bit for bit.
void writeFloatWav (const juce::File& file, const TestAudio& audio);

// The reference driver over the file, read through libsndfile.
Analysis referenceAnalysis (const juce::File& file, DictionaryType dictionaryType, BeatGrid grid);

// The markers hold the reference's chords, bit for bit: labels, start times
// and confidences. The analyser leaves out a last entry that starts at or
// past the end of the audio (fileEndInS), so the markers may hold one more.
void expectSameChords (const std::vector<ChordMarker>& markers, const Analysis& reference, double fileEndInS);
