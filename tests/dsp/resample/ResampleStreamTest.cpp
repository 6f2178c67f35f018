/*
 * Exercises a streaming resampler through its create, process, reset and destroy calls, with float
 * and 16-bit samples. Most streaming tests feed the same seeded noise to two instances, or twice
 * to one, and compare the outputs, so no stored reference data is needed. An instance carries its
 * history from call to call, so a test takes a new instance or resets the old one to begin another
 * stream. The count tests pin how many frames each call releases, given that the first frames are
 * partly held back as a guard. The refusal tests check that rejected calls return 0 and do not
 * disturb a running stream.
 */
#include "ResampleStreams.h"

#include "dsp/platform/AlignedMemory.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <random>
#include <utility>

namespace
{
// The length counts samples, not frames, so callers with several channels pass frames x channels.
// The generator is built anew from the seed on each call, so equal arguments give equal input and
// two runs can be compared exactly.
std::vector<float> noise(int samples, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    std::vector<float> x(static_cast<std::size_t>(samples));
    for (float& v : x)
        v = value(rng);
    return x;
}

// Same seeding scheme as noise(). The values stop at 20000 either way, which leaves 12767 steps
// below the positive 16-bit limit, so the narrowing cast cannot change a value.
std::vector<std::int16_t> noise16(int samples, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> value(-20000, 20000);
    std::vector<std::int16_t> x(static_cast<std::size_t>(samples));
    for (auto& v : x)
        v = static_cast<std::int16_t>(value(rng));
    return x;
}

// Sizes from 0 to maxBlock summing to totalFrames.
std::vector<int> randomBlocks(int totalFrames, int maxBlock, unsigned seed)
{
    std::mt19937 rng(seed);
    // The range includes 0, so empty calls turn up in the middle of a stream. maxBlock must be at
    // least 1: with 0 no draw would ever reduce the frames left and the loop would not end.
    std::uniform_int_distribution<int> size(0, maxBlock);
    std::vector<int> blocks;
    int left = totalFrames;
    while (left > 0)
    {
        // The last draw is cut to what remains, so the sizes sum to exactly totalFrames: with 30
        // frames left, a draw of 40 becomes 30.
        const int frames = std::min(size(rng), left);
        blocks.push_back(frames);
        left -= frames;
    }
    return blocks;
}

// Two cuts of one input give one stream: the shorter output is a prefix of
// the longer, bit for bit. At the end of the input, the outputs released may
// differ by those of one input frame.
template <typename Sample>
void expectSameStream(const ResampledStream<Sample>& a, const ResampledStream<Sample>& b, int channels, double factor)
{
    const std::size_t common = std::min(a.samples.size(), b.samples.size());
    const std::size_t longest = std::max(a.samples.size(), b.samples.size());
    // The factor is output rate over input rate, so one input frame yields at most its ceiling in
    // output frames, and at least 1 is allowed when down-sampling. 5512 to 44100 Hz has a factor
    // of 8.0007 and allows 9 samples in mono; 16000 to 5512 Hz in stereo allows 1 x 2 = 2.
    EXPECT_LE(longest - common, static_cast<std::size_t>(std::ceil(std::max(1.0, factor))) * channels);
    // The value common stands for "no difference found". It also ends the loop at the first
    // mismatch, so a failure reports one index instead of one message per sample.
    std::size_t firstDifference = common;
    for (std::size_t i = 0; i < common && firstDifference == common; ++i)
    {
        // Comparing bytes is stricter than ==: it tells 0.0 from -0.0, and it accepts a NaN only
        // where both streams hold the same bit pattern.
        if (std::memcmp(&a.samples[i], &b.samples[i], sizeof(Sample)) != 0)
            firstDifference = i;
    }
    EXPECT_EQ(firstDifference, common) << "of " << common << " samples";
}

int sum(const std::vector<int>& values)
{
    int total = 0;
    for (int v : values)
        total += v;
    return total;
}
} // namespace

// ---- creation and destruction ----

