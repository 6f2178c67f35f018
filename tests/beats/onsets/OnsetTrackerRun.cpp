/*
 * Drives a COnsetTracking through its life for the tests: make creates it, feed hands over the
 * signal block by block, and onsetsOf copies the result. run chains these and flushes between
 * feeding and reading.
 */
#include "tests/beats/onsets/OnsetTrackerRun.h"

#include "beats/base/StatusCodes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>

namespace onsetTrackerRun
{
Tracker make(int sampleRate, int channels, int mode)
{
    COnsetTracking* raw = nullptr;
    EXPECT_EQ(COnsetTracking::createInstance(raw, sampleRate, channels, mode, 1, nullptr, 0), kBeatSuccess);
    return Tracker(raw);
}

// Needs at least one channel, a positive blockSize and channels no shorter than the first, whose
// length sets the frame count. 2500 frames in blocks of 1024 go in as 1024, 1024 and 452.
void feed(COnsetTracking& tracker, const Channels& signal, int blockSize)
{
    const int frames = static_cast<int>(signal[0].size());
    std::vector<float*> pointers(signal.size());
    for (int start = 0; start < frames; start += blockSize)
    {
        for (std::size_t c = 0; c < signal.size(); ++c)
            pointers[c] = const_cast<float*>(signal[c].data()) + start;
        ASSERT_EQ(tracker.process(pointers.data(), std::min(blockSize, frames - start)), kBeatSuccess);
    }
}

std::vector<BeatMark> onsetsOf(COnsetTracking& tracker)
{
    // Copied because run destroys its tracker on return.
    const BeatMark* marks = tracker.getOnsetMarks();
    return std::vector<BeatMark>(marks, marks + tracker.getNumOfOnsets());
}

std::vector<BeatMark> run(int sampleRate, const Channels& signal, int mode, int blockSize)
{
    Tracker tracker = make(sampleRate, static_cast<int>(signal.size()), mode);
    if (!tracker)
        return {};
    feed(*tracker, signal, blockSize);
    EXPECT_EQ(tracker->flush(), kBeatSuccess);
    return onsetsOf(*tracker);
}

bool sameOnsets(const std::vector<BeatMark>& a, const std::vector<BeatMark>& b)
{
    // Lists of different length compare unequal; tempo and weight are ignored.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const BeatMark& x, const BeatMark& y) {
        return x.position == y.position &&
               std::bit_cast<std::uint32_t>(x.value) == std::bit_cast<std::uint32_t>(y.value);
    });
}
} // namespace onsetTrackerRun
