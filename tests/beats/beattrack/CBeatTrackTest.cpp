#include "beats/base/StatusCodes.h"
#include "beats/beattrack/CBeatTrack.h"
#include "beats/marks/CBeatMarks.h"
#include "tests/beats/beattrack/BeatTrackSequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace cBeatTrackTest
{
namespace
{
constexpr int kRate = 44100;
constexpr const float (&kFactors)[CBeatTrack::kNumOfHypotheses] = CBeatTrack::kPeriodFactors;
constexpr float kTempoSeconds = CBeatTrack::kTempoSeconds;

// The score smoothing at a main tempo, with tempo-dependent smoothing on.
double smoothingAt(float tempo)
{
    const float c = std::max(0.0f, CBeatTrack::kSmoothingTempo - tempo) / CBeatTrack::kSmoothingSpan;
    return std::max(CBeatTrack::kLeastSmoothing, CBeatTrack::kScoreSmoothing - CBeatTrack::kSmoothingDepth * (c * c));
}

// The tempo's memory in an update at a tempo, with tempo-dependent smoothing on.
double tempoMemoryAt(float tempo)
{
    const float c = std::max(0.0f, CBeatTrack::kTempoMemoryTempo - tempo) * CBeatTrack::kTempoMemoryScale;
    return c * c + CBeatTrack::kTempoMemoryBase;
}

std::vector<int> evenlySpaced(int first, int step, int count)
{
    std::vector<int> positions;
    for (int k = 0; k < count; ++k)
        positions.push_back(first + k * step);
    return positions;
}

// A tracker over its own onset and beat lists.
struct Rig
{
    CBeatMarks onsets;
    CBeatMarks beats;
    std::unique_ptr<CBeatTrackIf> tracker;

    Rig(const std::vector<int>& positions, float tempo, int rate = kRate, const std::vector<float>& values = {})
    {
        for (std::size_t k = 0; k < positions.size(); ++k)
            EXPECT_EQ(onsets.addOnset(positions[k], values.empty() ? 1.0f : values[k]), kBeatSuccess);
        CBeatTrackIf* raw = nullptr;
        EXPECT_EQ(CBeatTrack::createInstance(raw, &onsets, &beats, tempo, rate), kBeatSuccess);
        tracker.reset(raw);
    }

    BeatTrackHypothesis* hypotheses(float* exponent = nullptr)
    {
        BeatTrackHypothesis* h = nullptr;
        EXPECT_EQ(tracker->getHypotheses(&h, exponent), 7);
        return h;
    }

    std::vector<BeatMark> marks()
    {
        BeatMark* m = nullptr;
        beats.getMarks(&m);
        return {m, m + beats.getNumOfMarks()};
    }
};

// The seven records a seeding would make for a base period, at the stream's
// start and with one score.
std::array<BeatTrackHypothesis, 7> recordsFor(float base, float score)
{
    std::array<BeatTrackHypothesis, 7> h{};
    for (std::size_t i = 0; i < h.size(); ++i)
    {
        const float f = kFactors[i];
        h[i] = {0, 0.0f, f * base, f * base, f, 1.0f / f, kTempoSeconds * kRate / base, score, 0.0f};
    }
    return h;
}

bool sameBits(const std::vector<BeatMark>& a, const std::vector<BeatMark>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t k = 0; k < a.size(); ++k)
    {
        if (std::bit_cast<std::array<std::uint32_t, 4>>(a[k]) != std::bit_cast<std::array<std::uint32_t, 4>>(b[k]))
            return false;
    }
    return true;
}

bool sameBits(const BeatTrackHypothesis* a, const BeatTrackHypothesis* b)
{
    for (int i = 0; i < 7; ++i)
    {
        if (std::bit_cast<std::array<std::uint32_t, 9>>(a[i]) != std::bit_cast<std::array<std::uint32_t, 9>>(b[i]))
            return false;
    }
    return true;
}
} // namespace

