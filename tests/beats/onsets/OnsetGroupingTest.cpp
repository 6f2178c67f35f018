/*
 * Checks how groupOnsets merges onsets that lie closer together than a distance. Each test lists
 * position and value pairs, passes them through grouped, which fills a CBeatMarks, groups it in
 * place and reads it back, and compares the survivors with expectOnsets. The expected values
 * follow one rule: a group sums its members, and its head gets 1 - exp(-3 * sum / largest sum).
 * The strongest onset picks its members first, and an onset once taken counts for no other group.
 */
#include "beats/marks/CBeatMarks.h"
#include "beats/onsets/OnsetGrouping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace onsetGroupingTest
{
namespace
{
using Onsets = std::vector<std::pair<int, float>>;

Onsets grouped(const Onsets& onsets, int mergeDistance)
{
    CBeatMarks list;
    for (const auto& [position, value] : onsets)
        EXPECT_EQ(list.addOnset(position, value), 0);
    groupOnsets(list, mergeDistance);
    Onsets out;
    BeatMark* marks = nullptr;
    list.getMarks(&marks);
    for (int k = 0; k < list.getNumOfMarks(); ++k)
    {
        // The marks are read only after grouping, so position and value are those of the surviving
        // heads.
        out.emplace_back(marks[k].position, marks[k].value);
        EXPECT_EQ(marks[k].tempo, 0.0f);
        EXPECT_EQ(marks[k].weight, 0.0f);
    }
    return out;
}

// Returns void because ASSERT_EQ needs it; stopping on a size mismatch keeps the loop from
// indexing past the end of expected.
void expectOnsets(const Onsets& actual, const Onsets& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t k = 0; k < actual.size(); ++k)
    {
        EXPECT_EQ(actual[k].first, expected[k].first) << k;
        EXPECT_NEAR(actual[k].second, expected[k].second, 1e-4) << k;
    }
}
} // namespace

// The sums are 2.0, 0.9, 0.8 and 0.7, so 120 ms gets 1 - exp(-3 * 0.9 / 2.0) = 0.7408.
TEST(OnsetGrouping, EveryGroupWithAPositiveValueKeepsItsHead)
{
    // Positions in ms, merge distance 50 ms. The group around 40 ms also takes
    // 80 ms; 120 ms then heads a group of its own that meets the taken 80 ms,
    // and two isolated onsets follow.
    expectOnsets(grouped({{0, 0.5f}, {40, 1.0f}, {80, 0.5f}, {120, 0.9f}, {1000, 0.8f}, {2000, 0.7f}}, 50),
                 {{40, 0.9502f}, {120, 0.7408f}, {1000, 0.6988f}, {2000, 0.6501f}});
}

TEST(OnsetGrouping, Cases)
{
    // The group with the largest sum has ratio 1 and so gets this value, about 0.9502, whatever
    // its size: a lone onset of 0.2 gets it too.
    const float top = 1.0f - std::exp(-3.0f);
    const struct
    {
        const char* name;
        Onsets in;
        Onsets out;
    } cases[] = {
        {"empty", {}, {}},
        {"a single onset", {{500, 0.2f}}, {{500, top}}},
        {"equal values: the first is the head", {{0, 0.5f}, {10, 0.5f}}, {{0, top}}},
        {"the distance is exclusive", {{0, 1.0f}, {50, 1.0f}}, {{0, top}, {50, top}}},
        {"equal positions join", {{100, 1.0f}, {100, 1.0f}, {100, 1.0f}}, {{100, top}}},
        {"nothing positive", {{0, 0.0f}, {100, -1.0f}}, {}},
        {"a negative neighbour lowers its group's sum",
         {{0, 2.0f}, {100, 1.0f}, {120, -0.5f}},
         {{0, top}, {100, 1.0f - std::exp(-3.0f * 0.5f / 2.0f)}}},
        {"a group outweighed by a negative neighbour vanishes", {{0, 2.0f}, {100, 1.0f}, {120, -1.5f}}, {{0, top}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        expectOnsets(grouped(c.in, 50), c.out);
    }
}

TEST(OnsetGrouping, AChainOfCloseOnsetsIsGroupedAroundItsStrongest)
{
    // Each onset is within reach of its neighbours but not of theirs.
    const Onsets chain = {{0, 0.3f}, {40, 0.6f}, {80, 0.4f}, {120, 0.8f}, {160, 0.2f}, {200, 0.5f}};
    // 120 takes 80 and 160 (sum 1.4); 40 takes 0 (0.9); 200 is alone (0.5).
    const float g = 1.4f;
    // The heads come back in order of position, although 120 was chosen first.
    expectOnsets(grouped(chain, 50), {{40, 1.0f - std::exp(-3.0f * 0.9f / g)},
                                      {120, 1.0f - std::exp(-3.0f)},
                                      {200, 1.0f - std::exp(-3.0f * 0.5f / g)}});
}

} // namespace onsetGroupingTest
