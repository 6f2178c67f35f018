/*
 * Checks the ring buffer's creation, its refusals, its cleanup after failed allocations and its
 * queue behaviour. Allocation hooks count what is requested and released on the failing paths. The
 * last test runs the ring beside a std::deque, comparing contents on each peek and the fill after
 * each step.
 */
#include "dsp/base/StatusCodes.h"
#include "dsp/buffers/CRingBuffer.h"
#include "tests/dsp/CountingMemoryHooks.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <deque>
#include <new>
#include <random>
#include <vector>

namespace
{
// Not null and never dereferenced, so a later comparison with nullptr fails if createInstance left
// the caller's pointer alone.
CRingBuffer* const kSentinel = reinterpret_cast<CRingBuffer*>(std::uintptr_t{8});
} // namespace

TEST(CRingBuffer, RoundsUpToAPowerOfTwoAndStartsEmptyAndZeroed)
{
    const struct
    {
        int asked, size;
    } cases[] = {{1, 1}, {2, 2}, {3, 4}, {1000, 1024}, {1024, 1024}, {1025, 2048}};
    for (const auto& c : cases)
    {
        CRingBuffer* ring = kSentinel;
        ASSERT_EQ(CRingBuffer::createInstance(&ring, c.asked), kDspSuccess) << c.asked;
        EXPECT_EQ(ring->size, c.size) << c.asked;
        EXPECT_EQ(ring->mask, c.size - 1) << c.asked;
        EXPECT_EQ(ring->readIndex, 0);
        EXPECT_EQ(ring->writeIndex, 0);
        EXPECT_EQ(ring->getFill(), 0);
        for (int i = 0; i < ring->size; ++i)
            ASSERT_EQ(ring->data[i], 0.0f) << c.asked << " at " << i;
        CRingBuffer::destroy(&ring);
        EXPECT_EQ(ring, nullptr);
    }
    CRingBuffer* none = nullptr;
    CRingBuffer::destroy(&none);
}

TEST(CRingBuffer, RefusesSizesOutOfRangeWithoutAllocating)
{
    CountingMemoryHooks hooks;
    // 2^30 is the largest power of two an int holds, so one more could only round up to 2^31,
    // which overflows.
    for (int size : {0, -1, INT_MIN, (1 << 30) + 1, INT_MAX})
    {
        CRingBuffer* ring = kSentinel;
        EXPECT_EQ(CRingBuffer::createInstance(&ring, size), kDspInvalidArgument) << size;
        EXPECT_EQ(ring, nullptr) << size;
    }
    EXPECT_EQ(hooks.allocations(), 0);
}

TEST(CRingBuffer, AFailedAllocationFreesWhatWasBuiltAndPassesBadAllocOn)
{
    {
        // The object succeeds, its data fails.
        CountingMemoryHooks hooks(2);
        CRingBuffer* ring = kSentinel;
        EXPECT_THROW(CRingBuffer::createInstance(&ring, 64), std::bad_alloc);
        EXPECT_EQ(ring, nullptr);
        // The failed second request is counted too, so two allocations stand against one release,
        // that of the object.
        EXPECT_EQ(hooks.allocations(), 2);
        EXPECT_EQ(hooks.releases(), 1);
    }
    {
        // 2^30 floats do not fit the allocator's int byte count.
        CountingMemoryHooks hooks;
        CRingBuffer* ring = kSentinel;
        EXPECT_THROW(CRingBuffer::createInstance(&ring, 1 << 30), std::bad_alloc);
        EXPECT_EQ(ring, nullptr);
        EXPECT_EQ(hooks.allocations(), hooks.releases());
    }
}

// Random pushes, peeks and skips, filling the ring up to its capacity of
// size - 1 and wrapping many times, against a queue.
TEST(CRingBuffer, BehavesAsABoundedQueueAcrossWrapArounds)
{
    CRingBuffer* ring = nullptr;
    ASSERT_EQ(CRingBuffer::createInstance(&ring, 13), kDspSuccess);
    // 13 rounds up to 16, so 15 floats fit; a sixteenth would bring the indices together again,
    // which is how an empty ring looks.
    const int capacity = ring->size - 1;
    std::deque<float> model;
    std::mt19937 rng(7);
    std::vector<float> buffer(ring->size);
    // Each pushed value is new, so a misplaced one shows. At most 5000 * 15 = 75000 are pushed,
    // far below 2^24, so adding 1 stays exact in float.
    float next = 1.0f;
    int fullCount = 0;

    for (int step = 0; step < 5000; ++step)
    {
        // These bound the draws below: no push overfills the ring, and no peek or skip asks for
        // more than it holds.
        const int free = capacity - static_cast<int>(model.size());
        const int held = static_cast<int>(model.size());
        switch (rng() % 3)
        {
        case 0:
        {
            const int n = std::uniform_int_distribution<int>(0, free)(rng);
            for (int i = 0; i < n; ++i)
            {
                buffer[i] = next;
                model.push_back(next);
                next += 1.0f;
            }
            ring->push(buffer.data(), n);
            break;
        }
        case 1:
        {
            const int n = std::uniform_int_distribution<int>(0, held)(rng);
            ring->peek(buffer.data(), n);
            for (int i = 0; i < n; ++i)
                ASSERT_EQ(buffer[i], model[i]) << "step " << step;
            break;
        }
        default:
        {
            const int n = std::uniform_int_distribution<int>(0, held)(rng);
            ring->skip(n);
            model.erase(model.begin(), model.begin() + n);
            break;
        }
        }
        // Runs after a peek as well, which leaves the model alone, so a peek that consumed
        // anything would fail here.
        ASSERT_EQ(ring->getFill(), static_cast<int>(model.size())) << "step " << step;
        fullCount += ring->getFill() == capacity;
    }
    EXPECT_GT(fullCount, 0);
    CRingBuffer::destroy(&ring);
}
