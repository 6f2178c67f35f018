// The chord network's cost in the engine: parsing the model text once per
// engine, and one prediction over all frames of a file (600 frames is a
// minute of audio, 2,400 a four-minute song). tools/model/bench_torch.py
// times PyTorch on the same model, input and sizes.

#include "nnet/Model.h"
#include "nnet/ModelTests.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>

namespace
{
const std::string& modelText()
{
    static const std::string text = [] {
        std::ifstream file(NNET_CHORD_MODEL, std::ios::binary);
        std::ostringstream s;
        s << file.rdbuf();
        return s.str();
    }();
    return text;
}

void BM_ParseModel(benchmark::State& state)
{
    const std::string& text = modelText();
    for (auto _ : state)
    {
        nnet::Model model(text);
        benchmark::DoNotOptimize(&model);
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(text.size()));
}
BENCHMARK(BM_ParseModel)->Unit(benchmark::kMillisecond);

void BM_Predict(benchmark::State& state)
{
    const nnet::Model model(modelText());
    const nnet::Index frames = state.range(0);
    // The model text's test input, its frames repeated as often as needed.
    const nnet::Tensor test = nnet::readTestCases(modelText()).at(0).input;
    nnet::Tensor input{test.shape, std::vector<float>(std::size_t(frames) * test.values.size() / test.shape[0])};
    input.shape[0] = frames;
    for (std::size_t i = 0; i < input.values.size(); ++i)
        input.values[i] = test.values[i % test.values.size()];
    for (auto _ : state)
        benchmark::DoNotOptimize(model.predict(input));
    state.counters["frames/s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Predict)->Arg(600)->Arg(2400)->Arg(6000)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace

BENCHMARK_MAIN();
