/*
 * Checks describeUnsupportedAudio against a table of sample rates and channel counts, where an
 * empty text means accepted and any other must match word for word.
 */
#include "dsp/signal/AudioInputLimits.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace
{
TEST(AudioInputLimits, AcceptsTheDocumentedRangeAndNamesWhatItRefuses)
{
    // NaN compares false with both limits, so a check written as "below the minimum or above the
    // maximum" would let it through.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        double rate;
        int channels;
        const char* refusal; // empty when accepted
    };
    // Both ends of each range are accepted. A refused row breaks just one limit, so the table does
    // not fix which complaint wins when both are broken. The 3999.5 row shows that a fraction is
    // neither rounded up to the limit nor dropped from the text.
    const Case cases[] = {
        {4000.0, 1, ""},
        {44100.0, 2, ""},
        {768000.0, 1024, ""},
        {0.0, 1, "the sample rate of 0 Hz lies outside the supported 4000 Hz to 768000 Hz"},
        {1.0, 1, "the sample rate of 1 Hz lies outside the supported 4000 Hz to 768000 Hz"},
        {3999.5, 1, "the sample rate of 3999.5 Hz lies outside the supported 4000 Hz to 768000 Hz"},
        {768001.0, 1, "the sample rate of 768001 Hz lies outside the supported 4000 Hz to 768000 Hz"},
        {-44100.0, 1, "the sample rate of -44100 Hz lies outside the supported 4000 Hz to 768000 Hz"},
        {nan, 1, "the sample rate of nan Hz lies outside the supported 4000 Hz to 768000 Hz"},
        {inf, 1, "the sample rate of inf Hz lies outside the supported 4000 Hz to 768000 Hz"},
        {44100.0, 0, "the channel count of 0 lies outside the supported 1 to 1024"},
        {44100.0, -1, "the channel count of -1 lies outside the supported 1 to 1024"},
        {44100.0, 1025, "the channel count of 1025 lies outside the supported 1 to 1024"},
        {44100.0, 1000000000, "the channel count of 1000000000 lies outside the supported 1 to 1024"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describeUnsupportedAudio(c.rate, c.channels), std::string(c.refusal)) << c.rate << " " << c.channels;
}
} // namespace
