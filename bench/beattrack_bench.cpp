#include "beats/beattrack/CBeatTrack.h"
#include "beats/marks/CBeatMarks.h"
#include "support/rhythm/Score.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

// The beat tracker alone over the truth onsets of ten minutes of drums at
// 120 BPM (hi-hats on every eighth: 2400 onsets), as the bar-aware tracker
// runs it: seed, learn, initialise, backward, forward. The backward matches
// search from onset 0, so the backward pass costs about marks x 7 x onsets
// walk steps up to the start. Argument 0 starts at the automatic start
// (within the first quarter of the onsets), 1 at nine tenths of the stream,
// as a downbeat found late in a file would.
static void BM_BeatTrack(benchmark::State& state)
{
    const rhythm::RhythmCase drums{.seconds = 600, .pattern = rhythm::Pattern::drums, .seed = 301};
    CBeatMarks onsets;
    for (const rhythm::Onset& o : rhythm::compose(drums).truth.onsets)
        onsets.addOnset(static_cast<int>(o.sample), 1.0f);
    CBeatMarks beats;
    beats.reserve(8192);
    const int start = state.range(0) == 0 ? 0 : onsets.getPosition(onsets.getNumOfMarks() * 9 / 10);

    for (auto _ : state)
    {
        CBeatTrackIf* raw = nullptr;
        CBeatTrack::createInstance(raw, &onsets, &beats, 0.0f, drums.sampleRate);
        const std::unique_ptr<CBeatTrackIf> tracker(raw);
        tracker->setStrengthWeight(0.0f);
        tracker->setTempoDependentSmoothing(1);
        tracker->adaptHypotheses();
        tracker->adaptHypotheses();
        BeatTrackHypothesis* learnt = nullptr;
        float exponent = 0.0f;
        tracker->getHypotheses(&learnt, &exponent);
        BeatTrackHypothesis stored[CBeatTrack::kNumOfHypotheses];
        std::copy(learnt, learnt + CBeatTrack::kNumOfHypotheses, stored);

        tracker->setStrengthWeight(0.05f);
        beats.clear();
        tracker->init(0.0f, stored, exponent, start, true);
        tracker->setTempoDependentSmoothing(0);
        tracker->trackBackward();
        beats.clear();
        tracker->trackForward();
        benchmark::DoNotOptimize(beats.getNumOfMarks());
    }
    state.counters["onsets"] = onsets.getNumOfMarks();
    state.counters["marks"] = beats.getNumOfMarks();
}
BENCHMARK(BM_BeatTrack)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
