/*
 * Tests a sample source that serves overlapping frames from a stream written in blocks. A written
 * block stays pending in the caller's memory, reads run across the ring and then the pending block
 * without consuming, and advance consumes. flushPending copies the unread rest into the ring,
 * after which the caller may reuse its block. The framing test runs this cycle over long random
 * streams, and the others cover single rules: full rings, refused calls, repeated init and failing
 * allocations.
 */
#include "dsp/buffers/CBuffSrc.h"
#include "tests/dsp/CountingMemoryHooks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <new>
#include <ostream>
#include <random>
#include <vector>

namespace
{
using Samples = std::vector<float>;

// Consecutive values make a lost, doubled or shifted sample visible, and integers this small are
// exact in float, so the tests can compare with ==.
Samples ramp(float first, int count)
{
    Samples s(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        s[static_cast<std::size_t>(i)] = first + static_cast<float>(i);
    return s;
}

Samples concat(Samples a, const Samples& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The block is taken by reference because its samples must stay alive while they are pending; a
// copy made here would be gone when the function returns.
bool writeMono(CBuffSrc& src, Samples& block)
{
    float* channel = block.data();
    return src.write(&channel, static_cast<int>(block.size()));
}

// What read delivers, or an empty list when it refuses.
Samples readMono(CBuffSrc& src, int frames)
{
    Samples out(static_cast<std::size_t>(frames), -99.0f);
    float* channel = out.data();
    return src.read(&channel, frames) ? out : Samples{};
}

// readAll is not told the size of the destination, so the buffer is made larger than anything
// these tests hold and then cut to the number of frames returned.
Samples readAllMono(CBuffSrc& src)
{
    Samples out(4096, -99.0f);
    float* channel = out.data();
    out.resize(static_cast<std::size_t>(src.readAll(&channel)));
    return out;
}

// A caller reuses its block buffer once the block has been flushed.
void scribble(Samples& block)
{
    // NaN is unequal even to itself, so a source that still reads the old block fails any
    // comparison that follows.
    std::fill(block.begin(), block.end(), std::numeric_limits<float>::quiet_NaN());
}

struct FramingCase
{
    const char* name;
    int channels, ringSize, preroll, frame, hop;
    unsigned seed;
};

// GoogleTest finds this overload by argument lookup and prints the case by name instead of by its
// bytes.
void PrintTo(const FramingCase& c, std::ostream* os)
{
    *os << c.name;
}

class CBuffSrcFraming : public ::testing::TestWithParam<FramingCase>
{
};
} // namespace

// The chord engine's loop (write; read a frame, advance by the hop, while a
// frame is available; flushPending) over blocks of random length must give
// exactly the frames cut at every hop from the preroll zeros followed by the
// whole stream, and readAll must then give exactly what is left.
TEST_P(CBuffSrcFraming, FramesAreTheStreamCutAtEveryHop)
{
    const FramingCase c = GetParam();
    // One generator draws the block lengths first and the samples after them, so changing how many
    // lengths are drawn also changes the samples of a case.
    std::mt19937 rng(c.seed);

    // Starts with the extremes: a single sample, an empty block and one far longer than the ring.
    std::vector<int> blockSizes = {1, 0, 16384, 1, 1};
    std::uniform_int_distribution<int> blockSize(0, 3000);
    for (int i = 0; i < 150; ++i)
        blockSizes.push_back(blockSize(rng));
    blockSizes.push_back(16384);
    blockSizes.push_back(1);
    std::size_t length = 0;
    for (int n : blockSizes)
        length += static_cast<std::size_t>(n);

    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    // The reference stream for each channel, with the preroll zeros in front, so that frame k is
    // simply the part beginning at k x hop.
    std::vector<Samples> padded(static_cast<std::size_t>(c.channels));
    for (Samples& channel : padded)
    {
        channel.assign(static_cast<std::size_t>(c.preroll), 0.0f);
        for (std::size_t i = 0; i < length; ++i)
            channel.push_back(value(rng));
    }

    CBuffSrc src;
    ASSERT_TRUE(src.init(c.channels, c.ringSize, c.preroll, true));

    std::vector<Samples> block(static_cast<std::size_t>(c.channels));
    std::vector<Samples> frame(static_cast<std::size_t>(c.channels), Samples(static_cast<std::size_t>(c.frame)));
    std::vector<float*> blockPtrs(static_cast<std::size_t>(c.channels));
    std::vector<float*> framePtrs(static_cast<std::size_t>(c.channels));
    for (int ch = 0; ch < c.channels; ++ch)
        framePtrs[static_cast<std::size_t>(ch)] = frame[static_cast<std::size_t>(ch)].data();

    std::size_t written = 0;
    std::size_t frames = 0;
    for (int n : blockSizes)
    {
        for (std::size_t ch = 0; ch < block.size(); ++ch)
        {
            // The preroll is skipped, since the source has put those zeros in front by itself
            // during init.
            const auto start =
                padded[ch].begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(c.preroll) + written);
            block[ch].assign(start, start + n);
            block[ch].reserve(1); // a block of 0 samples still has a valid pointer
            blockPtrs[ch] = block[ch].data();
        }
        ASSERT_TRUE(src.write(blockPtrs.data(), n));
        written += static_cast<std::size_t>(n);

        // read leaves the samples in place and only advance moves on, so with a frame of 1024 and
        // a hop of 551 neighbouring frames share 473 samples.
        while (src.read(framePtrs.data(), c.frame))
        {
            const std::size_t begin = frames * static_cast<std::size_t>(c.hop);
            for (std::size_t ch = 0; ch < frame.size(); ++ch)
            {
                const Samples expected(padded[ch].begin() + static_cast<std::ptrdiff_t>(begin),
                                       padded[ch].begin() + static_cast<std::ptrdiff_t>(begin) + c.frame);
                ASSERT_EQ(frame[ch], expected) << "frame " << frames << ", channel " << ch;
            }
            ASSERT_TRUE(src.advance(c.hop));
            ++frames;
        }
        // This must come after the read loop. By then less than a frame is left, at most 1023
        // samples for a frame of 1024, which just fits a ring of size 1024; before the loop a
        // block of 16384 would not fit.
        ASSERT_TRUE(src.flushPending());
        for (Samples& b : block)
            scribble(b);
    }

    const std::size_t total = static_cast<std::size_t>(c.preroll) + length;
    // One frame at the start and one more for each whole hop that still fits: a total of 2126
    // would give (2126 - 1024) / 551 + 1 = 3. The two long blocks ensure that the total exceeds a
    // frame, so the unsigned difference cannot wrap.
    EXPECT_EQ(frames, (total - static_cast<std::size_t>(c.frame)) / static_cast<std::size_t>(c.hop) + 1);

    const std::size_t restBegin = frames * static_cast<std::size_t>(c.hop);
    // The loop stopped because less than a frame was left, so the frame buffers have room for the
    // rest.
    const int rest = src.readAll(framePtrs.data());
    ASSERT_EQ(static_cast<std::size_t>(rest), total - restBegin);
    for (std::size_t ch = 0; ch < frame.size(); ++ch)
    {
        const Samples got(frame[ch].begin(), frame[ch].begin() + rest);
        const Samples expected(padded[ch].begin() + static_cast<std::ptrdiff_t>(restBegin), padded[ch].end());
        EXPECT_EQ(got, expected) << "channel " << ch;
    }
    // Unlike read, readAll consumes what it delivers, so a second call finds nothing.
    EXPECT_EQ(src.readAll(framePtrs.data()), 0);
    EXPECT_FALSE(src.read(framePtrs.data(), 1));
}

INSTANTIATE_TEST_SUITE_P(Streams, CBuffSrcFraming,
                         ::testing::Values(FramingCase{"ChordEngine", 1, 1024, 512, 1024, 551, 1},
                                           FramingCase{"ChordEngineOtherBlocks", 1, 1024, 512, 1024, 551, 2},
                                           FramingCase{"ThreeChannels", 3, 1024, 512, 1024, 551, 3},
                                           // A ring size that is not a power of two, and a frame
                                           // shorter than the ring.
                                           FramingCase{"TwoChannelsOddSizes", 2, 1000, 100, 600, 333, 4}),
                         [](const ::testing::TestParamInfo<FramingCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(CBuffSrc, TheFirstFrameHoldsThePrerollZerosThenTheFirstSamples)
{
    CBuffSrc src;
    ASSERT_TRUE(src.init(1, 1024, 512, true));
    EXPECT_TRUE(readMono(src, 1024).empty());

    Samples first = ramp(1.0f, 511);
    ASSERT_TRUE(writeMono(src, first));
    // 512 zeros and 511 samples make 1023, one short of the frame, and a read that cannot be
    // filled completely is refused.
    EXPECT_TRUE(readMono(src, 1024).empty());

    Samples second = ramp(512.0f, 89);
    // There is no flushPending before this write: write moves the earlier block into the ring
    // itself, so the first block may be overwritten afterwards.
    ASSERT_TRUE(writeMono(src, second));
    scribble(first);
    // The last value, 512, is the first sample of the second block, so this read crosses from the
    // ring into the pending block.
    EXPECT_EQ(readMono(src, 1024), concat(Samples(512, 0.0f), ramp(1.0f, 512)));
}

TEST(CBuffSrc, APendingBlockWhoseRestDoesNotFitIsKept)
{
    CBuffSrc src;
    ASSERT_TRUE(src.init(1, 16, 0, true)); // holds 15 samples
    Samples a = ramp(1.0f, 16);
    Samples b = ramp(101.0f, 4);
    ASSERT_TRUE(writeMono(src, a));

    // Taking b requires room for a in the ring, but 16 unread samples do not fit into 15 places.
    // Both calls fail and a stays readable in full.
    EXPECT_FALSE(writeMono(src, b));
    EXPECT_FALSE(src.flushPending());
    EXPECT_EQ(readMono(src, 16), a);

    // Consuming one sample leaves 15, exactly what the ring can hold.
    ASSERT_TRUE(src.advance(1));
    ASSERT_TRUE(src.flushPending());
    scribble(a);
    ASSERT_TRUE(writeMono(src, b));
    // 2 to 16 now come from the ring and 101 to 104 from the pending block, 19 frames in one read.
    EXPECT_EQ(readMono(src, 19), concat(ramp(2.0f, 15), ramp(101.0f, 4)));
}

TEST(CBuffSrc, RefusedWritesKeepThePendingBlock)
{
    CBuffSrc src;
    ASSERT_TRUE(src.init(2, 16, 0, true));
    Samples left = ramp(1.0f, 5);
    Samples right = ramp(11.0f, 5);
    float* channels[] = {left.data(), right.data()};
    ASSERT_TRUE(src.write(channels, 5));

    Samples other = ramp(50.0f, 3);
    float* oneMissing[] = {other.data(), nullptr};
    float* both[] = {other.data(), other.data()};
    // No channel array, one channel missing and a negative length: the arguments are rejected
    // before the pending block is touched, so its five frames can still be read below.
    EXPECT_FALSE(src.write(nullptr, 3));
    EXPECT_FALSE(src.write(oneMissing, 3));
    EXPECT_FALSE(src.write(both, -1));

    Samples outLeft(5), outRight(5);
    float* out[] = {outLeft.data(), outRight.data()};
    ASSERT_TRUE(src.read(out, 5));
    EXPECT_EQ(outLeft, left);
    EXPECT_EQ(outRight, right);
}

TEST(CBuffSrc, AdvanceTakesTheRingFirstAndFlushKeepsOnlyTheUnreadRest)
{
    CBuffSrc src;
    ASSERT_TRUE(src.init(1, 16, 4, true));
    Samples block = ramp(1.0f, 10);
    ASSERT_TRUE(writeMono(src, block));
    ASSERT_TRUE(src.advance(6)); // the 4 preroll zeros and 2 pending samples
    // Two samples of the block are consumed, so reading starts at 3 and ends at 10.
    EXPECT_EQ(readMono(src, 8), ramp(3.0f, 8));
    // Only the 8 unread samples go into the ring; copying the whole block would bring back 1 and
    // 2.
    ASSERT_TRUE(src.flushPending());
    scribble(block);
    EXPECT_EQ(readAllMono(src), ramp(3.0f, 8));
    EXPECT_TRUE(readAllMono(src).empty());
}

TEST(CBuffSrc, AdvanceBeyondWhatIsHeldConsumesItAllAndAnswersFalse)
{
    CBuffSrc src;
    ASSERT_TRUE(src.init(1, 16, 4, true));
    Samples block = ramp(1.0f, 6);
    ASSERT_TRUE(writeMono(src, block));

    EXPECT_FALSE(src.advance(-1));
    EXPECT_TRUE(src.advance(0));
    // The refused and the empty advance consumed nothing: the 4 zeros and 6 samples are still
    // there.
    EXPECT_EQ(readMono(src, 10), concat(Samples(4, 0.0f), block));

    // One more than the 10 frames held. The answer is false, yet everything is consumed, so a
    // false result does not mean that the position stayed.
    EXPECT_FALSE(src.advance(11));
    EXPECT_TRUE(readMono(src, 1).empty());
    ASSERT_TRUE(src.flushPending());
    EXPECT_TRUE(readAllMono(src).empty());

    // Nothing consumed beyond the block leaks into the next one.
    Samples next = ramp(20.0f, 3);
    ASSERT_TRUE(writeMono(src, next));
    EXPECT_EQ(readMono(src, 3), next);
    // The same rule when the samples are in the pending block alone: 3 are held and 4 requested.
    EXPECT_FALSE(src.advance(4));
    EXPECT_TRUE(readMono(src, 1).empty());
}

TEST(CBuffSrc, RefusesBadInitAndKeepsWhatItHeld)
{
    CBuffSrc src;
    ASSERT_TRUE(src.init(1, 16, 4, true));
    Samples block = ramp(1.0f, 5);
    ASSERT_TRUE(writeMono(src, block));

    // The preroll has to be smaller than the ring size, as a ring of 16 holds 15 samples; 16 is
    // therefore refused and not just 17. Counts below one and a ring size just above 1 << 30 are
    // refused as well.
    const struct
    {
        int channels, ringSize, preroll;
    } bad[] = {{0, 16, 0},  {-1, 16, 0}, {1, 0, 0},   {1, -16, 0}, {1, (1 << 30) + 1, 0},
               {1, 16, -1}, {1, 16, 16}, {1, 16, 17}, {2, 16, 16}};
    for (const auto& b : bad)
        EXPECT_FALSE(src.init(b.channels, b.ringSize, b.preroll, true))
            << b.channels << " " << b.ringSize << " " << b.preroll;

    // After nine refused calls the ring still has its 4 zeros and the block is still pending, so
    // init must check its arguments before it changes anything.
    EXPECT_EQ(readMono(src, 9), concat(Samples(4, 0.0f), block));
}

TEST(CBuffSrc, InitKeepsThePendingBlockOnlyWhileTheLayoutStays)
{
    CBuffSrc src;
    ASSERT_TRUE(src.init(1, 16, 0, true));
    Samples block = ramp(1.0f, 5);
    ASSERT_TRUE(writeMono(src, block));

    // Same layout: the rings restart with the preroll, the block stays.
    ASSERT_TRUE(src.init(1, 16, 2, true));
    // The block written before the second init follows the new preroll of 2 zeros.
    EXPECT_EQ(readMono(src, 7), concat(Samples(2, 0.0f), block));

    // Without clearing, the preroll is what the ring held.
    ASSERT_TRUE(src.flushPending());
    ASSERT_TRUE(src.init(1, 16, 3, false));
    // After the flush the ring held 0, 0, 1, 2 and so on from its start. Restarting without
    // clearing exposes the first three of these as the preroll.
    EXPECT_EQ(readAllMono(src), Samples({0.0f, 0.0f, 1.0f}));

    // Another layout rebuilds the rings and drops the block.
    ASSERT_TRUE(writeMono(src, block));
    ASSERT_TRUE(src.init(2, 16, 0, true));
    Samples outLeft(1), outRight(1);
    float* out[] = {outLeft.data(), outRight.data()};
    // Going from one channel to two leaves neither preroll nor pending samples, so even one frame
    // is refused.
    EXPECT_FALSE(src.read(out, 1));
    EXPECT_EQ(src.readAll(out), 0);
    float* channels[] = {block.data(), block.data()};
    ASSERT_TRUE(src.write(channels, 1));
    ASSERT_TRUE(src.read(out, 1));
    // The second channel did not exist in the old layout, so reading it back shows that its ring
    // was really built.
    EXPECT_EQ(outRight[0], 1.0f);
}

TEST(CBuffSrc, AnUnpreparedSourceHoldsNothingAndTakesNothing)
{
    CBuffSrc src;
    Samples block = ramp(1.0f, 4);
    float sample = 0.0f;
    float* out = &sample;
    EXPECT_FALSE(writeMono(src, block));
    EXPECT_FALSE(src.read(&out, 1));
    // Zero frames can be delivered even without a ring, as long as the destination is not null.
    EXPECT_TRUE(src.read(&out, 0));
    EXPECT_FALSE(src.advance(1));
    EXPECT_TRUE(src.advance(0));
    EXPECT_EQ(src.readAll(&out), 0);
    // Having nothing pending counts as success, so callers may flush unconditionally.
    EXPECT_TRUE(src.flushPending());
    src.release();
}

TEST(CBuffSrc, ANullDestinationIsRefusedWithoutConsuming)
{
    CBuffSrc src;
    ASSERT_TRUE(src.init(1, 16, 4, true));
    // The null check applies even to zero frames, unlike the empty read with a valid destination.
    EXPECT_FALSE(src.read(nullptr, 0));
    EXPECT_FALSE(src.read(nullptr, 4));
    EXPECT_EQ(src.readAll(nullptr), 0);
    // The four preroll zeros are still there, so the refused calls, readAll among them, consumed
    // nothing.
    EXPECT_EQ(readAllMono(src), Samples(4, 0.0f));
}

// Every allocation of init failing in turn: bad_alloc reaches the caller,
// nothing leaks, and the source can be prepared again afterwards.
TEST(CBuffSrc, AFailedInitReleasesEverythingAndCanBeRepeated)
{
    int allocationsOfInit = 0;
    {
        // Declared before the source so that it is destroyed after it; the source's releases then
        // still go through the counting hooks.
        CountingMemoryHooks hooks;
        CBuffSrc src;
        ASSERT_TRUE(src.init(3, 64, 8, true));
        allocationsOfInit = hooks.allocations();
    }
    // Two allocations do not depend on the channel count and two more are made per channel, 8 for
    // three channels. If init allocates differently, this number has to change with it.
    ASSERT_EQ(allocationsOfInit, 2 + 2 * 3);

    for (int failAt = 1; failAt <= allocationsOfInit; ++failAt)
    {
        CountingMemoryHooks hooks(failAt);
        {
            CBuffSrc src;
            EXPECT_THROW(src.init(3, 64, 8, true), std::bad_alloc) << failAt;
            EXPECT_EQ(hooks.allocations(), failAt);
            // The blocks obtained before the failing one have already been given back when the
            // exception arrives: with failAt 3 these are two.
            EXPECT_EQ(hooks.releases(), failAt - 1) << failAt;
            // Room for the eight frames readAll gives back below.
            float samples[8] = {};
            float* out[] = {samples, samples, samples};
            EXPECT_FALSE(src.read(out, 1));
            // The failing number has passed by now, so the allocations of this second init succeed
            // on the same object.
            ASSERT_TRUE(src.init(1, 64, 8, true));
            EXPECT_EQ(src.readAll(out), 8);
        }
        // Checked after the inner scope, when the source's destructor has released the blocks of
        // the second init.
        EXPECT_EQ(hooks.releases(), hooks.allocations() - 1) << failAt; // all but the failed one
    }
}
