#include "beats/trackers/BlockRing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

namespace blockRingTest
{
namespace
{
// Two channels whose sum at stream position n is exactly 3 n (below 2^24).
struct TwoChannels
{
    std::vector<float> first;
    std::vector<float> second;

    explicit TwoChannels(int frames)
    {
        for (int n = 0; n < frames; ++n)
        {
            first.push_back(static_cast<float>(n));
            second.push_back(static_cast<float>(2 * n));
        }
    }
};
} // namespace

// Written in pieces of uneven sizes, every read of the last capacity frames
// gives their channel sums, in place or gathered across blocks, for rings
// of one block size and of several blocks that wrap around many times.
TEST(BlockRing, ReadsGiveTheSumsOfTheLastCapacityFrames)
{
    struct Case
    {
        int capacity;
        int maxRead;
        int streamFrames;
    };
    for (const Case c :
         {Case{100, 100, 1000}, Case{7, 3, 200}, Case{150000, 1024, 700000}, Case{600000, 1024, 2000000}})
    {
        SCOPED_TRACE(::testing::Message() << "capacity " << c.capacity);
        const TwoChannels input(c.streamFrames);
        BlockRing ring(c.capacity, c.maxRead);
        const std::array pieces{1, c.capacity / 2, 13, c.capacity, 5000};
        int written = 0;
        for (std::size_t p = 0; written < c.streamFrames; ++p)
        {
            const int count = std::min({pieces[p % pieces.size()], c.capacity, c.streamFrames - written});
            const float* channels[] = {input.first.data() + written, input.second.data() + written};
            ring.writeSums(written, channels, 2, count);
            written += count;
            // Reads ending at the newest frame and starting at the oldest one
            // held, at every length up to maxRead that fits.
            const int oldest = std::max(0, written - c.capacity);
            for (int length = 1; length <= std::min(c.maxRead, written - oldest); length += 1 + length / 3)
                for (const int start : {oldest, written - length})
                {
                    const float* frames = ring.read(start, length);
                    for (int n = 0; n < length; ++n)
                        ASSERT_EQ(frames[n], static_cast<float>(3 * (start + n)))
                            << "frame " << start + n << " of a read of " << length << " after " << written;
                }
        }
    }
}

// A ring that gave back its blocks takes a new stream from position 0 as a
// new ring would, in place and across blocks.
TEST(BlockRing, AfterReleaseANewStreamIsKeptAgain)
{
    const int capacity = 600000;
    const TwoChannels input(capacity);
    BlockRing ring(capacity, 1024);
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        for (int written = 0; written < capacity; written += 1024)
        {
            const int count = std::min(1024, capacity - written);
            const float* channels[] = {input.first.data() + written, input.second.data() + written};
            ring.writeSums(written, channels, 2, count);
        }
        for (const int start : {0, (1 << 19) - 10, capacity - 1024})
        {
            const float* frames = ring.read(start, 1024);
            for (int n = 0; n < 1024; ++n)
                ASSERT_EQ(frames[n], static_cast<float>(3 * (start + n))) << "frame " << start + n;
        }
        ring.release();
    }
}

} // namespace blockRingTest
