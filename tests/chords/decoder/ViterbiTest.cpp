#include "chords/decoder/Viterbi.h"

#include "chords/frontend/CFrameMatrix.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <vector>

namespace viterbiTest
{
namespace
{
using Rows = std::vector<std::vector<float>>;

// The observation is the row of emissions itself, so a test states its model
// as a table and the decoder's copy of each row is checked on the way.
class RowEmission : public Viterbi::Obs2Emission
{
public:
    float getEmission(int state, int, const FloatArray& observation) override { return observation[state]; }
};

class FunctionTransition : public Viterbi::StateTransition
{
public:
    explicit FunctionTransition(std::function<float(int, int, int)> f) : m_f(std::move(f)) {}
    float getTransition(int from, int to, int row) override { return m_f(from, to, row); }

private:
    std::function<float(int, int, int)> m_f;
};

// Staying is 2.4 times as likely as moving to any one other state.
FunctionTransition stayHeavy(int numStates)
{
    const float off = 1.0f / (static_cast<float>(numStates) - 1.0f + 2.4f);
    const float on = 2.4f * off;
    return FunctionTransition([=](int from, int to, int) { return from == to ? on : off; });
}

CFrameMatrix makeMatrix(const Rows& rows)
{
    CFrameMatrix matrix;
    const int numRows = static_cast<int>(rows.size());
    matrix.resize(numRows + 1, 1, rows.empty() ? 1 : static_cast<int>(rows[0].size()));
    for (int t = 0; t < numRows; ++t)
        matrix.appendRow(rows[t].data(), static_cast<float>(t));
    return matrix;
}

std::vector<Segment> decode(const Rows& rows, Viterbi::StateTransition& transition, int maxRows = -1)
{
    const int numStates = static_cast<int>(rows[0].size());
    Viterbi viterbi(numStates, maxRows < 0 ? static_cast<int>(rows.size()) : maxRows, numStates, true);
    CFrameMatrix matrix = makeMatrix(rows);
    RowEmission emission;
    EXPECT_TRUE(viterbi.process(matrix, emission, transition));
    return viterbi.getSegments();
}

std::vector<int> pathOf(const std::vector<Segment>& segments)
{
    std::vector<int> path;
    for (const Segment& s : segments)
        path.insert(path.end(), static_cast<std::size_t>(s.numRows), s.state);
    return path;
}

MATCHER_P3(IsSegment, start, numRows, state, "")
{
    return arg.start == start && arg.numRows == numRows && arg.state == state;
}
} // namespace

using ::testing::ElementsAre;

TEST(Viterbi, OneRowTakesTheLargestEmissionAndTheLowerStateOfATie)
{
    FunctionTransition anything([](int, int, int) { return 1.0f; });
    EXPECT_THAT(decode({{0.1f, 0.7f, 0.2f}}, anything), ElementsAre(IsSegment(0, 1, 1)));
    EXPECT_THAT(decode({{0.2f, 0.5f, 0.5f}}, anything), ElementsAre(IsSegment(0, 1, 1)));
    EXPECT_THAT(decode({{0.0f, 0.0f, 0.0f}}, anything), ElementsAre(IsSegment(0, 1, 0)));
}

TEST(Viterbi, TiesGoToTheLowerState)
{
    FunctionTransition uniform([](int, int, int) { return 0.25f; });
    // Identical states throughout: the lower one wins everywhere.
    EXPECT_THAT(decode({{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}}, uniform), ElementsAre(IsSegment(0, 3, 0)));
    // The last state is clear, its two best predecessors tie.
    EXPECT_THAT(decode({{0.4f, 0.4f, 0.2f}, {0.0f, 0.0f, 1.0f}}, uniform),
                ElementsAre(IsSegment(0, 1, 0), IsSegment(1, 1, 2)));
}

TEST(Viterbi, ConstantEmissionsGiveOneSegment)
{
    FunctionTransition transition = stayHeavy(4);
    const Rows rows(50, {0.3f, 0.2f, 0.25f, 0.25f});
    EXPECT_THAT(decode(rows, transition), ElementsAre(IsSegment(0, 50, 0)));
}

TEST(Viterbi, SwitchesWhereTheEvidenceOutweighsTheTransitions)
{
    FunctionTransition transition = stayHeavy(3);
    Rows rows(4, {0.8f, 0.1f, 0.1f});
    rows.insert(rows.end(), 5, {0.1f, 0.1f, 0.8f});
    // One weak row for state 1 does not pay for two changes.
    rows[6] = {0.1f, 0.45f, 0.45f};
    EXPECT_THAT(decode(rows, transition), ElementsAre(IsSegment(0, 4, 0), IsSegment(4, 5, 2)));
}

TEST(Viterbi, RowWhereEveryProductVanishesCarriesThePreviousRowOn)
{
    // Row 2 forbids every transition: its products are all 0. Without the
    // carried row every later row would be 0 as well and the path would lose
    // the change to state 1.
    FunctionTransition transition([](int from, int to, int row) {
        if (row == 2)
            return 0.0f;
        return from == to ? 0.6f : 0.4f;
    });
    const Rows rows = {{0.9f, 0.1f}, {0.9f, 0.1f}, {0.9f, 0.1f}, {0.1f, 0.9f}, {0.1f, 0.9f}, {0.1f, 0.9f}};
    EXPECT_THAT(decode(rows, transition), ElementsAre(IsSegment(0, 3, 0), IsSegment(3, 3, 1)));

    // The carried row keeps every state where it was: the path through it
    // stays in state 1 instead of passing through state 0, which no row
    // supports.
    const Rows favourOne(6, {0.1f, 0.9f});
    EXPECT_THAT(decode(favourOne, transition), ElementsAre(IsSegment(0, 6, 1)));
}

TEST(Viterbi, DecodesOnlyTheRowsItWasMadeFor)
{
    FunctionTransition transition = stayHeavy(2);
    const Rows rows(5, {0.2f, 0.8f});
    EXPECT_THAT(decode(rows, transition, 3), ElementsAre(IsSegment(0, 3, 1)));
}

TEST(Viterbi, NoSegmentsBeforeProcessOrWithoutRows)
{
    Viterbi viterbi(3, 10, 3, true);
    EXPECT_TRUE(viterbi.getSegments().empty());

    CFrameMatrix empty;
    empty.resize(4, 4, 3);
    RowEmission emission;
    FunctionTransition transition = stayHeavy(3);
    EXPECT_TRUE(viterbi.process(empty, emission, transition));
    EXPECT_TRUE(viterbi.getSegments().empty());
}

TEST(Viterbi, SegmentScoreIsTheGeometricMeanOfTheRawEmissions)
{
    Viterbi viterbi(2, 3, 2, true);
    CFrameMatrix matrix = makeMatrix({{0.5f, 0.0f}, {0.125f, 3.0f}, {0.0f, 2.0f}});
    RowEmission emission;
    FunctionTransition transition = stayHeavy(2);
    viterbi.process(matrix, emission, transition);
    EXPECT_FLOAT_EQ(viterbi.getSegmentScore({0, 2, 0}), 0.25f);
    EXPECT_FLOAT_EQ(viterbi.getSegmentScore({1, 2, 1}), std::sqrt(6.0f));
    EXPECT_EQ(viterbi.getSegmentScore({0, 3, 0}), 0.0f);
}

TEST(Viterbi, SegmentScoresComputeTheEmissionsAgainWhereTooManyToKeep)
{
    // Two states over one row more than the emissions kept: the scores come
    // from the kept observations, the same as from kept emissions.
    const int numRows = 20;
    CFrameMatrix matrix;
    matrix.resize(numRows, 1, 2);
    const float rows[3][2] = {{0.5f, 0.25f}, {0.125f, 0.75f}, {0.25f, 0.5f}};
    for (int t = 0; t < numRows; ++t)
        matrix.appendRow(rows[t % 3], 0.0f);
    Viterbi recomputing(2, numRows, 2, true, 2 * numRows - 2);
    Viterbi keeping(2, numRows, 2, true);
    RowEmission emission;
    FunctionTransition transition = stayHeavy(2);
    recomputing.process(matrix, emission, transition);
    keeping.process(matrix, emission, transition);

    for (const int start : {0, numRows - 7})
    {
        float scores[2];
        float kept[2];
        recomputing.getSegmentScores(start, 7, scores);
        keeping.getSegmentScores(start, 7, kept);
        for (int state = 0; state < 2; ++state)
        {
            float sum = 0.0f;
            for (int r = start; r < start + 7; ++r)
                sum += std::log(rows[r % 3][state]);
            EXPECT_EQ(scores[state], std::exp(sum / 7.0f)) << start << " " << state;
            EXPECT_EQ(scores[state], kept[state]);
            EXPECT_EQ(recomputing.getSegmentScore({start, 7, state}), scores[state]);
        }
    }
}

TEST(Viterbi, BackPointersHoldEveryStateOfLargeModels)
{
    // Past 256 states the back-pointers take two bytes: a path through
    // states 280 and 299 keeps them.
    const int numStates = 300;
    Rows rows(6, std::vector<float>(numStates, 0.01f));
    for (int t = 0; t < 3; ++t)
        rows[static_cast<std::size_t>(t)][280] = 1.0f;
    for (int t = 3; t < 6; ++t)
        rows[static_cast<std::size_t>(t)][299] = 1.0f;
    FunctionTransition transition = stayHeavy(numStates);
    EXPECT_THAT(decode(rows, transition), ElementsAre(IsSegment(0, 3, 280), IsSegment(3, 3, 299)));
}

TEST(Viterbi, MatchesExhaustiveSearchOnSmallModels)
{
    std::mt19937 rng(12345);
    std::uniform_real_distribution<float> value(0.01f, 1.0f);
    int checked = 0;
    for (int trial = 0; trial < 400; ++trial)
    {
        const int numStates = 1 + trial % 4;
        const int numRows = 1 + (trial / 4) % 6;
        Rows rows(static_cast<std::size_t>(numRows), std::vector<float>(static_cast<std::size_t>(numStates)));
        for (auto& row : rows)
            for (float& x : row)
                x = value(rng);
        // Row-dependent transitions.
        std::vector<float> a(static_cast<std::size_t>(numRows * numStates * numStates));
        for (float& x : a)
            x = value(rng);
        auto at = [&](int from, int to, int row) {
            return a[static_cast<std::size_t>((row * numStates + from) * numStates + to)];
        };

        // Every path's probability; the per-row normalisation scales all
        // paths alike, so it plays no part in which one is best.
        double best = -1.0;
        double second = -1.0;
        std::vector<int> bestPath;
        std::vector<int> path(static_cast<std::size_t>(numRows), 0);
        for (;;)
        {
            double p = rows[0][static_cast<std::size_t>(path[0])];
            for (int t = 1; t < numRows; ++t)
                p *= at(path[t - 1], path[t], t) * rows[t][static_cast<std::size_t>(path[t])];
            if (p > best)
            {
                second = best;
                best = p;
                bestPath = path;
            }
            else if (p > second)
                second = p;
            int t = numRows - 1;
            while (t >= 0 && ++path[t] == numStates)
                path[t--] = 0;
            if (t < 0)
                break;
        }
        if (second > best * (1.0 - 1e-4))
            continue;

        FunctionTransition transition(at);
        EXPECT_EQ(pathOf(decode(rows, transition)), bestPath) << "trial " << trial;
        ++checked;
    }
    EXPECT_GT(checked, 300);
}

TEST(Viterbi, NormaliseL1)
{
    struct Case
    {
        std::vector<float> in;
        std::vector<float> expected;
    };
    const float inf = std::numeric_limits<float>::infinity();
    const float denormal = std::numeric_limits<float>::denorm_min() * 4.0f;
    const std::vector<Case> cases = {
        {{1.0f, -3.0f, 4.0f}, {0.125f, -0.375f, 0.5f}},
        {{0.0f, 0.0f}, {0.0f, 0.0f}},
        {{1.0f, inf}, {1.0f, inf}},
        // The reciprocal of this sum overflows a float.
        {{denormal, 0.0f, denormal}, {0.5f, 0.0f, 0.5f}},
        {{}, {}},
    };
    for (const Case& c : cases)
    {
        std::vector<float> x = c.in;
        FloatArray view(x.data(), static_cast<int>(x.size()));
        Viterbi::normaliseL1(view);
        EXPECT_EQ(x, c.expected);
    }

    std::vector<float> withNan = {1.0f, std::nanf("")};
    FloatArray view(withNan.data(), 2);
    Viterbi::normaliseL1(view);
    EXPECT_EQ(withNan[0], 1.0f);
}

namespace
{
// Stays with weight stay and moves to each other state with weight move, on
// rows where held is false; keeps every state where it is on the others.
// Answers the uniform question or leaves it to the full table.
class HeldUniformTransition : public Viterbi::StateTransition
{
public:
    HeldUniformTransition(float stay, float move, std::vector<bool> held, bool uniform)
        : m_stay(stay), m_move(move), m_held(std::move(held)), m_uniform(uniform)
    {
    }
    float getTransition(int from, int to, int row) override
    {
        if (m_held[static_cast<std::size_t>(row)])
            return from == to ? 1.0f : 0.0f;
        return from == to ? m_stay : m_move;
    }
    bool getUniformTransitions(int row, float& stay, float& move) override
    {
        stay = m_held[static_cast<std::size_t>(row)] ? 1.0f : m_stay;
        move = m_held[static_cast<std::size_t>(row)] ? 0.0f : m_move;
        return m_uniform;
    }

private:
    float m_stay;
    float m_move;
    std::vector<bool> m_held;
    bool m_uniform;
};
} // namespace

// The decoder steps through rows of uniform weights without a table of
// weights; its path must be the one the table gives, ties, zeros, subnormal
// products and values that are not finite or negative included.
TEST(Viterbi, UniformTransitionsGiveThePathOfTheFullTable)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float tiny = std::numeric_limits<float>::denorm_min();
    const std::vector<float> plain = {0.0f, tiny, 1e-30f, 0.25f, 0.5f, 0.5f, 1.0f, 1.0f};
    std::vector<float> odd = plain;
    odd.insert(odd.end(), {-0.0f, -0.5f, inf, nan});
    std::mt19937 rng(99);
    for (int trial = 0; trial < 200; ++trial)
    {
        const std::vector<float>& values = trial % 4 == 3 ? odd : plain;
        std::uniform_int_distribution<std::size_t> pick(0, values.size() - 1);
        const int numStates = 1 + trial % 11;
        const int numRows = 2 + trial % 7 * 5;
        Rows rows(static_cast<std::size_t>(numRows), std::vector<float>(static_cast<std::size_t>(numStates)));
        for (auto& row : rows)
            for (float& x : row)
                x = values[pick(rng)];
        std::vector<bool> held(static_cast<std::size_t>(numRows));
        for (std::size_t t = 0; t < held.size(); ++t)
            held[t] = rng() % 3 != 0;
        const float move = trial % 5 == 0 ? 0.0f : 1.0f / (static_cast<float>(numStates) + 1.4f);
        const float stay = trial % 5 == 0 ? 1.0f : 2.4f * move;

        HeldUniformTransition table(stay, move, held, false);
        HeldUniformTransition uniform(stay, move, held, true);
        EXPECT_EQ(pathOf(decode(rows, uniform)), pathOf(decode(rows, table))) << "trial " << trial;
    }
}

} // namespace viterbiTest