TEST(ResampleCreate, OrdersOutsideOneTo120AreRefusedWithoutTouchingTheCallersPointer)
{
    // 0 and 121 lie directly outside the accepted range; INT_MIN would expose arithmetic done on
    // the order before it is checked.
    for (int order : {0, 121, -1, INT_MIN})
    {
        // A recognisable non-null address that is only compared, never dereferenced. Starting from
        // null could not show whether the call had written to the pointer.
        auto* sentinel = reinterpret_cast<CResampleBase*>(std::uintptr_t{0x1234});
        CResampleBase* instance = sentinel;
        EXPECT_EQ(resampleCreateInstance(&instance, order, 1024, 1, CResampleBase::kFloatSamples, 1),
                  kDspInvalidArgument)
            << order;
        EXPECT_EQ(instance, sentinel) << order;
    }
}

TEST(ResampleCreate, OrdersOneAnd120WorkForBothSampleTypes)
{
    // The guard starts at 2 x order + 2 frames, which the first call of equal
    // rates holds back.
    for (int order : {1, 120})
    {
        OwnedResampler<float> floats(order, 4096, 1);
        OwnedResampler<std::int16_t> ints(order, 4096, 1);
        ASSERT_EQ(floats.status, kDspSuccess);
        ASSERT_EQ(ints.status, kDspSuccess);
        ASSERT_NE(floats.instance, nullptr);
        ASSERT_NE(ints.instance, nullptr);
        const auto in = noise(4096, 1);
        const auto out = resampleInBlocks(floats.instance, in, 1, 8000.0f, 8000.0f, {4096});
        // Order 1 holds back 4 frames and releases 4092; order 120 holds back 242 and releases
        // 3854. At equal rates one input frame gives one output frame, so the difference is the
        // guard itself.
        EXPECT_EQ(out.counts[0], 4096 - (2 * order + 2)) << order;
        const auto out16 = resampleInBlocks(ints.instance, noise16(4096, 1), 1, 8000.0f, 8000.0f, {4096});
        EXPECT_EQ(out16.counts[0], 4096 - (2 * order + 2)) << order;
    }
}

TEST(ResampleCreate, OtherInvalidArgumentsGiveInvalidArgumentAndNull)
{
    struct Case
    {
        int order, maxFrames, channels, type;
    };
    // Each row breaks one argument and keeps the order valid, since a bad order is refused without
    // writing to the pointer. In the last row 2^21 frames x 1024 channels is 2^31 samples, one
    // more than an int can hold.
    const Case cases[] = {
        {16, 1024, 1, 2},        // unknown sample type
        {16, 1024, 1, -1},       //
        {16, 0, 1, 0},           // no frames per call
        {16, -5, 1, 0},          //
        {16, 1024, 0, 0},        // no channels
        {16, 1024, -2, 0},       //
        {16, INT_MAX, 1, 0},     // a history too large to address
        {120, 1 << 21, 1024, 1}, //
    };
    for (const Case& c : cases)
    {
        auto* sentinel = reinterpret_cast<CResampleBase*>(std::uintptr_t{0x1234});
        CResampleBase* instance = sentinel;
        EXPECT_EQ(resampleCreateInstance(&instance, c.order, c.maxFrames, c.channels, c.type, 1), kDspInvalidArgument)
            << c.maxFrames << " " << c.channels << " " << c.type;
        EXPECT_EQ(instance, nullptr);
        // Set the sentinel again, or the null left by the first call would satisfy the check after
        // the second.
        instance = sentinel;
        // The static member takes the sample type before the order, while the free function takes
        // it after the channel count. Both must refuse the same cases and both null the pointer.
        EXPECT_EQ(CResampleBase::createInstance(&instance, c.type, c.order, c.maxFrames, c.channels),
                  kDspInvalidArgument);
        EXPECT_EQ(instance, nullptr);
    }
    EXPECT_EQ(resampleCreateInstance(nullptr, 16, 1024, 1, 0, 1), kDspInvalidArgument);
}

