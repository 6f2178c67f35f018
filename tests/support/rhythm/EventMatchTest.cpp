/*
 * Pins matchEvents, which pairs estimated times with reference times inside a window and scores
 * the pairing. Lists built by the helpers are first checked against F values from an outside
 * scorer; short hand-written lists then fix the matching rule, the error figures and the empty
 * case. The seeded helpers must go on drawing the same numbers in the same order, because the
 * expected scores depend on them.
 */
#include "support/rhythm/EventMatch.h"
#include "support/rhythm/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
using rhythm::kBeatWindow;
using rhythm::matchEvents;

// Every 0.5 s from 0 to 29.5 s, the reference of the scoring script's
// self-test.
std::vector<double> everyHalfSecond(int count, double step = 0.5, double shift = 0.0)
{
    std::vector<double> t;
    for (int i = 0; i < count; ++i)
        t.push_back(i * step + shift);
    return t;
}

// The script rebuilds these with its copy of the generator.
std::vector<double> jittered(const std::vector<double>& reference, std::uint64_t seed, double width)
{
    // width is the whole spread, half to either side, so 0.16 gives the 80 ms of the table below.
    rhythm::Random rng(seed);
    std::vector<double> t;
    for (double r : reference)
        t.push_back(r + (rng.uniform() - 0.5) * width);
    return t;
}

std::vector<double> randomTimes(std::uint64_t seed, int count)
{
    rhythm::Random rng(seed);
    std::vector<double> t;
    for (int i = 0; i < count; ++i)
        t.push_back(rng.uniform() * 30.0);
    std::ranges::sort(t);
    return t;
}

TEST(EventMatch, FMeasureAgreesWithMirEval)
{
    const std::vector<double> ref = everyHalfSecond(60);
    std::vector<double> dropped = ref;
    dropped.erase(dropped.begin() + 30);
    std::vector<double> twice = ref;
    // The copies go after the whole reference, so this list is not in time order.
    for (double r : ref)
        twice.push_back(r + 0.03);

    // F from mir_eval 0.7's beat.f_measure (tools/eval/beats_score.py --self-test).
    const struct
    {
        std::string name;
        std::vector<double> estimate;
        double f;
    } cases[] = {
        {"reference", ref, 1.0},
        {"shifted 60 ms", everyHalfSecond(60, 0.5, 0.06), 1.0},
        {"shifted 80 ms", everyHalfSecond(60, 0.5, 0.08), 0.0},
        {"off-beat", everyHalfSecond(60, 0.5, 0.25), 0.0},
        {"double tempo", everyHalfSecond(120, 0.25), 0.6666666666666666},
        {"half tempo", everyHalfSecond(30, 1.0), 0.6666666666666666},
        {"one dropped", dropped, 0.9915966386554621},
        {"empty", {}, 0.0},
        {"each twice 30 ms apart", twice, 0.6666666666666666},
        {"jittered 80 ms seed 1", jittered(ref, 1, 0.16), 0.9},
        {"jittered 120 ms seed 2", jittered(ref, 2, 0.24), 0.7},
        {"random 60 seed 3", randomTimes(3, 60), 0.20000000000000004},
        {"random 90 seed 4", randomTimes(4, 90), 0.3066666666666667},
    };
    // F equals twice the matches over the sum of both lengths: double tempo matches 60 of 120
    // estimates, 120 / 180 = 0.667, and one dropped gives 118 / 119 = 0.9916.
    for (const auto& c : cases)
        EXPECT_NEAR(matchEvents(ref, c.estimate, kBeatWindow).fMeasure, c.f, 1e-9) << c.name;
}

TEST(EventMatch, OnsetWindowIsNarrower)
{
    const std::vector<double> ref = everyHalfSecond(60);
    // 40 ms falls inside this window and 60 ms outside, though the beat window above accepts 60
    // ms.
    EXPECT_EQ(matchEvents(ref, everyHalfSecond(60, 0.5, 0.04), rhythm::kOnsetWindow).fMeasure, 1.0);
    EXPECT_EQ(matchEvents(ref, everyHalfSecond(60, 0.5, 0.06), rhythm::kOnsetWindow).fMeasure, 0.0);
}

TEST(EventMatch, MatchingIsOneToOneAndMaximal)
{
    // Two estimates near one reference count once.
    const std::vector<double> one{1.0};
    const rhythm::EventMatch twoNearOne = matchEvents(one, std::vector<double>{0.98, 1.01}, kBeatWindow);
    EXPECT_EQ(twoNearOne.matched, 1);
    EXPECT_DOUBLE_EQ(twoNearOne.precision, 0.5);
    EXPECT_DOUBLE_EQ(twoNearOne.recall, 1.0);

    // Pairing each estimate with its nearest reference would pair only one
    // of these; the maximum pairs both.
    const rhythm::EventMatch crossed =
        matchEvents(std::vector<double>{0.0, 0.1}, std::vector<double>{0.06, 0.13}, kBeatWindow);
    // 0.06 is nearer to 0.1 (40 ms) than to 0.0 (60 ms), but 0.13 can reach only 0.1, so 0.06 has
    // to give way.
    EXPECT_EQ(crossed.matched, 2);
    EXPECT_DOUBLE_EQ(crossed.fMeasure, 1.0);

    // Order of the input does not matter.
    EXPECT_EQ(matchEvents(std::vector<double>{0.1, 0.0}, std::vector<double>{0.13, 0.06}, kBeatWindow).matched, 2);
}

TEST(EventMatch, ReportsTheErrorsOfTheMatchedPairs)
{
    const std::vector<double> ref{1.0, 2.0, 3.0, 4.0};
    const rhythm::EventMatch m = matchEvents(ref, std::vector<double>{1.01, 1.97, 3.04, 4.5}, kBeatWindow);
    // 4.5 has no partner and is left out of the errors 0.01, 0.03 and 0.04; otherwise the maximum
    // would be 0.5.
    EXPECT_EQ(m.matched, 3);
    EXPECT_NEAR(m.medianError, 0.03, 1e-12);
    EXPECT_NEAR(m.maxError, 0.04, 1e-12);

    const rhythm::EventMatch even = matchEvents(ref, std::vector<double>{1.01, 1.97, 3.04, 4.06}, kBeatWindow);
    // With four errors the median is the mean of the middle two, (0.03 + 0.04) / 2.
    EXPECT_NEAR(even.medianError, 0.035, 1e-12);
    EXPECT_NEAR(even.maxError, 0.06, 1e-12);
}

TEST(EventMatch, EmptyListsScoreZero)
{
    const std::vector<double> some{1.0, 2.0};
    for (const auto& [ref, est] : {std::pair{std::vector<double>{}, some}, std::pair{some, std::vector<double>{}},
                                   std::pair{std::vector<double>{}, std::vector<double>{}}})
    {
        // A plain division by an empty list's length would give NaN, which fails these
        // comparisons. Two empty lists score zero as well, not a perfect match.
        const rhythm::EventMatch m = matchEvents(ref, est, kBeatWindow);
        EXPECT_EQ(m.matched, 0);
        EXPECT_EQ(m.fMeasure, 0.0);
        EXPECT_EQ(m.precision, 0.0);
        EXPECT_EQ(m.recall, 0.0);
    }
}
} // namespace