TEST(CBeatTrack, RefusesNullListsAndRecords)
{
    Rig rig(evenlySpaced(0, 1000, 10), 120.0f);
    CBeatMarks list;
    CBeatTrackIf* tracker = rig.tracker.get();
    EXPECT_EQ(CBeatTrack::createInstance(tracker, nullptr, &list, 120.0f, kRate), kBeatInvalidArgument);
    EXPECT_EQ(tracker, nullptr);
    EXPECT_EQ(CBeatTrack::createInstance(tracker, &list, nullptr, 120.0f, kRate), kBeatInvalidArgument);
    EXPECT_EQ(tracker, nullptr);

    EXPECT_EQ(rig.tracker->init(0.0f, nullptr, 1.0f, 0, true), kBeatInvalidArgument);
    EXPECT_EQ(rig.tracker->initWithGain(0.0f, 2.0f, nullptr, 1.0f, 0), kBeatInvalidArgument);
}

TEST(CBeatTrack, SeedsSevenHypothesesFromTheTempoOrTheOnsetIntervals)
{
    const struct
    {
        const char* name;
        std::vector<int> positions;
        float tempo;
        float base; // samples
        float score;
    } cases[] = {
        {"tempo 120", evenlySpaced(500, 3000, 8), 120.0f, 11025.0f, CBeatTrack::kSeedScore},
        {"every 0.1 s: 300 BPM takes in the next interval", evenlySpaced(0, 4410, 8), 0.0f, 8820.0f, 0.0f},
        {"every 1 s: folded up to 120", evenlySpaced(0, 44100, 8), 0.0f, 11025.0f, 0.0f},
        {"every 6300 samples: 210 BPM takes in the next", evenlySpaced(0, 6300, 8), 0.0f, 12600.0f, 0.0f},
        {"intervals 25000 then 20000", {0, 25000, 45000, 70000, 90000, 115000}, 0.0f, 12500.0f, 0.25f},
        {"six onsets: only the five intervals that exist", evenlySpaced(0, 1000, 6), 0.0f, 10000.0f, 0.0f},
        {"seven onsets: six intervals", evenlySpaced(0, 1000, 7), 0.0f, 12000.0f, 0.0f},
        {"repeated positions: no interval, 120 BPM", std::vector<int>(8, 7000), 0.0f, 11025.0f, CBeatTrack::kSeedScore},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Rig rig(c.positions, c.tempo);
        EXPECT_EQ(rig.tracker->adaptHypotheses(), kBeatSuccess);
        EXPECT_EQ(rig.beats.getNumOfMarks(), 0);
        const BeatTrackHypothesis* h = rig.hypotheses();
        const auto first = static_cast<float>(c.positions.front());
        for (int i = 0; i < 7; ++i)
        {
            SCOPED_TRACE(i);
            const float f = kFactors[i];
            EXPECT_EQ(h[i].iOnsetIndex, 0);
            EXPECT_EQ(h[i].fPeriodFactor, f);
            EXPECT_EQ(h[i].fInvFactor, 1.0f / f);
            EXPECT_EQ(h[i].fPeriod, f * c.base);
            EXPECT_EQ(h[i].fLastBeatPos, first);
            EXPECT_EQ(h[i].fNextBeatPos, first + f * c.base);
            EXPECT_FLOAT_EQ(h[i].fTempo, kTempoSeconds * kRate / c.base);
            EXPECT_FLOAT_EQ(h[i].fScore, c.score);
            EXPECT_EQ(h[i].fMatchWeight, 0.0f);
        }
    }
}

TEST(CBeatTrack, LearningCallsSeedThenLearn)
{
    {
        SCOPED_TRACE("five onsets: nothing happens");
        Rig rig(evenlySpaced(0, 11025, 5), 120.0f);
        EXPECT_EQ(rig.tracker->adaptHypotheses(), kBeatSuccess);
        EXPECT_EQ(rig.tracker->adaptHypotheses(), kBeatSuccess);
        EXPECT_EQ(rig.beats.getNumOfMarks(), 0);
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(rig.hypotheses()[i].fPeriodFactor, 0.0f);
    }
    {
        SCOPED_TRACE("six onsets: the first call seeds, the second learns");
        Rig rig(evenlySpaced(0, 22050, 6), 120.0f);
        EXPECT_EQ(rig.tracker->adaptHypotheses(), kBeatSuccess);
        EXPECT_EQ(rig.hypotheses()[2].fPeriod, 11025.0f);
        EXPECT_EQ(rig.beats.getNumOfMarks(), 0);
        EXPECT_EQ(rig.tracker->adaptHypotheses(), kBeatSuccess);
        EXPECT_GT(rig.beats.getNumOfMarks(), 0);
    }
    {
        // The six-fold hypothesis (index 4) predicts past the last onset, the
        // four-fold one would not.
        SCOPED_TRACE("already past the last onset");
        Rig rig(evenlySpaced(0, 10000, 6), kTempoSeconds * kRate / 10000.0f);
        EXPECT_EQ(rig.tracker->adaptHypotheses(), kBeatSuccess);
        EXPECT_EQ(rig.tracker->adaptHypotheses(), -1);
        EXPECT_EQ(rig.beats.getNumOfMarks(), 0);
    }
}

