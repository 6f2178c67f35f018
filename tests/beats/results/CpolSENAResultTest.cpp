/*
 * Checks the result object behind CpolSENAResultIf: its scalar setters, its beat array and its
 * memory use. The fixture creates a fresh object for each test and destroys it afterwards. The
 * memory tests swap the global memoryHooks for a scope, either to hand out dirty memory or to
 * count allocations and make one fail. Throughout, a refused or failed call must leave the earlier
 * state as it was.
 */
#include "beats/results/CpolSENAResult.h"
#include "tests/dsp/CountingMemoryHooks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <new>

namespace cpolSENAResultTest
{
namespace
{
// Hands out memory full of 0xFF bytes (a NaN in every float), as reused heap
// memory may be, for one scope.
class DirtyMemoryHooks
{
public:
    DirtyMemoryHooks()
    {
        // The whole set is saved but only allocate is replaced, so memory is still released
        // through the previous hooks. Only one instance may live at a time: a second would save
        // this allocate as the previous one, which would then call itself without end.
        s_saved = memoryHooks;
        memoryHooks.allocate = allocate;
    }
    ~DirtyMemoryHooks() { memoryHooks = s_saved; }

    // A copy's destructor would put the saved hooks back a second time, possibly while the
    // original is still in use.
    DirtyMemoryHooks(const DirtyMemoryHooks&) = delete;
    DirtyMemoryHooks& operator=(const DirtyMemoryHooks&) = delete;

private:
    static void* allocate(std::int64_t bytes, std::int64_t alignment)
    {
        void* p = s_saved.allocate(bytes, alignment);
        // A failed allocation is passed on as null.
        if (p != nullptr)
            std::memset(p, 0xFF, static_cast<std::size_t>(bytes));
        return p;
    }

    static inline MemoryHooks s_saved{};
};

// Creates a result for one test and destroys it afterwards.
class CpolSENAResultTest : public ::testing::Test
{
protected:
    // If creation fails, the test body is skipped but TearDown still runs; destroyInstance accepts
    // the null pointer and returns false.
    void SetUp() override { ASSERT_TRUE(CpolSENAResultIf::createInstance(result)); }
    void TearDown() override { CpolSENAResultIf::destroyInstance(result); }

    // Beat i gets 0.5 * i, 120 + i and 1, so beat 3 starts with 1.5. A failed ASSERT leaves only
    // this helper, not the calling test.
    void fillBeats(int n)
    {
        ASSERT_TRUE(result->setNumOfBeats(n));
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE(result->setBeat(i, 0.5f * static_cast<float>(i), 120.0f + static_cast<float>(i), 1.0f));
    }

