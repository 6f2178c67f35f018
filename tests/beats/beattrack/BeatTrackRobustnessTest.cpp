#include "support/rhythm/EventMatch.h"
#include "support/rhythm/MarkGrid.h"
#include "support/rhythm/Random.h"
#include "support/rhythm/Score.h"
#include "tests/beats/beattrack/BeatTrackSequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace beatTrackRobustnessTest
{
namespace
{
using rhythm::RhythmCase;

enum class Strengths
{
    ones,
    random, // uniform in 0.3..1
};

// One case of clicks on every beat. The onsets are the truth's, so every
// figure measures the tracker alone.
struct TrackCase
{
    const char* name;
    RhythmCase record;
    bool tempoGiven;
    // Octaves between the tracked and the true tempo; none where seeding from
    // the first onset intervals settles on a tempo no power of two away.
    std::optional<int> octaves;
    // Least F-measure of both strength variants against the half-beat grid
    // at the octave nearest the tracked tempo: measured, less a margin.
    double minF;
};

constexpr RhythmCase clicks(double tempoStart, double tempoEnd, double seconds, rhythm::Perturbations p,
                            std::uint64_t seed)
{
    return {.seconds = seconds, .tempoStart = tempoStart, .tempoEnd = tempoEnd, .perturb = p, .seed = seed};
}

// Seeding from onset intervals folds the tempo into 80 to 200 BPM; a given
// tempo is kept. The tracker corrects its period only by matches within a
// few milliseconds and re-synchronises on its own prediction, so it holds a
// steady tempo well and follows a ramp poorly.
const TrackCase kCases[] = {
    {"clicks 70", clicks(70, 70, 30, {}, 201), false, 1, 0.95},
    {"clicks 70", clicks(70, 70, 30, {}, 201), true, 0, 0.95},
    {"clicks 100", clicks(100, 100, 30, {}, 202), false, 0, 0.95},
    {"clicks 100", clicks(100, 100, 30, {}, 202), true, 0, 0.95},
    {"clicks 120", clicks(120, 120, 30, {}, 203), false, 0, 0.95},
    {"clicks 120", clicks(120, 120, 30, {}, 203), true, 0, 0.95},
    {"clicks 150", clicks(150, 150, 30, {}, 204), false, 0, 0.95},
    {"clicks 150", clicks(150, 150, 30, {}, 204), true, 0, 0.95},
    {"clicks 180", clicks(180, 180, 30, {}, 205), false, -1, 0.95},
    {"clicks 180", clicks(180, 180, 30, {}, 205), true, 0, 0.95},
    {"jitter 10 ms", clicks(120, 120, 30, {.jitterMs = 10}, 206), false, 0, 0.95},
    {"jitter 10 ms", clicks(120, 120, 30, {.jitterMs = 10}, 206), true, 0, 0.95},
    {"20 % dropped", clicks(120, 120, 30, {.dropProbability = 0.2}, 207), false, std::nullopt, 0.55},
    {"20 % dropped", clicks(120, 120, 30, {.dropProbability = 0.2}, 207), true, 0, 0.95},
    // 1.2 extra events per bar of four beats: 30 % more onsets, all off the grid.
    {"30 % extra", clicks(120, 120, 30, {.extraPerBar = 1.2}, 208), false, std::nullopt, 0.3},
    {"30 % extra", clicks(120, 120, 30, {.extraPerBar = 1.2}, 208), true, 0, 0.65},
    {"ramp 110 to 130", clicks(110, 130, 60, {}, 209), false, 0, 0.5},
    {"ramp 110 to 130", clicks(110, 130, 60, {}, 209), true, 0, 0.35},
};

std::vector<BeatMark> onsetsOf(const RhythmCase& c, Strengths strengths)
{
    const rhythm::Score score = rhythm::compose(c);
    rhythm::Random rng(c.seed, 77);
    std::vector<BeatMark> onsets;
    for (const rhythm::Onset& o : score.truth.onsets)
    {
        const float value = strengths == Strengths::ones ? 1.0f : static_cast<float>(0.3 + 0.7 * rng.uniform());
        onsets.push_back({static_cast<std::int32_t>(o.sample), value, 0.0f, 0.0f});
    }
    return onsets;
}

double median(std::vector<double> v)
{
    std::ranges::nth_element(v, v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2));
    return v[v.size() / 2];
}

TEST(CBeatTrack, TracksPerturbedClicksAtTheTrueTempoTimesAPowerOfTwo)
{
    for (const TrackCase& tc : kCases)
    {
        const RhythmCase& c = tc.record;
        for (const Strengths strengths : {Strengths::ones, Strengths::random})
        {
            SCOPED_TRACE(std::string(tc.name) + (tc.tempoGiven ? ", tempo given" : ", no tempo") +
                         (strengths == Strengths::ones ? ", strengths 1" : ", random strengths"));
            const std::vector<BeatMark> onsets = onsetsOf(c, strengths);
            const double trueTempo = 0.5 * (c.tempoStart + c.tempoEnd);
            const float tempo = tc.tempoGiven ? static_cast<float>(trueTempo) : 0.0f;
            const std::vector<BeatMark> marks = rhythm::trackInSequence(onsets, tempo, c.sampleRate);
            ASSERT_GE(marks.size(), 3u);

            std::vector<double> tempi, gaps, times;
            for (std::size_t k = 0; k < marks.size(); ++k)
            {
                tempi.push_back(marks[k].tempo);
                times.push_back(static_cast<double>(marks[k].position) / c.sampleRate);
                if (k > 0)
                    gaps.push_back(marks[k].position - marks[k - 1].position);
            }

            // The tempo, within the case's range and 1 %.
            const double tracked = median(tempi);
            const int octaves = static_cast<int>(std::lround(std::log2(tracked / trueTempo)));
            if (tc.octaves.has_value())
            {
                EXPECT_EQ(octaves, *tc.octaves);
                const double scale = std::ldexp(1.0, octaves);
                EXPECT_GE(tracked, 0.99 * scale * std::min(c.tempoStart, c.tempoEnd));
                EXPECT_LE(tracked, 1.01 * scale * std::max(c.tempoStart, c.tempoEnd));
            }
            const rhythm::EventMatch match =
                rhythm::matchEvents(rhythm::halfBeatGrid(c, octaves), times, rhythm::kBeatWindow);
            EXPECT_GE(match.fMeasure, tc.minF);

            // Invariants: marks strictly increasing and evenly spaced (gaps
            // within 3 % of their neighbours, measured at most 2.3 %), from
            // the stream's start to the last onset.
            EXPECT_GT(*std::ranges::min_element(gaps), 0.0);
            for (std::size_t k = 1; k < gaps.size(); ++k)
                EXPECT_LE(std::abs(gaps[k] / gaps[k - 1] - 1.0), 0.03) << "gap " << k;
            EXPECT_GE(marks.front().position, 0);
            EXPECT_LT(marks.front().position, 1.01 * gaps.front());
            EXPECT_LE(onsets.back().position - marks.back().position, 1.01 * gaps.back());
        }
    }
}
} // namespace
} // namespace beatTrackRobustnessTest
