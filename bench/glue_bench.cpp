// The chord engine's network glue with the embedded network: building an
// extractor (which parses the whole model text), the first chromagram of a
// file (the prediction over all its frames and the conversion) and a later
// one (the conversion of the kept output alone). 600 frames are a minute of
// audio, 2,400 a four-minute song.

#include "chords/frontend/CFrameMatrix.h"
#include "chords/frontend/ChromagramExtractor.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
CFrameMatrix randomFrames(int frames)
{
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> u(-7.0f, 0.0f);
    std::vector<float> row(ChromagramExtractor::kNetworkBands);
    CFrameMatrix m;
    m.resize(frames, 1, ChromagramExtractor::kNetworkBands);
    for (int i = 0; i < frames; ++i)
    {
        for (float& v : row)
            v = u(rng);
        m.appendRow(row.data(), static_cast<float>(i));
    }
    return m;
}

void BM_BuildExtractor(benchmark::State& state)
{
    for (auto _ : state)
    {
        ChromagramExtractor extractor(44100.0f, 1, 2);
        benchmark::DoNotOptimize(&extractor);
    }
}
BENCHMARK(BM_BuildExtractor)->Unit(benchmark::kMillisecond);

void BM_FirstChromagram(benchmark::State& state)
{
    const CFrameMatrix frames = randomFrames(static_cast<int>(state.range(0)));
    ChromagramExtractor extractor(44100.0f, 1, 2);
    extractor.setTuningFrequency(445.0f);
    for (auto _ : state)
    {
        extractor.setFeatures(frames);
        benchmark::DoNotOptimize(extractor.computeChromagram().getRow(0));
    }
}
BENCHMARK(BM_FirstChromagram)->Arg(600)->Arg(2400)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LaterChromagram(benchmark::State& state)
{
    ChromagramExtractor extractor(44100.0f, 1, 2);
    extractor.setFeatures(randomFrames(static_cast<int>(state.range(0))));
    extractor.computeChromagram();
    for (auto _ : state)
        benchmark::DoNotOptimize(extractor.computeChromagram().getRow(0));
}
BENCHMARK(BM_LaterChromagram)->Arg(2400)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
