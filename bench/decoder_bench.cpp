#include "chords/CFrameMatrix.h"
#include "chords/Viterbi.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
// A four-minute song: two chromagram rows per analysis frame of 551 samples
// at 5512 Hz gives about 20 rows per second.
constexpr int kRows = 4800;

class RowEmission : public Viterbi::Obs2Emission
{
public:
    float getEmission(int state, int, const FloatArray& observation) override { return observation[state]; }
};

// The decoder's transitions without beats: one matrix, staying 2.4 times as
// likely as moving to any one other state.
class MatrixTransition : public Viterbi::StateTransition
{
public:
    explicit MatrixTransition(int numStates) : m_numStates(numStates), m_matrix(static_cast<std::size_t>(numStates * numStates))
    {
        const float off = 1.0f / (static_cast<float>(numStates) - 1.0f + 2.4f);
        for (int i = 0; i < numStates; ++i)
            for (int j = 0; j < numStates; ++j)
                m_matrix[static_cast<std::size_t>(i * numStates + j)] = i == j ? 2.4f * off : off;
    }
    float getTransition(int from, int to, int) override { return m_matrix[static_cast<std::size_t>(from * m_numStates + to)]; }

private:
    int m_numStates;
    std::vector<float> m_matrix;
};
} // namespace

// Emissions are the matrix rows themselves, so this measures the recursion.
static void BM_Viterbi(benchmark::State& state)
{
    const int numStates = static_cast<int>(state.range(0));
    CFrameMatrix matrix;
    matrix.resize(kRows + 1, 1, numStates);
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> value(0.0f, 1.0f);
    std::vector<float> row(static_cast<std::size_t>(numStates));
    for (int t = 0; t < kRows; ++t)
    {
        for (float& x : row)
            x = value(rng);
        matrix.appendRow(row.data(), 0.05f * static_cast<float>(t));
    }
    RowEmission emission;
    MatrixTransition transition(numStates);
    for (auto _ : state)
    {
        Viterbi viterbi(numStates, kRows, numStates, true);
        viterbi.process(matrix, emission, transition);
        benchmark::DoNotOptimize(viterbi.getSegments());
    }
}
BENCHMARK(BM_Viterbi)->Arg(25)->Arg(133)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
