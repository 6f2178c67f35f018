#include "analysis/AnalysisLoop.h"

#include "tests/analysis/MemorySource.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

// The analysis's block loop without engines: which blocks it hands on, what
// progress it reports, and where a cancel stops it.

namespace
{

// A mono file whose frame i holds i + 1, so that every frame handed on
// shows where it came from.
std::vector<std::vector<float>> numberedFrames(int length)
{
    std::vector<float> frames((size_t)length);
    for (int i = 0; i < length; ++i)
        frames[(size_t)i] = float(i + 1);
    return {frames};
}

// One run of the loop over a numbered file, with what it handed on.
struct LoopRun
{
    explicit LoopRun(int fileLength) : length(fileLength), source(numberedFrames(fileLength), 44100.0) {}

    // Runs the loop with four finishing steps that record their index.
    bool operator()()
    {
        const auto step = [this](int index) { return [this, index] { steps.push_back(index); }; };
        return runAnalysisLoop(
            source, channels, progress,
            [this](int numFrames) {
                blocks.push_back(numFrames);
                frames.insert(frames.end(), buffer.begin(), buffer.begin() + numFrames);
            },
            step(0), step(1), step(2), step(3));
    }

    const int length;
    MemorySource source;
    std::vector<float> buffer = std::vector<float>(kAnalysisBlockFrames);
    float* const channels[1] = {buffer.data()};
    AnalysisProgress progress;

    std::vector<int> blocks;
    std::vector<float> frames;
    std::vector<int> steps;
};

} // namespace

TEST(AnalysisLoop, BlockScheduleTable)
{
    struct Case
    {
        int length;
        std::vector<int> blocks;
        std::vector<float> progress;
    };
    const Case cases[] = {
        {2048, {1024, 1024, 0}, {0.5f, 1.0f, 1.5f}},
        {1500, {1024, 476}, {0.6827f, 1.3653f}},
        {1024, {1024, 0}, {1.0f, 2.0f}},
        {1, {1}, {1024.0f}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE("length " + std::to_string(c.length));
        LoopRun run(c.length);
        std::vector<float> progress;
        run.progress.callback = [&] { progress.push_back(run.progress.progress.load()); };

        EXPECT_TRUE(run());
        EXPECT_EQ(run.blocks, c.blocks);
        // One value per block; the finishing steps call back again with the
        // last one.
        ASSERT_EQ(progress.size(), c.blocks.size() + 4);
        for (size_t i = 0; i < c.progress.size(); ++i)
            EXPECT_NEAR(progress[i], c.progress[i], 1e-4f);
        for (size_t i = c.progress.size(); i < progress.size(); ++i)
            EXPECT_EQ(progress[i], progress[c.progress.size() - 1]);
        EXPECT_EQ(run.steps, (std::vector<int>{0, 1, 2, 3}));
    }
}

TEST(AnalysisLoop, HandsOnEveryFrameOnceInOrderForAnyLength)
{
    std::mt19937 random(34);
    std::uniform_int_distribution<int> lengths(1, 20 * kAnalysisBlockFrames);
    for (int trial = 0; trial < 100; ++trial)
    {
        const auto length = trial < 3 ? (trial + 1) * kAnalysisBlockFrames : lengths(random);
        SCOPED_TRACE("length " + std::to_string(length));
        LoopRun run(length);
        std::vector<float> progress;
        run.progress.callback = [&] { progress.push_back(run.progress.progress.load()); };

        EXPECT_TRUE(run());

        // Whole blocks, then one shorter block, and the frames are the file's.
        ASSERT_EQ(run.blocks.size(), size_t(length / kAnalysisBlockFrames + 1));
        for (size_t i = 0; i + 1 < run.blocks.size(); ++i)
            EXPECT_EQ(run.blocks[i], kAnalysisBlockFrames);
        EXPECT_EQ(run.blocks.back(), length % kAnalysisBlockFrames);
        ASSERT_EQ(run.frames.size(), size_t(length));
        for (int i = 0; i < length; ++i)
            ASSERT_EQ(run.frames[(size_t)i], float(i + 1));

        // Rising, and above 1 at the end.
        for (size_t i = 1; i < run.blocks.size(); ++i)
            EXPECT_GT(progress[i], progress[i - 1]);
        EXPECT_GT(progress[run.blocks.size() - 1], 1.0f);
    }
}

TEST(AnalysisLoop, CancelBeforeTheFirstBlockHandsOnNothing)
{
    LoopRun run(5000);
    int callbacks = 0;
    run.progress.callback = [&] { ++callbacks; };
    run.progress.cancel = true;

    EXPECT_FALSE(run());
    EXPECT_TRUE(run.blocks.empty());
    EXPECT_TRUE(run.steps.empty());
    EXPECT_EQ(callbacks, 0);
    EXPECT_EQ(run.progress.progress.load(), 0.0f);
}

TEST(AnalysisLoop, CancelAfterKBlocksStopsAfterExactlyKBlocks)
{
    // 5000 frames are 5 blocks; a cancel after the last one still keeps the
    // finishing steps from running.
    for (const int k : {1, 2, 4, 5})
    {
        SCOPED_TRACE("k " + std::to_string(k));
        LoopRun run(5000);
        int callbacks = 0;
        run.progress.callback = [&] {
            if (++callbacks == k)
                run.progress.cancel = true;
        };

        EXPECT_FALSE(run());
        EXPECT_EQ(run.blocks.size(), size_t(k));
        EXPECT_TRUE(run.steps.empty());
    }
}

TEST(AnalysisLoop, CancelRaisedDuringAFinishingStepEndsAfterThatStep)
{
    for (int raisedIn = 0; raisedIn < 4; ++raisedIn)
    {
        SCOPED_TRACE("cancel raised in step " + std::to_string(raisedIn));
        LoopRun run(3000);
        std::vector<int> steps;
        const auto step = [&](int index) {
            return [&, index] {
                steps.push_back(index);
                if (index == raisedIn)
                    run.progress.cancel = true;
            };
        };
        // The window's callback passes the exit request on: here it is
        // already in cancel, and the callback must not clear it.
        run.progress.callback = [] {};

        // A cancel in the last step finds nothing left to stop.
        EXPECT_EQ(runAnalysisLoop(
                      run.source, run.channels, run.progress, [](int) {}, step(0), step(1), step(2), step(3)),
                  raisedIn == 3);

        std::vector<int> expected;
        for (int i = 0; i <= raisedIn; ++i)
            expected.push_back(i);
        EXPECT_EQ(steps, expected);
    }
}

TEST(AnalysisLoop, TheCallbackRunsBeforeEveryFinishingStep)
{
    // The window's exit request reaches cancel only through the callback: it
    // must run before each step, or a late Cancel would wait for all of them.
    LoopRun run(3000);
    std::vector<int> order; // -1 a callback, else the step
    run.progress.callback = [&] { order.push_back(-1); };

    EXPECT_TRUE(runAnalysisLoop(
        run.source, run.channels, run.progress, [](int) {}, [&] { order.push_back(0); }, [&] { order.push_back(1); }));
    EXPECT_EQ(order, (std::vector<int>{-1, -1, -1, -1, 0, -1, 1}));
}
