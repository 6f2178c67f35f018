#include "chords/Chords.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <vector>

// The chord engine through its interface over a 4-minute 44.1 kHz stereo
// file (triads changing every two seconds over noise), fed in blocks of 1024
// frames as the application feeds it. BM_Engine reports the whole analysis
// as times faster than real time and each stage's share: model parse
// (createInstance), front end (process, finishProcessing), network and
// decode (the first computeChords less a second one), result (getResult).
// BM_CreateEngine is createInstance alone: reading the embedded network and
// setting up the front end. BM_VocabularySwitch is the wait when the user
// switches vocabularies.
namespace
{
constexpr float kRate = 44100.0f;
constexpr int kSeconds = 240;
constexpr int kLength = kSeconds * 44100;

struct Audio
{
    std::vector<float> left;
    std::vector<float> right;
};

const Audio& audio()
{
    static const Audio a = [] {
        Audio s{std::vector<float>(kLength), std::vector<float>(kLength)};
        const int roots[] = {60, 57, 65, 67, 62, 64};
        std::mt19937 rng(1);
        std::uniform_real_distribution<float> noise(-0.03f, 0.03f);
        const double twoPi = 2.0 * std::acos(-1.0);
        for (int i = 0; i < kLength; ++i)
        {
            const double t = i / static_cast<double>(kRate);
            const int root = roots[(i / (2 * 44100)) % 6];
            double tones = 0.0;
            for (int step : {0, 4, 7})
                tones += std::sin(twoPi * 440.0 * std::pow(2.0, (root + step - 69) / 12.0) * t);
            s.left[i] = static_cast<float>(0.1 * tones) + noise(rng);
            s.right[i] = static_cast<float>(0.08 * tones) + noise(rng);
        }
        return s;
    }();
    return a;
}

// One block of 1024 frames (fewer at the end) from frame done.
void process(PelmoIf& engine, int done)
{
    float* channels[2] = {const_cast<float*>(audio().left.data()) + done,
                          const_cast<float*>(audio().right.data()) + done};
    engine.process(channels, std::min(1024, kLength - done));
}

PelmoIf* analysedEngine()
{
    PelmoIf* engine = nullptr;
    PelmoIf::createInstance(engine, kRate, kLength, 2);
    for (int done = 0; done < kLength; done += 1024)
    {
        process(*engine, done);
    }
    engine->finishProcessing();
    return engine;
}

double seconds(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

void BM_Engine(benchmark::State& state)
{
    audio();
    double parse = 0.0, frontEnd = 0.0, firstCompute = 0.0, decode = 0.0, result = 0.0;
    for (auto _ : state)
    {
        using clock = std::chrono::steady_clock;
        const auto t0 = clock::now();
        PelmoIf* engine = nullptr;
        PelmoIf::createInstance(engine, kRate, kLength, 2);
        const auto t1 = clock::now();
        for (int done = 0; done < kLength; done += 1024)
        {
            process(*engine, done);
        }
        engine->finishProcessing();
        const auto t2 = clock::now();
        engine->computeChords(nullptr, false);
        const auto t3 = clock::now();
        PelmoResultIf* chords = nullptr;
        PelmoResultIf::createInstance(chords);
        engine->getResult(chords, false);
        const auto t4 = clock::now();
        state.PauseTiming();
        const auto t5 = clock::now();
        engine->computeChords(nullptr, false);
        const auto t6 = clock::now();
        PelmoResultIf::destroyInstance(chords);
        PelmoIf::destroyInstance(engine);
        state.ResumeTiming();
        parse += seconds(t0, t1);
        frontEnd += seconds(t1, t2);
        firstCompute += seconds(t2, t3);
        result += seconds(t3, t4);
        decode += seconds(t5, t6);
    }
    const double total = parse + frontEnd + firstCompute + result;
    const double n = static_cast<double>(state.iterations());
    state.counters["xRealTime"] = kSeconds * n / total;
    state.counters["parse%"] = 100.0 * parse / total;
    state.counters["frontEnd%"] = 100.0 * frontEnd / total;
    state.counters["network%"] = 100.0 * (firstCompute - decode) / total;
    state.counters["decode%"] = 100.0 * (decode + result) / total;
}
BENCHMARK(BM_Engine)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_CreateEngine(benchmark::State& state)
{
    for (auto _ : state)
    {
        PelmoIf* engine = nullptr;
        PelmoIf::createInstance(engine, kRate, kLength, 2);
        benchmark::DoNotOptimize(engine);
        PelmoIf::destroyInstance(engine);
    }
}
BENCHMARK(BM_CreateEngine)->Unit(benchmark::kMillisecond);

// Argument: the vocabulary switched to (0: 25 chords, 1: 133 chords). Every
// computation builds a new decoder, so the vocabulary before does not matter.
void BM_VocabularySwitch(benchmark::State& state)
{
    PelmoIf* engine = analysedEngine();
    engine->computeChords(nullptr, false);
    const int vocabulary = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        engine->setDictionaryType(vocabulary);
        engine->computeChords(nullptr, false);
        PelmoResultIf* chords = nullptr;
        PelmoResultIf::createInstance(chords);
        engine->getResult(chords, false);
        benchmark::DoNotOptimize(chords->getNumOfChords());
        PelmoResultIf::destroyInstance(chords);
    }
    PelmoIf::destroyInstance(engine);
}
BENCHMARK(BM_VocabularySwitch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(4)->UseRealTime();
} // namespace

BENCHMARK_MAIN();
