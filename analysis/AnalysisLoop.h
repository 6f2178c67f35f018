#pragma once

#include "analysis/AnalysisProgress.h"
#include "analysis/BlockSource.h"

#include <cstdint>

// The frames the analysis reads and hands the engines at a time.
inline constexpr int kAnalysisBlockFrames = 1024;

// Streams source (of a length above 0) through channels (one array of
// kAnalysisBlockFrames floats per channel of the source) into processBlock
// (int numFrames), then runs the finishing steps in order.
//
// Every pass asks the source for a whole block and hands on the frames it
// filled: blocks of kAnalysisBlockFrames until a shorter one, of 0 frames
// when the file ends on a whole block. After each block, progress becomes
// one minus the fraction of the source's length still due, in single
// precision; the last value is above 1, which a progress bar shows as work
// of unknown length while the engines finish.
//
// A cancel is seen before each block and, after the callback has run again,
// before each finishing step; it takes effect after the block or step in
// progress. Answers true when every block and every step ran.
template <typename ProcessBlock, typename... FinishingSteps>
bool runAnalysisLoop(BlockSource& source, float* const* channels, AnalysisProgress& progress,
                     ProcessBlock&& processBlock, FinishingSteps&&... finishingSteps)
{
    const std::int64_t length = source.getNumOfFrames();
    std::int64_t remaining = length;
    int numFrames = 0;

    do
    {
        if (progress.cancel.load())
            return false;

        numFrames = source.readBlock(channels, kAnalysisBlockFrames);
        processBlock(numFrames);
        remaining -= kAnalysisBlockFrames;

        progress.progress.exchange(1.0f - static_cast<float>(remaining) / static_cast<float>(length));
        if (progress.callback)
            progress.callback();
    } while (numFrames == kAnalysisBlockFrames);

    [[maybe_unused]] const auto stillWanted = [&progress] {
        if (progress.callback)
            progress.callback();
        return !progress.cancel.load();
    };

    // && runs the steps in order and stops at the first cancel.
    return ((stillWanted() && (finishingSteps(), true)) && ...);
}
