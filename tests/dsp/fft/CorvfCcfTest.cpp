/*
 * Tests how the table creates and destroys CorvfCcf_If objects: which lengths it accepts, which
 * FFT and buffers it asks for, and whether all of it is released. The fixture swaps the table's
 * FFT and float-buffer slots for recording functions that pass each call on to the original, and
 * puts the originals back afterwards. The tests then compare the recorded calls with the expected
 * ones. Running out of memory is staged with CountingMemoryHooks.
 */
#include "dsp/base/StatusCodes.h"
#include "dsp/fft/CorvfCcf_If.h"
#include "dsp/fft/CorvfFFT_If.h"
#include "dsp/memory/Destroyable.h"
#include "dsp/vectorops/VectorOps.h"

#include "tests/dsp/CountingMemoryHooks.h"

#include <gtest/gtest.h>

#include <climits>
#include <new>
#include <vector>

namespace
{
// One call of createFft or destroyFft. Destroying takes just the pointer, so its records carry 0
// in the first three fields.
struct FftCall
{
    int blockSize;
    int padFactor;
    int windowType;
    int status;
    // In a destroy record the object is already gone; the pointer serves for comparison and must
    // not be followed.
    CorvfFFT_If* fft;
};

// Records what the object asks of the table's FFT and buffer slots, passing
// every call on to the slot it replaced.
class CcfTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The records are static and outlive a test, so each test has to start by emptying them.
        clearRecords();
        // The originals must be read before the recorders go in; otherwise the recorders would
        // forward to themselves without end.
        s_createFft = vectorOps.createFft.get();
        s_destroyFft = vectorOps.destroyFft.get();
        s_allocFloats = vectorOps.allocFloats.get();
        s_freeFloats = vectorOps.freeFloats.get();
        vectorOps.createFft.set(createFft);
        vectorOps.destroyFft.set(destroyFft);
        vectorOps.allocFloats.set(allocFloats);
        vectorOps.freeFloats.set(freeFloats);
    }

    // Googletest also runs this after a failed ASSERT, so later tests get the original slots back.
    void TearDown() override
    {
        vectorOps.createFft.set(s_createFft);
        vectorOps.destroyFft.set(s_destroyFft);
        vectorOps.allocFloats.set(s_allocFloats);
        vectorOps.freeFloats.set(s_freeFloats);
    }

    static void clearRecords()
    {
        s_created.clear();
        s_destroyed.clear();
        s_floatCounts.clear();
        s_freedFloats = 0;
    }

    // The recorders are static members because a slot holds a plain function pointer, which has no
    // room for an object.
    static int createFft(CorvfFFT_If** out, int blockSize, int padFactor, int windowType)
    {
        const int status = s_createFft(out, blockSize, padFactor, windowType);
        // Recorded after the call, so a refused request shows up with its error status and the
        // pointer it left in *out.
        s_created.push_back({blockSize, padFactor, windowType, status, *out});
        return status;
    }

    static int destroyFft(CorvfFFT_If** p)
    {
        // Read before the call, which gets the address of the pointer and may change it.
        CorvfFFT_If* fft = *p;
        const int status = s_destroyFft(p);
        s_destroyed.push_back({0, 0, 0, status, fft});
        return status;
    }

    static float* allocFloats(int count)
    {
        // Noted before the call, so a request that then throws is counted as well.
        s_floatCounts.push_back(count);
        return s_allocFloats(count);
    }

    static void freeFloats(float** p)
    {
        // Null pointers are not counted, which lets the tests compare this number directly with
        // the number of buffers requested.
        if (*p != nullptr)
            ++s_freedFloats;
        s_freeFloats(p);
    }

    static inline std::vector<FftCall> s_created;
    static inline std::vector<FftCall> s_destroyed;
    static inline std::vector<int> s_floatCounts;
    static inline int s_freedFloats = 0;
    static inline VectorOpSlot<int(CorvfFFT_If**, int, int, int)>::Function s_createFft = nullptr;
    static inline VectorOpSlot<int(CorvfFFT_If**)>::Function s_destroyFft = nullptr;
    static inline VectorOpSlot<float*(int)>::Function s_allocFloats = nullptr;
    static inline VectorOpSlot<void(float**)>::Function s_freeFloats = nullptr;
};

// A non-null value that is not to be dereferenced. If the pointer is null after a failed creation,
// the creation must have cleared it.
CorvfCcf_If* stalePointer()
{
    static char stale;
    return reinterpret_cast<CorvfCcf_If*>(&stale);
}
} // namespace

