// The engine's input path allocates nothing per block: what a file needs is
// made at set-up or with its first block, at the size its stated length
// asks for, and every later block reuses it.

#include "chords/base/PelmoStatus.h"
#include "chords/engine/PelmoIf.h"
#include "tests/chords/EngineSupport.h"
#include "tests/support/CountedAllocations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace inputAllocationTest
{
namespace
{
using enginetest::Channels;

// Feeds audio in blocks of blockFrames and answers how many allocations the
// blocks after the first made.
int allocationsAfterFirstBlock(PelmoIf& engine, const Channels& audio, int blockFrames)
{
    const int length = static_cast<int>(audio[0].size());
    std::vector<float*> pointers(audio.size());
    const auto feedBlock = [&](int done) {
        const int n = std::min(blockFrames, length - done);
        for (std::size_t ch = 0; ch < audio.size(); ++ch)
            pointers[ch] = const_cast<float*>(audio[ch].data()) + done;
        EXPECT_EQ(engine.process(pointers.data(), n), kPelmoSuccess);
        return done + n;
    };
    int done = feedBlock(0);
    CountedAllocations allocations;
    while (done < length)
        done = feedBlock(done);
    return allocations.count();
}

TEST(InputAllocation, NoBlockAfterTheFirstAllocates)
{
    struct Case
    {
        float rate;
        int blockFrames;
    };
    for (const Case c : {Case{44100.0f, 1024}, Case{48000.0f, 16384}, Case{11025.0f, 1000}, Case{96000.0f, 4096}})
    {
        SCOPED_TRACE(::testing::Message() << c.rate << " Hz, blocks of " << c.blockFrames);
        const Channels audio = enginetest::chordAudio(40.0, c.rate);
        enginetest::EnginePtr engine = enginetest::createEngine(audio, c.rate);
        ASSERT_NE(engine, nullptr);
        EXPECT_EQ(allocationsAfterFirstBlock(*engine, audio, c.blockFrames), 0);
    }
}
} // namespace
} // namespace inputAllocationTest
