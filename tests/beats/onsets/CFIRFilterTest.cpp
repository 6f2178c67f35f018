/*
 * Pushes single samples through a CFIRFilter and compares the outputs exactly, which works because
 * these kernel values and their sums are exact in float. One instance serves both rounds and the
 * overlap check, so each stage relies on the reset before it.
 */
#include "beats/base/StatusCodes.h"
#include "beats/onsets/CFIRFilter.h"

#include <gtest/gtest.h>

#include <memory>

namespace cFIRFilterTest
{
using orvOnsetTracking::CFIRFilter;

TEST(CFIRFilter, TheImpulseResponseIsTheKernel)
{
    const float kernel[] = {0.5f, -1.0f, 2.0f, 0.25f, 3.0f};
    CFIRFilter* raw = nullptr;
    ASSERT_EQ(CFIRFilter::createInstance(raw, kernel, 5), kBeatSuccess);
    std::unique_ptr<CFIRFilter> filter(raw);

    for (int round = 0; round < 2; ++round)
    {
        EXPECT_EQ(filter->process(1.0f), kernel[0]);
        for (int i = 1; i < 5; ++i)
            EXPECT_EQ(filter->process(0.0f), kernel[i]) << i;
        // The sixth sample finds the impulse already past all five taps.
        EXPECT_EQ(filter->process(0.0f), 0.0f);

        // A history left half full is forgotten by reset.
        filter->process(7.0f);
        filter->process(3.0f);
        filter->reset();
    }
    // Two impulses overlap and add.
    EXPECT_EQ(filter->process(2.0f), 1.0f);
    // The older 2 now meets kernel[1], giving -2, and the new 1 meets kernel[0], giving 0.5.
    EXPECT_EQ(filter->process(1.0f), -2.0f + 0.5f);
    EXPECT_EQ(filter->process(0.0f), 4.0f - 1.0f);
}

TEST(CFIRFilter, RefusesANullKernelOrAnEmptyOne)
{
    const float kernel[] = {1.0f};
    // A non-null start value shows that a refusal overwrites the pointer.
    CFIRFilter* filter = reinterpret_cast<CFIRFilter*>(std::uintptr_t{8});
    EXPECT_EQ(CFIRFilter::createInstance(filter, nullptr, 1), kBeatInvalidArgument);
    EXPECT_EQ(filter, nullptr);
    EXPECT_EQ(CFIRFilter::createInstance(filter, kernel, 0), kBeatInvalidArgument);
    EXPECT_EQ(filter, nullptr);
}

} // namespace cFIRFilterTest
