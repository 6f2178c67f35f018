#include "beats/results/CpolSENAResult.h"
#include "chords/decoder/ChordTransition.h"
#include "chords/decoder/Chromagram2ChordSequenceMapper.h"
#include "chords/decoder/Viterbi.h"
#include "chords/frontend/CFrameMatrix.h"
#include "chords/results/PelmoResult.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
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

} // namespace

// Emissions are the matrix rows themselves, so this measures the recursion.
// Arguments: states (25 or 133), beat grid (a beat every fifth row, a quarter
// second, as the tracker gives at 120 beats per minute).
static void BM_Viterbi(benchmark::State& state)
{
    const int numStates = static_cast<int>(state.range(0));
    std::vector<std::int32_t> rowBeats(kRows, -1);
    for (int t = 0; t < kRows; t += 5)
        rowBeats[static_cast<std::size_t>(t)] = t / 5;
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
    // The decoder's own transitions.
    const std::int32_t* grid = state.range(1) != 0 ? rowBeats.data() : nullptr;
    Chromagram2ChordSequenceMapper::StateTransition transition(numStates, grid, false);
    for (auto _ : state)
    {
        Viterbi viterbi(numStates, kRows, numStates, true);
        viterbi.process(matrix, emission, transition);
        benchmark::DoNotOptimize(viterbi.getSegments());
    }
}
BENCHMARK(BM_Viterbi)->ArgsProduct({{25, 133}, {0, 1}})->Unit(benchmark::kMillisecond);

namespace
{
constexpr float kRowStep = 0.05f;

// Chords of the extended vocabulary held for 1 to 3 seconds, their templates
// plus noise, as the network would report them.
CFrameMatrix songChromagram()
{
    const Chromagram2ChordSequenceMapper extended(0, DictionaryType::extended, nullptr);
    const ChordTemplateSet& templates = extended.getTemplates();
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> chord(0, templates.getSize() - 1);
    std::uniform_int_distribution<int> length(20, 60);
    std::uniform_real_distribution<float> noise(0.0f, 0.3f);
    CFrameMatrix chromagram;
    chromagram.resize(kRows + 1, 1, 24);
    float row[24];
    for (int t = 0; t < kRows;)
    {
        const Pelmo::Chord& c = *templates.chords[static_cast<std::size_t>(chord(rng))];
        for (int end = std::min(kRows, t + length(rng)); t < end; ++t)
        {
            for (int i = 0; i < 12; ++i)
            {
                row[i] = c.getTrebleTemplate()[i] + noise(rng);
                row[12 + i] = c.getBassTemplate()[i] + noise(rng);
            }
            chromagram.appendRow(row, kRowStep * static_cast<float>(t));
        }
    }
    return chromagram;
}
} // namespace

// What a change of vocabulary costs: a new mapper, the decode and the result.
// Arguments: vocabulary by its DictionaryType number (0 majorMinor: 25
// states, 1 extended: 133 states), beat grid (a mark every quarter second,
// as the tracker gives at 120 beats per minute).
static void BM_FullDecode(benchmark::State& state)
{
    const auto type = static_cast<DictionaryType>(state.range(0));
    const CFrameMatrix chromagram = songChromagram();
    CpolSENAResult beats;
    const int numBeats = static_cast<int>(static_cast<float>(kRows) * kRowStep / 0.25f);
    beats.setNumOfBeats(numBeats);
    for (int i = 0; i < numBeats; ++i)
        beats.setBeat(i, 0.25f * static_cast<float>(i), 120.0f, 1.0f);
    const CpolSENAResultIf* grid = state.range(1) != 0 ? &beats : nullptr;

    for (auto _ : state)
    {
        Chromagram2ChordSequenceMapper mapper(kRows, type, nullptr);
        mapper.decode(chromagram, grid, {0, 12, 0.42f, PelmoGlobals::Key(), 0.0f, false, 0.8f});
        PelmoResult result;
        mapper.getResult(&result, false);
        benchmark::DoNotOptimize(result.getNumOfChords());
    }
}
BENCHMARK(BM_FullDecode)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
