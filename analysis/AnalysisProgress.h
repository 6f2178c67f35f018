#pragma once

#include <atomic>
#include <functional>

// How an analysis on a worker thread and whoever waits for it talk. The
// analysis writes progress after every block and calls callback, which is
// where a progress window passes its exit request into cancel; the analysis
// stops before its next block, or its next finishing step, once cancel is
// set. A default record never cancels.
struct AnalysisProgress
{
    std::atomic<float> progress{0.0f};
    std::atomic<bool> cancel{false};
    std::function<void()> callback;
};