TEST_F(CcfTest, RefusesLengthsOutsideOneToTwoToTheTwentyEighth)
{
    // Zero and 268435457 lie just outside the accepted range; the extreme values of int would
    // overflow if the length were doubled before it is checked.
    for (int length : {0, -1, INT_MIN, (1 << 28) + 1, INT_MAX})
    {
        CorvfCcf_If* ccf = stalePointer();
        EXPECT_EQ(vectorOps.createCcf(&ccf, length, 0), kDspInvalidArgument) << length;
        EXPECT_EQ(ccf, nullptr) << length;
    }
    // The refusal has to come before any FFT or buffer is requested, so there is nothing to undo.
    EXPECT_TRUE(s_created.empty());
    EXPECT_TRUE(s_floatCounts.empty());
}

// The FFT length is the smallest power of two not below twice the signal
// length; a length of 1 asks for an FFT of 2, which is refused, and the object
// is made without one.
TEST_F(CcfTest, MakesTheFftAndBuffersForTheLengthAndReleasesThem)
{
    struct Case
    {
        int length;
        int fftLength;
    };
    // Length 3 doubles to 6 and needs 8, length 4 gives exactly 8, length 5 doubles to 10 and
    // needs 16, and 1000 doubles to 2000 and needs 2048.
    for (const Case c : {Case{1, 2}, Case{2, 4}, Case{3, 8}, Case{4, 8}, Case{5, 16}, Case{1000, 2048}})
    {
        SCOPED_TRACE(c.length);
        clearRecords();
        CorvfCcf_If* ccf = nullptr;
        ASSERT_EQ(vectorOps.createCcf(&ccf, c.length, 42), kDspSuccess);
        ASSERT_NE(ccf, nullptr);
        ASSERT_EQ(s_created.size(), 1u);
        const FftCall made = s_created[0];
        EXPECT_EQ(made.blockSize, c.fftLength);
        EXPECT_EQ(made.padFactor, 1);
        EXPECT_EQ(made.windowType, CorvfFFT_If::kWindowRectangular);
        const bool hasFft = c.length > 1;
        EXPECT_EQ(made.status, hasFft ? kDspSuccess : kDspInvalidArgument);
        EXPECT_EQ(made.fft != nullptr, hasFft);
        // The FFT may request float buffers of its own, so the two belonging to the object are
        // taken from the end of the list.
        ASSERT_GE(s_floatCounts.size(), 2u);
        EXPECT_EQ(s_floatCounts[s_floatCounts.size() - 1], c.fftLength);
        EXPECT_EQ(s_floatCounts[s_floatCounts.size() - 2], c.fftLength);

        // destroyInstance works on a pointer to the base class and clears that one; ccf keeps its
        // old value and must not be used afterwards.
        CDestroyable* object = ccf;
        EXPECT_EQ(vectorOps.destroyInstance(&object), kDspSuccess);
        EXPECT_EQ(object, nullptr);
        ASSERT_EQ(s_destroyed.size(), 1u);
        // For length 1 the destroy call is still made, with a null pointer, and reports
        // kDspInvalidArgument.
        EXPECT_EQ(s_destroyed[0].fft, made.fft);
        EXPECT_EQ(s_destroyed[0].status, hasFft ? kDspSuccess : kDspInvalidArgument);
        EXPECT_EQ(s_freedFloats, static_cast<int>(s_floatCounts.size())); // window of the FFT and both buffers
    }
}

TEST_F(CcfTest, AllocationFailureThrowsAndLeavesNothingBehind)
{
    int failures = 0;
    // Has no upper limit: each round lets one more allocation succeed, until creation works and
    // the loop ends.
    for (int failAt = 1;; ++failAt)
    {
        CountingMemoryHooks memory(failAt);
        CorvfCcf_If* ccf = stalePointer();
        try
        {
            ASSERT_EQ(vectorOps.createCcf(&ccf, 100, 0), kDspSuccess);
        }
        catch (const std::bad_alloc&)
        {
            // The caller's pointer must be null even though the function left by an exception, or
            // the caller could delete a stale address.
            EXPECT_EQ(ccf, nullptr) << failAt;
            EXPECT_EQ(memory.live(), 0) << failAt;
            ++failures;
            continue;
        }
        // A plain delete must also give back the FFT and the buffers, as the live count shows.
        delete ccf;
        EXPECT_EQ(memory.live(), 0);
        break;
    }
    EXPECT_GE(failures, 4); // the object, the FFT, both buffers
}

// The longest accepted length gets past the checks and then needs memory.
TEST_F(CcfTest, LongestLengthIsAccepted)
{
    // The first allocation already fails, so the test does not need the buffers of 2^29 floats, 2
    // GiB each, that this length calls for. Getting bad_alloc instead of kDspInvalidArgument shows
    // that the length was accepted.
    CountingMemoryHooks memory(1);
    CorvfCcf_If* ccf = stalePointer();
    EXPECT_THROW(vectorOps.createCcf(&ccf, 1 << 28, 0), std::bad_alloc);
    EXPECT_EQ(ccf, nullptr);
}
