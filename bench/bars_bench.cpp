#include "beats/bars/CChroma.h"
#include "beats/bars/CDownbeat.h"
#include "beats/eq/CParametricEqIf.h"
#include "dsp/vectorops/VectorOps.h"
#include "support/rhythm/Render.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace
{
constexpr int kRate = 44100;
constexpr int kBlock = 1024;

std::vector<float> chord(int length)
{
    std::vector<float> x(length);
    for (int n = 0; n < length; ++n)
    {
        const double t = static_cast<double>(n) / kRate;
        x[n] = static_cast<float>(0.2 * (std::sin(2 * std::numbers::pi * 261.63 * t) +
                                         std::sin(2 * std::numbers::pi * 329.63 * t) +
                                         std::sin(2 * std::numbers::pi * 392.0 * t)));
    }
    return x;
}
} // namespace

// The bass measure's filter: a second-order low-pass at 100 Hz on one
// channel, in blocks of 1024 samples.
static void BM_ParametricEq(benchmark::State& state)
{
    CParametricEqIf* eq = nullptr;
    CParametricEqIf::createInstance(eq, static_cast<float>(kRate), 1);
    eq->setParam(CParametricEqIf::kFrequency, 100.0f);
    eq->setParam(CParametricEqIf::kQ, 0.70710677f);
    std::vector<float> block(kBlock);
    std::mt19937 rng(1);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    for (float& v : block)
        v = u(rng);
    std::vector<float> out(kBlock);
    float* in = block.data();
    float* o = out.data();
    for (auto _ : state)
    {
        eq->process(&in, &o, kBlock);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
    CParametricEqIf::destroyInstance(eq);
}
BENCHMARK(BM_ParametricEq);

// Ten seconds of a chord in blocks of 1024 frames, one segment every quarter
// of a second; the rate counter is seconds of audio per second.
static void BM_ChromaProcess(benchmark::State& state)
{
    CChroma* chroma = nullptr;
    CChroma::createInstance(chroma, kRate, 1);
    const std::vector<float> audio = chord(10 * kRate);
    const int segment = kRate / 4;
    float values[12];
    for (auto _ : state)
    {
        int sinceSegment = 0;
        for (int start = 0; start < static_cast<int>(audio.size()); start += kBlock)
        {
            float* p = const_cast<float*>(audio.data()) + start;
            chroma->process(&p, kBlock);
            sinceSegment += kBlock;
            if (sinceSegment >= segment)
            {
                chroma->getChroma(values);
                sinceSegment = 0;
            }
        }
        chroma->getChroma(values);
        benchmark::DoNotOptimize(values);
    }
    state.counters["realtime"] =
        benchmark::Counter(10.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    delete chroma;
}
BENCHMARK(BM_ChromaProcess)->Unit(benchmark::kMillisecond);

// One 30-second window of drums, pads and bass at 120 BPM with its true
// onsets: setting the onsets and the window, feeding it in blocks of 1024
// frames and analysing.
static void BM_DownbeatAnalyse(benchmark::State& state)
{
    const rhythm::RhythmCase c{.seconds = 30.0, .pattern = rhythm::Pattern::drumsPadsBass, .seed = 7};
    const rhythm::Fixture f = rhythm::makeFixture(c);
    std::vector<BeatMark> marks;
    for (const rhythm::Onset& onset : f.truth.onsets)
        marks.push_back({static_cast<int>(onset.sample), 1.0f, 0.0f, 0.0f});
    const int length = 30 * kRate;
    CDownbeat* downbeat = nullptr;
    CDownbeat::createInstance(downbeat, kRate, 1);
    DownbeatResult result{};
    for (auto _ : state)
    {
        downbeat->setOnsets(marks.data(), static_cast<int>(marks.size()));
        downbeat->setRange(0, length);
        for (int start = 0; start < length; start += kBlock)
        {
            float* p = const_cast<float*>(f.audio[0].data()) + start;
            downbeat->process(&p, std::min(kBlock, length - start));
        }
        downbeat->analyse();
        downbeat->getResult(&result);
        benchmark::DoNotOptimize(result);
    }
    state.counters["realtime"] =
        benchmark::Counter(30.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    delete downbeat;
}
BENCHMARK(BM_DownbeatAnalyse)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // The beat trackers fill the table when they are created; the bar
    // analysis alone does not, and would run the portable operations.
    initVectorOps(-1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
