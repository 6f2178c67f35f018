#pragma once

#include "app/AnalysisRecords.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>

// The frames the analysis reads and hands the engines at a time.
constexpr int analysisBlockSize = 1024;

// Streams a file of length frames (above 0) from source through buffer
// (analysisBlockSize frames, one channel per channel of the file) into
// processBlock (int numFrames), then runs the finishing steps in order.
//
// Every pass reads a whole buffer, which the source fills with zeros past
// the end of the file, and hands on only the frames still due: blocks of
// analysisBlockSize and a shorter last one, of 0 frames when the length is a
// multiple of the block. After each block, progress becomes one minus the
// remaining fraction, in single precision; the last value is above 1, which
// the progress bar shows as work of unknown length while the engines finish.
//
// A cancel is seen before each block and, after the callback has run again,
// before each finishing step; it takes effect after the block or step in
// progress. Answers true when every block and every step ran.
template <typename ProcessBlock, typename... FinishingSteps>
bool runAnalysisLoop (juce::AudioSource& source, juce::AudioBuffer<float>& buffer, juce::int64 length,
                      AnalysisProgress& progress, ProcessBlock&& processBlock, FinishingSteps&&... finishingSteps)
{
    jassert (length > 0 && buffer.getNumSamples() == analysisBlockSize);

    const juce::AudioSourceChannelInfo wholeBuffer (buffer);
    auto remaining = length;

    do
    {
        if (progress.cancel.load())
            return false;

        source.getNextAudioBlock (wholeBuffer);
        processBlock ((int) std::min<juce::int64> (remaining, analysisBlockSize));
        remaining -= analysisBlockSize;

        progress.progress.exchange (1.0f - (float) remaining / (float) length);
        if (progress.callback)
            progress.callback();
    }
    while (remaining >= 0);

    [[maybe_unused]] const auto stillWanted = [&progress]
    {
        if (progress.callback)
            progress.callback();
        return ! progress.cancel.load();
    };

    // && runs the steps in order and stops at the first cancel.
    return ((stillWanted() && (finishingSteps(), true)) && ...);
}