TEST(ResampleCreate, DestroyClearsThePointerAndAcceptsNull)
{
    CResampleBase* instance = nullptr;
    ASSERT_EQ(resampleCreateInstance(&instance, 16, 1024, 2, 0, 1), kDspSuccess);
    EXPECT_EQ(resampleDestroyInstance(&instance), kDspSuccess);
    EXPECT_EQ(instance, nullptr);
    // The pointer is null by now, so destroying twice through the same variable succeeds. Only a
    // null address of the pointer is an invalid argument for the free function; the static member
    // accepts a null argument.
    EXPECT_EQ(resampleDestroyInstance(&instance), kDspSuccess);
    EXPECT_EQ(resampleDestroyInstance(nullptr), kDspInvalidArgument);
    EXPECT_EQ(CResampleBase::destroyInstance(nullptr), kDspSuccess);
}

namespace
{
// Number of allocations that may still succeed. Set it before each creation attempt, because the
// hook below counts it down.
int g_allocationsLeft = 0;
void* failingAfterSome(std::int64_t bytes, std::int64_t alignment)
{
    // The counter drops even on a failing call, so once the budget is spent it goes negative and
    // later requests fail as well, until a test sets it again.
    if (g_allocationsLeft-- <= 0)
        return nullptr;
    void* p = nullptr;
    // posix_memalign needs an alignment that is a multiple of the pointer size, hence the floor of
    // 8, and may return null for 0 bytes, hence the floor of 1. Its result decides the outcome,
    // since p is not dependable after a failure.
    return posix_memalign(&p, static_cast<std::size_t>(std::max<std::int64_t>(alignment, 8)),
                          static_cast<std::size_t>(std::max<std::int64_t>(bytes, 1))) == 0
               ? p
               : nullptr;
}
} // namespace

TEST(ResampleCreate, AnAllocationFailureDestroysThePartialInstanceAndPassesBadAlloc)
{
    // The object, the history, the table and its differences, and for float
    // samples the rows of coefficients per output phase and their tap counts: a
    // failure at each of them must leave nothing behind (the sanitizer build
    // checks for leaks) and reach the caller as std::bad_alloc.
    const MemoryHooks saved = memoryHooks;
    // Type 0 is float with 6 allocations, type 1 is 16-bit with 4. The counts are checked from
    // both sides: one allocation fewer must throw and the full number must succeed, so a change in
    // what creation allocates has to be matched here.
    for (const auto& [type, allocations] : {std::pair{0, 6}, std::pair{1, 4}})
    {
        for (int succeeding = 0; succeeding < allocations; ++succeeding)
        {
            memoryHooks.allocate = failingAfterSome;
            // With n allowed to succeed, allocation n + 1 is the one that fails, so the loop walks
            // the failure through each step of the creation.
            g_allocationsLeft = succeeding;
            CResampleBase* instance = nullptr;
            EXPECT_THROW(resampleCreateInstance(&instance, 16, 1024, 1, type, 1), std::bad_alloc)
                << type << " " << succeeding;
            EXPECT_EQ(instance, nullptr);
        }
        g_allocationsLeft = allocations;
        CResampleBase* instance = nullptr;
        EXPECT_EQ(resampleCreateInstance(&instance, 16, 1024, 1, type, 1), kDspSuccess);
        // Put the real hooks back before destroying, so that the test allocator covers the
        // creation alone.
        memoryHooks = saved;
        resampleDestroyInstance(&instance);
    }
    memoryHooks = saved;
}

// ---- the frame counts the chord engine's timing rests on ----

struct CountCase
{
    float inRate;
    float outRate;
    int first;      // outputs of the first 1024-frame call
    int laterLeast; // and of every later one
    int laterMost;
};

class ResampleCounts : public testing::TestWithParam<CountCase>
{
};

