#include "beats/onsets/BandFlux.h"
#include "beats/onsets/COnsetTracking.h"
#include "dsp/vectorops/VectorOps.h"
#include "support/rhythm/CaseTable.h"
#include "support/rhythm/Render.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <stdexcept>
#include <vector>

namespace
{
constexpr const char* kFixture = "drums-stereo-4-4-120";
constexpr int kBlockFrames = 1024;

const rhythm::RhythmCase& fixtureCase()
{
    const rhythm::RhythmCase* c = rhythm::findCase(kFixture);
    if (c == nullptr)
        throw std::runtime_error("no fixture named drums-stereo-4-4-120");
    return *c;
}

// The tracker as the beat trackers run it: mode 0, one band, fed in blocks
// of 1024 frames and flushed.
std::vector<BeatMark> trackOnsets(const rhythm::RhythmCase& c, rhythm::Audio& audio)
{
    COnsetTracking* raw = nullptr;
    if (COnsetTracking::createInstance(raw, c.sampleRate, c.channels, 0, 1, nullptr, 0) != 0)
        throw std::runtime_error("the onset tracker cannot be created");
    const std::unique_ptr<COnsetTracking> tracker(raw);
    const int frames = static_cast<int>(audio[0].size());
    std::vector<float*> channels(audio.size());
    for (int start = 0; start < frames; start += kBlockFrames)
    {
        for (std::size_t ch = 0; ch < audio.size(); ++ch)
            channels[ch] = audio[ch].data() + start;
        tracker->process(channels.data(), std::min(kBlockFrames, frames - start));
    }
    tracker->flush();
    const BeatMark* marks = tracker->getOnsetMarks();
    return std::vector<BeatMark>(marks, marks + tracker->getNumOfOnsets());
}

// Creation, every block and the flush; "x real time" is how many seconds of
// audio one second of work analyses.
void BM_OnsetTracking(benchmark::State& state)
{
    const rhythm::RhythmCase& c = fixtureCase();
    rhythm::Audio audio = rhythm::makeFixture(c).audio;
    const double seconds = static_cast<double>(audio[0].size()) / c.sampleRate;
    for (auto _ : state)
        benchmark::DoNotOptimize(trackOnsets(c, audio));
    state.counters["x real time"] =
        benchmark::Counter(seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OnsetTracking)->Unit(benchmark::kMillisecond)->UseRealTime();

// The band flux of one band over the 1024 bins of a 44.1 kHz frame, for
// frames in which one bin in five, chosen at random, rises above its
// neighbourhood, as in the songs.
void BM_BandFlux(benchmark::State& state)
{
    constexpr int kBins = 1024;
    constexpr int kFrames = 16;
    constexpr float kRisingShare = 0.2f;
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> octave(-20.0f, 0.0f);
    std::uniform_real_distribution<float> share(0.0f, 1.0f);
    std::uniform_real_distribution<float> above(0.01f, 2.0f);
    std::uniform_real_distribution<float> below(-3.0f, 0.0f);
    // Per frame the spectra two frames back, previous and current.
    std::vector<std::vector<float>> spectra(3 * kFrames, std::vector<float>(kBins + 1, 0.0f));
    for (int f = 0; f < kFrames; ++f)
    {
        float* twoBack = spectra[3 * f].data();
        for (int j = 0; j < kBins; ++j)
            twoBack[j] = std::exp2(octave(rng));
        for (int j = 0; j < kBins; ++j)
        {
            const float neighbourhood =
                std::max({twoBack[j], twoBack[std::max(j - 1, 0)], twoBack[std::min(j + 1, kBins - 1)]});
            const bool rises = share(rng) < kRisingShare;
            spectra[3 * f + 1][j] = neighbourhood * std::exp2(rises ? above(rng) : below(rng) + 2.0f);
            spectra[3 * f + 2][j] = neighbourhood * std::exp2(rises ? above(rng) : below(rng));
        }
    }
    for (auto _ : state)
    {
        for (int f = 0; f < kFrames; ++f)
            benchmark::DoNotOptimize(computeBandFlux(spectra[3 * f].data(), spectra[3 * f + 1].data(),
                                                     spectra[3 * f + 2].data(), 0, kBins - 1));
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_BandFlux)->Unit(benchmark::kMicrosecond);

// --onsets=FILE writes the onset times of the fixture in seconds, one per
// line, for scoring against the fixture's truth.
int writeOnsets(const char* path)
{
    const rhythm::RhythmCase& c = fixtureCase();
    rhythm::Audio audio = rhythm::makeFixture(c).audio;
    std::FILE* f = std::fopen(path, "w");
    if (f == nullptr)
    {
        std::fprintf(stderr, "onset_bench: cannot write %s\n", path);
        return 1;
    }
    for (const BeatMark& m : trackOnsets(c, audio))
        std::fprintf(f, "%.9g\n", static_cast<double>(m.position) / c.sampleRate);
    return std::fclose(f) == 0 ? 0 : 1;
}
} // namespace

int main(int argc, char** argv)
{
    constexpr const char* kOnsetsFlag = "--onsets=";
    const char* onsetsPath = nullptr;
    int kept = 1;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strncmp(argv[i], kOnsetsFlag, std::strlen(kOnsetsFlag)) == 0)
            onsetsPath = argv[i] + std::strlen(kOnsetsFlag);
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    // The beat trackers fill the table when they are created; the onset
    // tracker alone does not, and would run the portable operations.
    initVectorOps(-1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return onsetsPath != nullptr ? writeOnsets(onsetsPath) : 0;
}
