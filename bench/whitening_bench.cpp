#include "dsp/buffers/FloatArray.h"
#include "dsp/signal/SpectralWhitening.h"

#include <benchmark/benchmark.h>

#include <random>

// One frame of the chord engine's front end: 180 log-frequency bands with a
// window of half a semitone at three bands per semitone.
static void BM_WhitenOneFrame(benchmark::State& state)
{
    constexpr int kBands = 180;
    SpectralWhitening whitening;
    whitening.init(kBands, 0.5f, 3);
    FloatArray in;
    FloatArray out;
    in.allocate(kBands);
    out.allocate(kBands);
    std::mt19937 rng(1);
    std::exponential_distribution<float> energy(1.0f);
    for (int i = 0; i < kBands; ++i)
        in[i] = energy(rng);
    for (auto _ : state)
    {
        whitening.process(out, in);
        benchmark::DoNotOptimize(out.data);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_WhitenOneFrame);

BENCHMARK_MAIN();