TEST_P(ResampleCounts, MatchTheTableForBothSampleTypes)
{
    const CountCase c = GetParam();
    const auto blocks = uniformBlocks(300 * 1024, 1024);
    OwnedResampler<float> floats(16, 16384, 1);
    OwnedResampler<std::int16_t> ints(16, 16384, 1);
    const auto a = resampleInBlocks(floats.instance, noise(300 * 1024, 2), 1, c.inRate, c.outRate, blocks);
    const auto b = resampleInBlocks(ints.instance, noise16(300 * 1024, 2), 1, c.inRate, c.outRate, blocks);
    // The counts must depend on rates and frame numbers only, not on sample type or content; the
    // two inputs hold different noise.
    EXPECT_EQ(a.counts, b.counts);
    // At 44.1 kHz to 5512 Hz, 1024 - 137 = 887 frames remain after the guard. 887 / 8.0007 =
    // 110.9, so outputs 0 to 110 are released, which makes 111.
    EXPECT_EQ(a.counts[0], c.first);
    // Skip the first call, which alone pays for the guard. Later calls bring 1024 / 8.0007 =
    // 127.99 outputs on average at 44.1 kHz, so the count moves between 127 and 128 as the
    // fraction accumulates.
    const auto later = std::minmax_element(a.counts.begin() + 1, a.counts.end());
    EXPECT_EQ(*later.first, c.laterLeast);
    EXPECT_EQ(*later.second, c.laterMost);
    // A call without frames has nothing to release.
    std::vector<float> out(16);
    EXPECT_EQ(resampleProcess(floats.instance, out.data(), out.data(), c.inRate, c.outRate, 1, 0), 0);
}

// The guard becomes (int)(17 x inRate / 5512 + 1) frames when down-sampling
// (137 at 44.1 kHz, 149 at 48 kHz) and stays 34 otherwise; the first call
// releases the outputs of its first 1024 - guard frames.
INSTANTIATE_TEST_SUITE_P(
    Order16, ResampleCounts,
    testing::Values(CountCase{44100.0f, 44100.0f, 990, 1024, 1024}, CountCase{5512.0f, 5512.0f, 990, 1024, 1024},
                    CountCase{44100.0f, 5512.0f, 111, 127, 128}, CountCase{48000.0f, 5512.0f, 101, 117, 118}),
    [](const testing::TestParamInfo<CountCase>& info) { return rateName(info.param.inRate, info.param.outRate); });

TEST(ResampleCounts, AFirstCallShorterThanTheGuardReleasesNothingAndKeepsTheGuardForLater)
{
    // 0 frames, then 100, then 1024: the guard of 137 frames is taken out of
    // the first 1124 frames, exactly as if they had come in one call.
    OwnedResampler<float> split(16, 16384, 1);
    OwnedResampler<float> whole(16, 16384, 1);
    const auto in = noise(1124, 3);
    const auto a = resampleInBlocks(split.instance, in, 1, 44100.0f, 5512.0f, {0, 100, 0, 1024});
    const auto b = resampleInBlocks(whole.instance, in, 1, 44100.0f, 5512.0f, {1124});
    // 100 frames do not fill the guard of 137, so the first three calls release nothing. The last
    // one sees 1124 - 137 = 987 frames past the guard, and 987 / 8.0007 = 123.4 gives 124 outputs.
    EXPECT_EQ(a.counts, (std::vector<int>{0, 0, 0, b.counts[0]}));
    EXPECT_EQ(a.samples, b.samples);
}

// ---- one stream, however the input is cut ----

struct SplitCase
{
    float inRate;
    float outRate;
    int channels;
};

class ResampleSplits : public testing::TestWithParam<SplitCase>
{
};

TEST_P(ResampleSplits, RandomCutsGiveTheUniformStreamBitForBit)
{
    const SplitCase c = GetParam();
    const int frames = 40000;
    const auto in = noise(frames * c.channels, 4);
    OwnedResampler<float> uniform(16, 16384, c.channels);
    const auto reference =
        resampleInBlocks(uniform.instance, in, c.channels, c.inRate, c.outRate, uniformBlocks(frames, 1024));
    // Without this a resampler that returned next to nothing would pass, because comparing two
    // empty streams finds no difference.
    ASSERT_GT(reference.samples.size(), 1000u);

    for (unsigned seed = 0; seed < 3; ++seed)
    {
        OwnedResampler<float> large(16, 16384, c.channels);
        expectSameStream(
            reference,
            resampleInBlocks(large.instance, in, c.channels, c.inRate, c.outRate, randomBlocks(frames, 5000, seed)),
            c.channels, c.outRate / c.inRate);
        // Calls of at most 40 frames are far shorter than the 137-frame guard at 44.1 kHz, so the
        // filter has to draw on input from several earlier calls, and some calls release no
        // output.
        OwnedResampler<float> tiny(16, 16384, c.channels);
        expectSameStream(
            reference,
            resampleInBlocks(tiny.instance, in, c.channels, c.inRate, c.outRate, randomBlocks(frames, 40, seed)),
            c.channels, c.outRate / c.inRate);
    }
}