    CpolSENAResultIf* result = nullptr;
};
} // namespace

TEST_F(CpolSENAResultTest, NewObjectIsEmpty)
{
    EXPECT_EQ(result->getNumOfBeats(), 0);
    EXPECT_EQ(result->getTempo(), 0.0f);
    EXPECT_EQ(result->getBeatsPerBar(), 0);
    EXPECT_EQ(result->getFirstDownbeatIndex(), 0);
    EXPECT_EQ(result->getBeatValue(0, 0), 0.0f);
    EXPECT_FALSE(result->setBeat(0, 1.0f, 120.0f, 1.0f));
}

TEST_F(CpolSENAResultTest, SettersRefuseInvalidValuesAndKeepThePreviousOne)
{
    ASSERT_TRUE(result->setTempo(120.0f));
    // NaN needs its own case: it compares false with everything, so a test for tempo <= 0 would
    // let it through.
    for (float tempo : {0.0f, -1.0f, std::nanf("")})
    {
        EXPECT_FALSE(result->setTempo(tempo)) << tempo;
        EXPECT_EQ(result->getTempo(), 120.0f);
    }

    ASSERT_TRUE(result->setBeatsPerBar(8));
    EXPECT_FALSE(result->setBeatsPerBar(-1));
    EXPECT_EQ(result->getBeatsPerBar(), 8);
    // Zero is valid here, unlike for the tempo, and brings back the initial state.
    EXPECT_TRUE(result->setBeatsPerBar(0));
    EXPECT_EQ(result->getBeatsPerBar(), 0);

    ASSERT_TRUE(result->setFirstDownbeatIndex(3));
    EXPECT_FALSE(result->setFirstDownbeatIndex(-1));
    EXPECT_EQ(result->getFirstDownbeatIndex(), 3);
    EXPECT_TRUE(result->setFirstDownbeatIndex(0));
    EXPECT_EQ(result->getFirstDownbeatIndex(), 0);
}

TEST_F(CpolSENAResultTest, BeatArrayBoundsAndFields)
{
    fillBeats(3);
    EXPECT_EQ(result->getNumOfBeats(), 3);
    // The field index follows the order of setBeat's value arguments.
    EXPECT_EQ(result->getBeatValue(2, 0), 1.0f);
    EXPECT_EQ(result->getBeatValue(2, 1), 122.0f);
    EXPECT_EQ(result->getBeatValue(2, 2), 1.0f);

    // Out of range: beat, then field.
    for (int beat : {-1, 3})
    {
        EXPECT_FALSE(result->setBeat(beat, 9.0f, 9.0f, 9.0f)) << beat;
        EXPECT_EQ(result->getBeatValue(beat, 0), 0.0f) << beat;
    }
    EXPECT_EQ(result->getBeatValue(1, 3), 0.0f);
    EXPECT_EQ(result->getBeatValue(1, -1), 0.0f);

    // Refused counts keep the array and its contents.
    for (int n : {0, -1})
    {
        // Zero is refused as a count, so emptying the array takes reset.
        EXPECT_FALSE(result->setNumOfBeats(n)) << n;
        EXPECT_EQ(result->getNumOfBeats(), 3);
        EXPECT_EQ(result->getBeatValue(1, 0), 0.5f);
    }
}

TEST_F(CpolSENAResultTest, SetNumOfBeatsReplacesTheArrayAndNothingElse)
{
    ASSERT_TRUE(result->setTempo(100.0f));
    ASSERT_TRUE(result->setBeatsPerBar(8));
    ASSERT_TRUE(result->setFirstDownbeatIndex(2));
    fillBeats(5);
    ASSERT_TRUE(result->setNumOfBeats(3));
    EXPECT_EQ(result->getNumOfBeats(), 3);
    // Index 3 was valid in the array of five and is out of range in the new one of three.
    EXPECT_FALSE(result->setBeat(3, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(result->getTempo(), 100.0f);
    EXPECT_EQ(result->getBeatsPerBar(), 8);
    EXPECT_EQ(result->getFirstDownbeatIndex(), 2);

    EXPECT_TRUE(result->reset());
    EXPECT_EQ(result->getNumOfBeats(), 0);
    EXPECT_EQ(result->getTempo(), 0.0f);
    EXPECT_EQ(result->getBeatsPerBar(), 0);
    EXPECT_EQ(result->getFirstDownbeatIndex(), 0);
}

TEST_F(CpolSENAResultTest, BeatsNeverSetReadAsZeros)
{
    // A caller that sets fewer beats than it announced, or none, reads zeros
    // for the rest, whatever the memory held before.
    for (const int count : {1, 3, 1000})
    {
        {
            // The scope covers only setNumOfBeats, which therefore has to clear the 0xFF bytes
            // itself.
            DirtyMemoryHooks dirty;
            ASSERT_TRUE(result->setNumOfBeats(count));
        }
        ASSERT_TRUE(result->setBeat(0, 2.5f, 100.0f, 1.0f));
        EXPECT_EQ(result->getBeatValue(0, 0), 2.5f);
        for (int i = 1; i < count; ++i)
            for (int field = 0; field < 3; ++field)
                ASSERT_EQ(result->getBeatValue(i, field), 0.0f) << count << " " << i << " " << field;
    }
}

TEST_F(CpolSENAResultTest, FailedAllocationKeepsTheOldBeats)
{
    fillBeats(4);
    // The record is the first allocation, the entry block the second.
    for (int failAt : {1, 2})
    {
        CountingMemoryHooks memory(failAt);
        // The new array has to be complete before the old one is released. When the second
        // allocation fails, the record from the first must be freed again, hence no live blocks.
        EXPECT_THROW(result->setNumOfBeats(10), std::bad_alloc) << failAt;
        EXPECT_EQ(memory.live(), 0) << failAt;
        EXPECT_EQ(result->getNumOfBeats(), 4);
        EXPECT_EQ(result->getBeatValue(3, 0), 1.5f);
    }
    // The largest int as a count: a size in bytes computed in int would overflow, yet the call
    // must fail like any other allocation and keep the four beats.
    EXPECT_THROW(result->setNumOfBeats(0x7fffffff), std::bad_alloc);
    EXPECT_EQ(result->getNumOfBeats(), 4);
}

TEST(CpolSENAResult, CreateAndDestroyGoThroughTheAlignedAllocator)
{
    CpolSENAResultIf* result = nullptr;
    EXPECT_FALSE(CpolSENAResultIf::destroyInstance(result));
    {
        // Installed before creation, so that every block is counted both when allocated and when
        // freed.
        CountingMemoryHooks memory;
        ASSERT_TRUE(CpolSENAResultIf::createInstance(result));
        ASSERT_NE(result, nullptr);
        ASSERT_TRUE(result->setNumOfBeats(2));
        // One block for the object and two for its beats, the record and the entry block.
        EXPECT_EQ(memory.live(), 3);
        EXPECT_TRUE(CpolSENAResultIf::destroyInstance(result));
        EXPECT_EQ(result, nullptr);
        EXPECT_EQ(memory.live(), 0);
    }
}

} // namespace cpolSENAResultTest
