#include "dsp/resample/ResampleBase.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
// The chord engine's use: order 16 to 5512 Hz in 1024-frame blocks. The
// "realtime" counter is seconds of audio resampled per second, that is how
// many times faster than real time.
void resampleTo5512(benchmark::State& state)
{
    const auto inRate = static_cast<float>(state.range(0));
    const auto channels = static_cast<int>(state.range(1));
    constexpr int kBlock = 1024;

    CResampleBase* resampler = nullptr;
    if (resampleCreateInstance(&resampler, 16, 16384, channels, CResampleBase::kFloatSamples, 1) != 0)
    {
        state.SkipWithError("resampler not created");
        return;
    }
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    std::vector<float> in(static_cast<std::size_t>(kBlock * channels));
    for (float& v : in)
        v = value(rng);
    // Room for a call's outputs at the lowest input rate, and a margin.
    std::vector<float> out(
        static_cast<std::size_t>((kBlock * 5512.0f / inRate + 64.0f) * static_cast<float>(channels)));

    for (auto _ : state)
    {
        benchmark::DoNotOptimize(resampleProcess(resampler, in.data(), out.data(), inRate, 5512.0f, channels, kBlock));
        benchmark::ClobberMemory();
    }
    resampleDestroyInstance(&resampler);

    state.counters["realtime"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kBlock / inRate, benchmark::Counter::kIsRate);
    state.SetItemsProcessed(state.iterations() * kBlock);
}
} // namespace

BENCHMARK(resampleTo5512)->ArgNames({"inRate", "channels"})->ArgsProduct({{8000, 22050, 44100, 48000, 96000}, {1, 2}});