TEST_P(ResampleSplits, CallsLongerThanMaxFramesRunInBlocksOfTheSameStream)
{
    // One call of every frame on an instance made for 1000-frame calls equals
    // 1000-frame calls, count and samples; random calls up to 5000 frames give
    // the uniform stream.
    const SplitCase c = GetParam();
    const int frames = 40000;
    const auto in = noise(frames * c.channels, 5);
    // Both instances have the same limit of 1000 frames, so the single call of 40000 must be split
    // internally into the same 40 blocks that the other instance receives one by one.
    OwnedResampler<float> chunked(16, 1000, c.channels);
    OwnedResampler<float> blockwise(16, 1000, c.channels);
    const auto whole = resampleInBlocks(chunked.instance, in, c.channels, c.inRate, c.outRate, {frames});
    const auto blocks =
        resampleInBlocks(blockwise.instance, in, c.channels, c.inRate, c.outRate, uniformBlocks(frames, 1000));
    // Here the cuts coincide, so count and samples must match exactly; the allowance for the end
    // of the stream in expectSameStream is not needed.
    EXPECT_EQ(whole.counts[0], sum(blocks.counts));
    EXPECT_EQ(whole.samples, blocks.samples);

    OwnedResampler<float> uniform(16, 16384, c.channels);
    // Calls of up to 5000 frames against a limit of 1000 are split inside the call at places that
    // differ from the 1024-frame cuts, so here only the common part has to agree.
    OwnedResampler<float> random(16, 1000, c.channels);
    expectSameStream(
        resampleInBlocks(uniform.instance, in, c.channels, c.inRate, c.outRate, uniformBlocks(frames, 1024)),
        resampleInBlocks(random.instance, in, c.channels, c.inRate, c.outRate, randomBlocks(frames, 5000, 9)),
        c.channels, c.outRate / c.inRate);
}

// 32 kHz and 16 kHz are ratios at which an output's filter would reach one
// frame past the input of its call now and then; it waits for the next call.
INSTANTIATE_TEST_SUITE_P(Rates, ResampleSplits,
                         testing::Values(SplitCase{44100.0f, 5512.0f, 1}, SplitCase{48000.0f, 5512.0f, 1},
                                         SplitCase{32000.0f, 5512.0f, 1}, SplitCase{16000.0f, 5512.0f, 2},
                                         SplitCase{44100.0f, 5512.0f, 2}, SplitCase{44100.0f, 44100.0f, 1},
                                         SplitCase{5512.0f, 44100.0f, 1}),
                         [](const testing::TestParamInfo<SplitCase>& info) {
                             // The channel count is part of the name because 44100 to 5512 Hz
                             // occurs in mono and in stereo, and googletest requires unique names
                             // within a suite.
                             return rateName(info.param.inRate, info.param.outRate) + "x" +
                                    std::to_string(info.param.channels);
                         });

TEST(ResampleSplits, The16BitStreamDoesNotDependOnTheCutsEither)
{
    const int frames = 40000;
    const auto in = noise16(frames, 6);
    OwnedResampler<std::int16_t> uniform(16, 16384, 1);
    // The limit of 1000 with calls of up to 3000 frames covers random cuts and internal splitting
    // in one run, at one of the rates where an output can have to wait for the next call.
    OwnedResampler<std::int16_t> random(16, 1000, 1);
    expectSameStream(resampleInBlocks(uniform.instance, in, 1, 32000.0f, 5512.0f, uniformBlocks(frames, 1024)),
                     resampleInBlocks(random.instance, in, 1, 32000.0f, 5512.0f, randomBlocks(frames, 3000, 7)), 1,
                     5512.0 / 32000.0);
}