// One step of the learning pass, worked out by hand: seeded at 120 BPM
// (periods f x 11025 from onset 0, the seed score, exponent 1, strength
// weight 0, the tracker's smoothing at 120 BPM).
TEST(CBeatTrack, LearningStepByHand)
{
    Rig rig({0, 11525, 30000, 45000, 60000, 70000}, 120.0f);
    ASSERT_EQ(rig.tracker->adaptHypotheses(), kBeatSuccess);
    ASSERT_EQ(rig.tracker->adaptHypotheses(), kBeatSuccess);

    // Each prediction f x 11025 finds its nearest onset; the half-period
    // hypothesis's deviation equals its period, which earns no weight.
    const double s = smoothingAt(120.0f);
    const double seed = CBeatTrack::kSeedScore;
    const struct
    {
        int onset;
        double weight; // 1 - |deviation| / period
    } expected[] = {
        {3, 1.0 - 900.0 / 44100},  {2, 1.0 - 7950.0 / 22050}, {1, 1.0 - 500.0 / 11025},    {0, 0.0},
        {5, 1.0 - 3850.0 / 66150}, {2, 1.0 - 3075.0 / 33075}, {1, 1.0 - 5012.5 / 16537.5},
    };
    // The four-fold hypothesis scores best: its deviation of 900 samples,
    // divided by 4 and scaled by its score and weight, corrects the period.
    const double bestScore = (1.0 - s) * expected[0].weight + s * seed;
    const double correction = std::floor(900.0 / 4 * bestScore * expected[0].weight);
    ASSERT_EQ(correction, 93.0);
    const double u = tempoMemoryAt(120.0f);
    const double tempo = kTempoSeconds * kRate / (11025 + correction) * (1.0 - u) + u * 120.0;

    float exponent = 0.0f;
    const BeatTrackHypothesis* h = rig.hypotheses(&exponent);
    for (int i = 0; i < 7; ++i)
    {
        SCOPED_TRACE(i);
        const auto& e = expected[i];
        const float f = kFactors[i];
        EXPECT_EQ(h[i].iOnsetIndex, e.onset);
        EXPECT_NEAR(h[i].fMatchWeight, e.weight, 1e-6);
        EXPECT_NEAR(h[i].fScore, (1.0 - s) * e.weight + s * seed, 1e-6);
        EXPECT_EQ(h[i].fLastBeatPos, 11025.0f);
        EXPECT_EQ(h[i].fPeriod, f * 11118.0f);
        EXPECT_EQ(h[i].fNextBeatPos, 11025.0f + f * 11118.0f);
        EXPECT_NEAR(h[i].fTempo, tempo, 1e-4);
    }
    EXPECT_NEAR(exponent,
                CBeatTrack::kExponentStep / ((1.0 - bestScore) * (1.0 - bestScore)) + CBeatTrack::kExponentMemory,
                1e-5);

    // One mark, with the seeded main hypothesis's weight; the six-fold
    // prediction now lies past the last onset.
    ASSERT_EQ(rig.beats.getNumOfMarks(), 1);
    const BeatMark m = rig.marks()[0];
    EXPECT_EQ(m.position, 0);
    EXPECT_EQ(m.value, 1.0f);
    EXPECT_EQ(m.tempo, 120.0f);
    EXPECT_EQ(m.weight, 0.0f);
    EXPECT_EQ(rig.tracker->adaptHypotheses(), -1);
}

