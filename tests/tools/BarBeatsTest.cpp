// The analyser's beats: the tracker's half-beat marks at the first
// downbeat's parity, numbered within their bar.

#include "tools/analyse/BarBeats.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Marks at 0, 1, 2, ... seconds: a beat's time is its mark's index.
std::vector<float> marks(int count)
{
    std::vector<float> times;
    for (int i = 0; i < count; ++i)
        times.push_back(static_cast<float>(i));
    return times;
}

std::vector<float> timesOf(const std::vector<BarBeat>& beats)
{
    std::vector<float> times;
    for (const BarBeat& beat : beats)
        times.push_back(beat.time);
    return times;
}

std::vector<int> placesOf(const std::vector<BarBeat>& beats)
{
    std::vector<int> places;
    for (const BarBeat& beat : beats)
        places.push_back(beat.beatInBar);
    return places;
}
} // namespace

TEST(BarBeats, AreTheMarksOfTheDownbeatsParityNumberedInTheirBar)
{
    const struct
    {
        const char* name;
        int marks;
        int marksPerBar;
        int firstDownbeat;
        std::vector<float> times;
        std::vector<int> places;
    } cases[] = {
        {"4/4 from the first mark", 12, 8, 0, {0, 2, 4, 6, 8, 10}, {1, 2, 3, 4, 1, 2}},
        // The marks before the first downbeat end the bar before it.
        {"4/4, downbeat on mark 5", 14, 8, 5, {1, 3, 5, 7, 9, 11, 13}, {3, 4, 1, 2, 3, 4, 1}},
        {"3/4, downbeat on mark 2", 12, 6, 2, {0, 2, 4, 6, 8, 10}, {3, 1, 2, 3, 1, 2}},
        // Five half beats hold no whole beats: two bars make one of five.
        {"five marks a bar", 12, 5, 1, {1, 3, 5, 7, 9, 11}, {1, 2, 3, 4, 5, 1}},
        {"no bar found", 5, 0, 0, {0, 2, 4}, {0, 0, 0}},
        {"no marks", 0, 8, 3, {}, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<BarBeat> beats = beatsOfMarks(marks(c.marks), c.marksPerBar, c.firstDownbeat);
        EXPECT_EQ(timesOf(beats), c.times);
        EXPECT_EQ(placesOf(beats), c.places);
    }
}

TEST(BarBeats, BeatsPerBarAreHalfTheMarksOrTheOddCountTakenTwice)
{
    EXPECT_EQ(beatsPerBarOf(8), 4);
    EXPECT_EQ(beatsPerBarOf(6), 3);
    EXPECT_EQ(beatsPerBarOf(2), 1);
    EXPECT_EQ(beatsPerBarOf(5), 5);
    EXPECT_EQ(beatsPerBarOf(0), 0);
}
