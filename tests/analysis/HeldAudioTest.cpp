#include "analysis/HeldAudio.h"

#include <gtest/gtest.h>

// How much audio a short file holds, as both notes say it.

namespace heldAudioTest
{
TEST(HeldAudio, SecondsUnlessTheyWouldReadZeroThenFrames)
{
    const struct
    {
        std::int64_t frames;
        double sampleRate;
        const char* text;
    } cases[] = {
        {220500, 44100.0, "5.00 s"}, {1, 44100.0, "1 frame"}, {7, 44100.0, "7 frames"}, {220, 44100.0, "220 frames"},
        {221, 44100.0, "0.01 s"},    {20, 4000.0, "0.01 s"},  {0, 44100.0, "0 frames"}, {19, 4000.0, "19 frames"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(describeHeldAudio(c.frames, c.sampleRate), c.text) << c.frames << " at " << c.sampleRate;
}
} // namespace heldAudioTest