TEST(ResampleChannels, EachChannelOfAStereoStreamIsItsMonoStream)
{
    const int frames = 20000;
    const auto left = noise(frames, 10);
    const auto right = noise(frames, 11);
    std::vector<float> stereo(2 * static_cast<std::size_t>(frames));
    for (std::size_t i = 0; i < left.size(); ++i)
    {
        // Frames are interleaved: left at even indices, right at odd ones. Independent noise in
        // each channel makes any mixing or swapping of channels show up.
        stereo[2 * i] = left[i];
        stereo[2 * i + 1] = right[i];
    }
    const auto blocks = uniformBlocks(frames, 1024);
    OwnedResampler<float> both(16, 16384, 2);
    OwnedResampler<float> first(16, 16384, 1);
    OwnedResampler<float> second(16, 16384, 1);
    const auto s = resampleInBlocks(both.instance, stereo, 2, 48000.0f, 5512.0f, blocks);
    const auto l = resampleInBlocks(first.instance, left, 1, 48000.0f, 5512.0f, blocks);
    const auto r = resampleInBlocks(second.instance, right, 1, 48000.0f, 5512.0f, blocks);
    // Counts are in frames, so stereo and mono agree although the stereo stream holds twice as
    // many samples. Equal counts also keep the indices in the loop below within range.
    ASSERT_EQ(s.counts, l.counts);
    ASSERT_EQ(s.counts, r.counts);
    for (std::size_t j = 0; j < l.samples.size(); ++j)
    {
        ASSERT_EQ(s.samples[2 * j], l.samples[j]) << j;
        ASSERT_EQ(s.samples[2 * j + 1], r.samples[j]) << j;
    }
}

TEST(ResampleReset, StartsTheStreamAfresh)
{
    const auto in = noise(20000, 12);
    const auto blocks = uniformBlocks(20000, 1024);
    OwnedResampler<float> resampler(16, 16384, 1);
    const auto first = resampleInBlocks(resampler.instance, in, 1, 44100.0f, 5512.0f, blocks);
    EXPECT_EQ(resampler.instance->reset(), 0);
    // The first count shows whether the guard was set up again: a fresh stream releases 111
    // outputs in its first call, while a continued one would release 127 or 128. Equal samples
    // show that no old history leaks in.
    const auto again = resampleInBlocks(resampler.instance, in, 1, 44100.0f, 5512.0f, blocks);
    EXPECT_EQ(first.counts, again.counts);
    EXPECT_EQ(first.samples, again.samples);
}

// ---- calls the instance refuses ----

