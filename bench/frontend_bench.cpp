#include "chords/frontend/ChromagramExtractor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>
#include <vector>

// The chord engine's front end over 30 s of stereo music-like audio (a few
// harmonic tones over noise), fed as the application feeds it: blocks of 1024
// frames, then finish. Reports how many times faster than real time it runs.
// Building the extractor parses the whole network text, which glue_bench
// measures on its own; it is left out of the time here.
static void BM_FrontEnd(benchmark::State& state)
{
    const float rate = static_cast<float>(state.range(0));
    const int seconds = 30;
    const int length = seconds * static_cast<int>(rate);
    std::vector<float> left(static_cast<std::size_t>(length));
    std::vector<float> right(static_cast<std::size_t>(length));
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> noise(-0.05f, 0.05f);
    const double twoPi = 2.0 * std::acos(-1.0);
    for (int i = 0; i < length; ++i)
    {
        const double t = i / static_cast<double>(rate);
        const double tones =
            0.2 * std::sin(twoPi * 220.0 * t) + 0.1 * std::sin(twoPi * 277.2 * t) + 0.1 * std::sin(twoPi * 329.6 * t);
        left[i] = static_cast<float>(tones) + noise(rng);
        right[i] = static_cast<float>(0.8 * tones) + noise(rng);
    }

    for (auto _ : state)
    {
        state.PauseTiming();
        std::optional<ChromagramExtractor> built(std::in_place, rate, length, 2);
        ChromagramExtractor& extractor = *built;
        state.ResumeTiming();
        for (int done = 0; done < length; done += 1024)
        {
            const float* channels[2] = {left.data() + done, right.data() + done};
            extractor.processAudio(channels, std::min(1024, length - done));
        }
        extractor.finish();
        benchmark::DoNotOptimize(extractor.getNetworkInput().data());
        state.PauseTiming();
        built.reset();
        state.ResumeTiming();
    }
    const double audioSeconds = static_cast<double>(seconds) * static_cast<double>(state.iterations());
    state.counters["xRealTime"] = benchmark::Counter(audioSeconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FrontEnd)->Arg(44100)->Arg(48000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
