// The trackers' input path allocates nothing per block once the first
// window's audio is held: the onset tracking, the bar analysis of each
// window, the equaliser, the audio ring and the mark lists reuse what they
// made.

#include "beats/base/StatusCodes.h"
#include "beats/trackers/CpolSENA_If.h"
#include "support/rhythm/Render.h"
#include "tests/beats/trackers/TrackerRun.h"
#include "tests/support/CountedAllocations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace inputAllocationTest
{
namespace
{
constexpr float kWindowInS = 30.0f;
constexpr int kBlockFrames = 1024;

// Feeds audio in blocks and answers how many allocations the blocks from
// countFrom on made.
int allocationsFrom(CpolSENA_If& tracker, const rhythm::Audio& audio, int countFrom)
{
    const int length = static_cast<int>(audio[0].size());
    std::vector<float*> pointers(audio.size());
    const auto feedBlock = [&](int done) {
        const int n = std::min(kBlockFrames, length - done);
        for (std::size_t ch = 0; ch < audio.size(); ++ch)
            pointers[ch] = const_cast<float*>(audio[ch].data()) + done;
        EXPECT_EQ(tracker.process(pointers.data(), n), kBeatSuccess);
        return done + n;
    };
    int done = 0;
    while (done < countFrom)
        done = feedBlock(done);
    CountedAllocations allocations;
    while (done < length)
        done = feedBlock(done);
    return allocations.count();
}

// Both trackers over two minutes of a band, counted after the ring's
// capacity (one and a half windows) has been reached, so that several
// windows are analysed while counting.
TEST(InputAllocation, NoBlockAllocatesOnceTheRingIsFull)
{
    for (const int rate : {44100, 22050})
    {
        const rhythm::Fixture song = rhythm::makeFixture(
            {.sampleRate = rate, .channels = 2, .seconds = 120, .pattern = rhythm::Pattern::drumsPadsBass, .seed = 7});
        for (const int version : {0, 1})
        {
            SCOPED_TRACE(::testing::Message() << rate << " Hz, version " << version);
            CpolSENA_If* raw = nullptr;
            ASSERT_EQ(CpolSENA_If::createInstance(raw, rate, 2, version, kWindowInS), kBeatSuccess);
            const TrackerPtr tracker(raw);
            const int ringFull = static_cast<int>(1.5f * kWindowInS * static_cast<float>(rate)) + kBlockFrames;
            EXPECT_EQ(allocationsFrom(*tracker, song.audio, ringFull), 0);
        }
    }
}
} // namespace
} // namespace inputAllocationTest