// One step of the forward pass, worked out by hand, ending in a
// re-synchronisation.
TEST(CBeatTrack, ForwardStepByHand)
{
    Rig rig({0, 10000, 19500, 30000}, 0.0f, kRate, {1.0f, 0.8f, 0.6f, 0.4f});
    auto records = recordsFor(11025.0f, 0.5f);
    for (int i = 0; i < 7; ++i)
        records[static_cast<std::size_t>(i)].fTempo = 120.0f + static_cast<float>(i);
    records[6].fScore = 0.6f;
    rig.tracker->setStrengthWeight(0.05f);
    rig.tracker->setTempoDependentSmoothing(0);
    ASSERT_EQ(rig.tracker->initWithGain(0.0f, 2.0f, records.data(), 20.0f, 10000), kBeatSuccess);
    ASSERT_EQ(rig.tracker->trackForward(), kBeatSuccess);

    // From 10000 the predictions of factors 4, 2, 6 and 3 lie past the last
    // onset and find none: they keep their records. Weights are
    // ((1 - w + w x value) x (1 - |deviation| / period))^20.
    const double s = CBeatTrack::kScoreSmoothing;
    const double mainWeight = std::pow(0.98 * (1.0 - 1525.0 / 11025), 20.0);
    const double halfWeight = std::pow(0.98 * (1.0 - 3987.5 / 5512.5), 20.0);
    const double weight15 = std::pow(0.97 * (1.0 - 3462.5 / 16537.5), 20.0);
    const struct
    {
        int onset;
        double weight;
        double score;
    } expected[] = {
        {0, 0.0, 0.5},
        {0, 0.0, 0.5},
        {2, mainWeight, (1.0 - s) * mainWeight + s * 0.5},
        {2, halfWeight, (1.0 - s) * halfWeight + s * 0.5},
        {0, 0.0, 0.5},
        {0, 0.0, 0.5},
        {3, weight15, (1.0 - s) * weight15 + s * 0.6},
    };
    // The 1.5-fold hypothesis scores best; its deviation, 3462.5 / 1.5
    // samples, is too large for a correction: every hypothesis restarts on
    // the main prediction 21025 with that hypothesis's tempo, 126 BPM, a
    // base period of 10500.
    const double exponent =
        CBeatTrack::kExponentStep * 2.0 / std::pow(1.0 - expected[2].score, 2.0) + CBeatTrack::kExponentMemory * 20.0;

    float actualExponent = 0.0f;
    const BeatTrackHypothesis* h = rig.hypotheses(&actualExponent);
    for (int i = 0; i < 7; ++i)
    {
        SCOPED_TRACE(i);
        const auto& e = expected[i];
        const float f = kFactors[i];
        EXPECT_EQ(h[i].iOnsetIndex, e.onset);
        EXPECT_NEAR(h[i].fMatchWeight, e.weight, 1e-6 * e.weight);
        EXPECT_NEAR(h[i].fScore, e.score, 1e-6);
        EXPECT_EQ(h[i].fLastBeatPos, 21025.0f);
        EXPECT_EQ(h[i].fPeriod, f * 10500.0f);
        EXPECT_EQ(h[i].fNextBeatPos, 21025.0f + f * 10500.0f);
        EXPECT_FLOAT_EQ(h[i].fTempo, 126.0f);
    }
    EXPECT_NEAR(actualExponent, exponent, 1e-5);

    // The step's mark sits 10000 samples from onset 0, too far for a
    // strength; the closing mark carries the current onset's (onset 2).
    const std::vector<BeatMark> marks = rig.marks();
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0].position, 10000);
    EXPECT_EQ(marks[0].value, 0.0f);
    EXPECT_EQ(marks[0].tempo, 122.0f);
    EXPECT_NEAR(marks[0].weight, std::pow(0.5, 1.0 / 20), 1e-6);
    EXPECT_EQ(marks[1].position, 21025);
    EXPECT_EQ(marks[1].value, 0.6f);
    EXPECT_FLOAT_EQ(marks[1].tempo, 126.0f);
    EXPECT_NEAR(marks[1].weight, std::pow(expected[2].score, 1.0 / exponent), 1e-6);
}