TEST(ResampleRefusals, RefusedCallsReturnNothingAndLeaveTheStreamAsItWas)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Refused
    {
        float inRate, outRate;
        int channels, frames;
        bool nullIn, nullOut;
    };
    // Each row is refused for the reason beside it, on an instance made for one channel. 1e30 /
    // 1e-30 is 1e60, beyond the float range, and its inverse rounds to 0. A ratio of 1e9 would
    // turn 1024 frames into about 1e12 outputs.
    const Refused refused[] = {
        {44100.0f, 5512.0f, 2, 1024, false, false},      // more channels than made for
        {44100.0f, 5512.0f, 0, 1024, false, false},      //
        {44100.0f, 5512.0f, -1, 1024, false, false},     //
        {44100.0f, 5512.0f, 1, -5, false, false},        // negative frame count
        {0.0f, 5512.0f, 1, 1024, false, false},          // rates not finite and positive
        {-44100.0f, 5512.0f, 1, 1024, false, false},     //
        {nan, 5512.0f, 1, 1024, false, false},           //
        {inf, 5512.0f, 1, 1024, false, false},           //
        {44100.0f, 0.0f, 1, 1024, false, false},         //
        {44100.0f, -5512.0f, 1, 1024, false, false},     //
        {44100.0f, nan, 1, 1024, false, false},          //
        {44100.0f, inf, 1, 1024, false, false},          //
        {1e-30f, 1e30f, 1, 1024, false, false},          // a ratio that overflows
        {1e30f, 1e-30f, 1, 1024, false, false},          // one that underflows
        {1.0f, 1e9f, 1, 1024, false, false},             // more outputs than an int counts
        {5512.0f * 510, 5512.0f, 1, 1024, false, false}, // beyond the front reserve
        {44100.0f, 5512.0f, 1, 1024, true, false},       // no input
        {44100.0f, 5512.0f, 1, 1024, false, true},       // no output
    };
    const auto in = noise(40 * 1024, 13);
    std::vector<float> scratch(1 << 16);
    OwnedResampler<float> clean(16, 16384, 1);
    OwnedResampler<float> disturbed(16, 16384, 1);
    ResampledStream<float> expected;
    ResampledStream<float> actual;
    for (int block = 0; block < 40; ++block)
    {
        const float* src = in.data() + block * 1024;
        // The refused calls come before each accepted block, the first included, so they meet both
        // a fresh stream and one with history and a fractional position to upset.
        for (const Refused& r : refused)
        {
            // The length query knows neither channels nor buffers.
            if (r.channels == 1 && !r.nullIn && !r.nullOut)
            {
                EXPECT_EQ(disturbed.instance->getOutputLength(r.frames, r.inRate, r.outRate), 0);
            }
            EXPECT_EQ(resampleProcess(disturbed.instance, r.nullIn ? nullptr : src,
                                      r.nullOut ? nullptr : scratch.data(), r.inRate, r.outRate, r.channels, r.frames),
                      0)
                << r.inRate << " " << r.outRate << " " << r.channels << " " << r.frames;
        }
        const std::vector<float> input(src, src + 1024);
        // Both instances live across the loop, so these one-block calls continue two streams that
        // differ only in the refused calls between them.
        const auto a = resampleInBlocks(clean.instance, input, 1, 44100.0f, 5512.0f, {1024});
        const auto b = resampleInBlocks(disturbed.instance, input, 1, 44100.0f, 5512.0f, {1024});
        expected.samples.insert(expected.samples.end(), a.samples.begin(), a.samples.end());
        actual.samples.insert(actual.samples.end(), b.samples.begin(), b.samples.end());
    }
    EXPECT_EQ(actual.samples, expected.samples);
    EXPECT_EQ(resampleProcess(nullptr, in.data(), scratch.data(), 44100.0f, 5512.0f, 1, 1024), 0);
}

TEST(ResampleRefusals, TheFrontReserveHoldsRatiosUpToAbout500)
{
    // Order 16 keeps 17 x 1000 + 1 frames in front: a guard of 17 x ratio + 1
    // frames fits up to a ratio of about 500.
    OwnedResampler<float> fits(16, 16384, 1);
    OwnedResampler<float> tooFar(16, 16384, 1);
    const auto in = noise(2 * 16384, 14);
    const auto a = resampleInBlocks(fits.instance, in, 1, 500.0f, 1.0f, {16384, 16384});
    // The guard is 17 x 500 + 1 = 8501 frames. The first call leaves 16384 - 8501 = 7883 frames,
    // and 7883 / 500 = 15.8 gives 16 outputs; after the second, 24267 / 500 = 48.5 gives 49 in
    // total, so 33 are new.
    EXPECT_EQ(a.counts, (std::vector<int>{16, 33}));
    const auto b = resampleInBlocks(tooFar.instance, in, 1, 510.0f, 1.0f, {16384, 16384});
    // A ratio that does not fit is refused on each call, with 0 outputs rather than a shortened
    // filter.
    EXPECT_EQ(b.counts, (std::vector<int>{0, 0}));
}

TEST(ResampleSetInput, CopiesFramesTheHistoryCanHoldAndRefusesTheRest)
{
    OwnedResampler<float> resampler(16, 1024, 2);
    const auto in = noise(2 * 1024, 15);
    // The return value counts samples, not frames: 1024 frames x 2 channels is 2048, the most this
    // instance takes. Fewer channels than it was made for are accepted; a third channel, a 1025th
    // frame, a negative count or null input gives 0.
    EXPECT_EQ(resampler.instance->setInput(in.data(), 2, 1024), 2048);
    EXPECT_EQ(resampler.instance->setInput(in.data(), 1, 10), 10);
    EXPECT_EQ(resampler.instance->setInput(in.data(), 3, 10), 0);
    EXPECT_EQ(resampler.instance->setInput(in.data(), 2, 1025), 0);
    EXPECT_EQ(resampler.instance->setInput(in.data(), 2, -1), 0);
    EXPECT_EQ(resampler.instance->setInput(nullptr, 2, 10), 0);
}