TEST(CBeatTrack, MarksEveryOnsetAndMidwayOnARegularGrid)
{
    std::vector<BeatMark> onsets;
    for (int k = 0; k < 40; ++k)
        onsets.push_back({22050 * k, 0.5f, 0.0f, 0.0f});
    const std::vector<BeatMark> marks = rhythm::trackInSequence(onsets, 120.0f, kRate);

    // The forward pass stops one half beat before the last onset: 77 steps,
    // then one mark more.
    ASSERT_EQ(marks.size(), 78u);
    for (std::size_t k = 0; k < marks.size(); ++k)
    {
        SCOPED_TRACE(k);
        EXPECT_EQ(marks[k].position, static_cast<std::int32_t>(11025 * k));
        EXPECT_EQ(marks[k].tempo, 120.0f);
        EXPECT_GT(marks[k].weight, 0.9f);
        // A beat on an onset carries its interval strength times the onset's;
        // midway there is no onset near enough. The first onset has no
        // predecessor and counts fully. The last mark, although midway,
        // carries the current onset's raw strength.
        float expected = k % 2 == 1 ? 0.0f : 0.25f * 0.5f;
        if (k == 0 || k == marks.size() - 1)
            expected = 0.5f;
        EXPECT_EQ(marks[k].value, expected);
    }
}

TEST(CBeatTrack, ForwardPassRightAfterInitStartsFromTheFirstOnset)
{
    Rig rig(evenlySpaced(0, 22050, 40), 120.0f, kRate, std::vector<float>(40, 0.5f));
    const auto records = recordsFor(11025.0f, 0.5f);
    rig.tracker->init(120.0f, records.data(), 2.0f, 1, true);
    rig.tracker->trackForward();
    // The pass leaves the current onset at the end; a new start forgets it.
    rig.beats.clear();
    rig.tracker->init(120.0f, records.data(), 2.0f, 1, true);
    rig.tracker->trackForward();
    ASSERT_GT(rig.beats.getNumOfMarks(), 0);
    EXPECT_EQ(rig.beats.getPosition(0), 0);
    EXPECT_EQ(rig.beats.getValue(0), 0.5f);
}

TEST(CBeatTrack, AutomaticStartIsTheStrongestOnsetOfTheSecondTwentieth)
{
    // 40 onsets: the candidates are onsets 2 to 9.
    const struct
    {
        const char* name;
        std::vector<int> positions;
        std::vector<float> values;
        int expected; // onset index
    } cases[] = {
        {"the first of two equal maxima", evenlySpaced(500, 10000, 40),
         [] {
             std::vector<float> v(40, 0.5f);
             v[4] = v[7] = 0.8f;
             v[1] = v[12] = 1.0f; // outside the candidates
             return v;
         }(),
         4},
        {"a long interval after an onset makes it the strongest",
         [] {
             std::vector<int> p = evenlySpaced(500, 10000, 40);
             for (std::size_t k = 7; k < p.size(); ++k)
                 p[k] += 20000;
             return p;
         }(),
         std::vector<float>(40, 0.5f), 6},
        {"nothing positive: onset 0", evenlySpaced(500, 10000, 40), std::vector<float>(40, 0.0f), 0},
        {"too few onsets for candidates: onset 0", evenlySpaced(500, 10000, 3), {0.1f, 0.2f, 0.9f}, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Rig rig(c.positions, 0.0f, kRate, c.values);
        const auto records = recordsFor(11025.0f, 0.5f);
        ASSERT_EQ(rig.tracker->initWithGain(0.0f, 1.0f, records.data(), 1.0f, 0), kBeatSuccess);
        const auto start = static_cast<float>(c.positions[static_cast<std::size_t>(c.expected)]);
        EXPECT_EQ(rig.hypotheses()[2].fLastBeatPos, start);
    }
}

TEST(CBeatTrack, StartPositionOutsideTheOnsetsOrSnapped)
{
    // Onsets at 1000, 2000, ..., 20000.
    const struct
    {
        int start;
        int withGain;
        int unsnapped;
        int snapped;
    } cases[] = {
        {-50, 1000, 1000, 1000}, // below 1: the nearest onset
        {1, 1, 1, 1000},
        {5400, 5400, 5400, 5000},
        {5500, 5500, 5500, 6000}, // a tie goes to the later onset
        {19999, 19999, 19999, 20000},
        {20000, -1, -1, -1}, // at or after the last onset: -1
        {25000, -1, -1, -1},
    };
    const std::vector<int> positions = evenlySpaced(1000, 1000, 20);
    const auto records = recordsFor(11025.0f, 0.5f);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.start);
        const int expected[] = {c.withGain, c.unsnapped, c.snapped};
        for (int variant = 0; variant < 3; ++variant)
        {
            SCOPED_TRACE(variant);
            Rig rig(positions, 0.0f);
            if (variant == 0)
                rig.tracker->initWithGain(0.0f, 1.0f, records.data(), 1.0f, c.start);
            else
                rig.tracker->init(0.0f, records.data(), 1.0f, c.start, variant == 2);
            for (const BeatTrackHypothesis* h = rig.hypotheses(); h != rig.hypotheses() + 7; ++h)
            {
                EXPECT_EQ(h->fLastBeatPos, static_cast<float>(expected[variant]));
                EXPECT_EQ(h->fNextBeatPos, static_cast<float>(expected[variant]) + h->fPeriod);
                EXPECT_EQ(h->iOnsetIndex, 0);
            }
        }
    }
}

TEST(CBeatTrack, StartAfterTheLastOnsetLeavesTheBackwardPassEmpty)
{
    Rig rig(evenlySpaced(1000, 1000, 20), 0.0f);
    const auto records = recordsFor(11025.0f, 0.5f);
    rig.tracker->init(0.0f, records.data(), 1.0f, 25000, true);
    rig.tracker->trackBackward();
    // The pass starts one period before -1: no mark, and the hypotheses are
    // raised by whole periods to the first position at or after 0.
    EXPECT_EQ(rig.beats.getNumOfMarks(), 0);
    for (const BeatTrackHypothesis* h = rig.hypotheses(); h != rig.hypotheses() + 7; ++h)
    {
        EXPECT_EQ(h->fLastBeatPos, 11024.0f);
        EXPECT_EQ(h->fNextBeatPos, 11024.0f + h->fPeriod);
    }
}

TEST(CBeatTrack, InitDerivesGainAndScoreFromTheOnsetIntervals)
{
    // Intervals 1000, 2000, 3000, 4000: mean 2000 over five onsets.
    const std::vector<int> uneven = {0, 1000, 3000, 6000, 10000};
    // 200 onsets 2500 apart: the spread is small against the main period.
    const std::vector<int> regular = evenlySpaced(0, 2500, 200);
    // 96 kHz with 2 s intervals: the last squared deviation, 190081^2,
    // passes the int range.
    const std::vector<int> wide = evenlySpaced(0, 192000, 100);
    const struct
    {
        const char* name;
        const std::vector<int>& positions;
        int rate;
        float mainPeriod;
        bool snap;
        float score;
        float gain; // 0 where it is not exact
    } cases[] = {
        {"snapped, m 1.6: neither regular nor near a whole number", uneven, kRate, 1250.0f, true, 0.6f, 5.0f},
        {"snapped, m 1.905: near a whole number", uneven, kRate, 1050.0f, true, 1.0f - (2.0f - 2000.0f / 1050.0f),
         0.0f},
        {"unsnapped, m 1.6", uneven, kRate, 1250.0f, false, 0.6f, 0.0f},
        {"unsnapped, m 0.5 mirrored to 1.125", uneven, kRate, 4000.0f, false, 0.875f, 0.0f},
        {"unsnapped, m 5 capped at 2", uneven, kRate, 400.0f, false, 0.95f, 50.0f},
        {"snapped, m 2.49 on a regular list: capped at 2", regular, kRate, 1000.0f, true, 0.95f, 200.0f},
        {"96 kHz, 2 s intervals, m 2.5: the spread is not small", wide, 96000, 76032.0f, true, 0.5f, 5.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto records = recordsFor(c.mainPeriod, 0.1f);
        Rig rig(c.positions, 0.0f, c.rate);
        const int start = c.positions[2];
        ASSERT_EQ(rig.tracker->init(0.0f, records.data(), 2.0f, start, c.snap), kBeatSuccess);
        for (int i = 0; i < 7; ++i)
            EXPECT_NEAR(rig.hypotheses()[i].fScore, c.score, 1e-6f);
        if (c.gain == 0.0f)
            continue;

        // The gain shows in the exponent updates of the passes: the same
        // passes after an initialisation with that gain and those scores
        // come out bit for bit the same.
        auto track = [](Rig& r) {
            r.tracker->trackBackward();
            r.tracker->trackForward();
        };
        for (auto& h : records)
            h.fScore = rig.hypotheses()[0].fScore;
        track(rig);
        float exponent = 0.0f;
        const BeatTrackHypothesis* derived = rig.hypotheses(&exponent);

        Rig given(c.positions, 0.0f, c.rate);
        given.tracker->initWithGain(0.0f, c.gain, records.data(), 2.0f, start);
        track(given);
        float givenExponent = 0.0f;
        const BeatTrackHypothesis* withGain = given.hypotheses(&givenExponent);
        EXPECT_TRUE(sameBits(rig.marks(), given.marks()));
        EXPECT_TRUE(sameBits(derived, withGain));
        EXPECT_EQ(exponent, givenExponent);

        if (c.gain == 5.0f)
        {
            // Where the exponent does not saturate, another gain shows.
            Rig other(c.positions, 0.0f, c.rate);
            other.tracker->initWithGain(0.0f, 1.25f * c.gain, records.data(), 2.0f, start);
            track(other);
            float otherExponent = 0.0f;
            const BeatTrackHypothesis* otherRecords = other.hypotheses(&otherExponent);
            EXPECT_FALSE(sameBits(rig.marks(), other.marks()) && sameBits(derived, otherRecords) &&
                         exponent == otherExponent);
        }
    }
}

TEST(CBeatTrack, EveryPassEndsWithPeriodsOfZeroOrLessOrNaN)
{
    const std::vector<int> positions = evenlySpaced(0, 11025, 60);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        const char* name;
        float tempo;  // given to init
        float period; // main period of the copied records
    } cases[] = {
        {"tempo -120", -120.0f, 11025.0f},
        {"periods 0", 0.0f, 0.0f},
        {"periods NaN", 0.0f, nan},
        {"periods -11025", 0.0f, -11025.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const auto records = recordsFor(c.period, 0.5f);
        for (const bool snap : {false, true})
        {
            Rig rig(positions, 0.0f);
            rig.tracker->init(c.tempo, records.data(), 2.0f, 0, snap);
            EXPECT_EQ(rig.tracker->trackBackward(), kBeatSuccess);
            EXPECT_EQ(rig.tracker->trackForward(), kBeatSuccess);
            EXPECT_LT(rig.beats.getNumOfMarks(), 10);
            rig.tracker->initWithGain(c.tempo, 2.0f, records.data(), 2.0f, 30000);
            EXPECT_EQ(rig.tracker->trackForward(), kBeatSuccess);
            EXPECT_EQ(rig.tracker->trackBackward(), kBeatSuccess);
            EXPECT_LT(rig.beats.getNumOfMarks(), 20);
        }
    }
    {
        SCOPED_TRACE("learning with a tempo of -120");
        Rig rig(positions, -120.0f);
        EXPECT_EQ(rig.tracker->adaptHypotheses(), kBeatSuccess);
        EXPECT_EQ(rig.tracker->adaptHypotheses(), kBeatSuccess);
        EXPECT_LT(rig.beats.getNumOfMarks(), 10);
    }
}

TEST(CBeatTrack, BarPhaseIsTheFirstPhaseWithTheLargestSum)
{
    const struct
    {
        const char* name;
        std::vector<float> products; // value x weight per beat mark
        int beatsPerBar;
        int expected;
    } cases[] = {
        {"1, 3, 1, 3, ... in bars of 4", {1, 3, 1, 3, 1, 3, 1, 3}, 4, 1},
        {"ties go to the first phase", {2, 1, 2, 1, 2}, 2, 0},
        {"a late maximum", {1, 0, 0, 1, 0, 5, 1, 0, 0}, 3, 2},
        {"0 beats per bar", {1, 3, 1, 3}, 0, 0},
        {"negative beats per bar", {1, 3, 1, 3}, -2, 0},
        {"no positive sum", {0, -1, 0, -2}, 2, 0},
        {"more beats per bar than marks", {0, 0, 4}, 1 << 30, 2},
        {"no marks", {}, 4, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Rig rig({}, 0.0f);
        for (std::size_t k = 0; k < c.products.size(); ++k)
            rig.beats.addBeat(static_cast<int>(k) * 100, c.products[k], 120.0f, 1.0f);
        EXPECT_EQ(rig.tracker->getBarPhase(c.beatsPerBar), c.expected);
    }
}

} // namespace cBeatTrackTest
