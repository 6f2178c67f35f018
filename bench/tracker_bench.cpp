#include "beats/bars/CDownbeat.h"
#include "beats/beattrack/GridFit.h"
#include "beats/results/CpolSENAResultIf.h"
#include "beats/trackers/CpolSENA3.h"
#include "beats/trackers/CpolSENA_If.h"
#include "support/rhythm/CaseTable.h"
#include "support/rhythm/Random.h"
#include "support/rhythm/Render.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace
{
constexpr int kRate = 44100;
constexpr int kBlock = 1024;
constexpr double kSeconds = 240.0;

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Four minutes of drums, pads and bass at 100 BPM, panned in stereo.
const rhythm::Audio& song()
{
    static const rhythm::Audio audio = rhythm::makeFixture(*rhythm::findCase("band-stereo-4min")).audio;
    return audio;
}

// Calls fn(channels, frames) for every block of 1024 frames, the last one
// shorter, then once with 0 frames when the length is a multiple of 1024.
template <typename F>
void forEachBlock(const rhythm::Audio& audio, F&& fn)
{
    float* channels[2] = {};
    const auto length = static_cast<int>(audio[0].size());
    for (int done = 0;; done += kBlock)
    {
        const int n = std::min(kBlock, length - done);
        for (std::size_t c = 0; c < audio.size(); ++c)
            channels[c] = const_cast<float*>(audio[c].data()) + done;
        fn(channels, n);
        if (n < kBlock)
            return;
    }
}

// The real bar analysis, timed.
class TimedDownbeat : public CDownbeatIf
{
public:
    explicit TimedDownbeat(CDownbeat* p, double& seconds) : m_p(p), m_seconds(seconds) {}
    ~TimedDownbeat() override { delete m_p; }

    // clang-format off
    int setOnsets(const BeatMark* pOnsets, int n) override { return timed([&] { return m_p->setOnsets(pOnsets, n); }); }
    int setRange(int iStart, int iLength) override { return timed([&] { return m_p->setRange(iStart, iLength); }); }
    int process(float** ppfInput, int n) override { return timed([&] { return m_p->process(ppfInput, n); }); }
    int analyse() override { return timed([&] { return m_p->analyse(); }); }
    int getResult(DownbeatResult* pResult) override { return m_p->getResult(pResult); }
    int reset() override { return m_p->reset(); }
    // clang-format on

private:
    template <typename F>
    int timed(F&& f)
    {
        const Clock::time_point start = Clock::now();
        const int status = f();
        m_seconds += secondsSince(start);
        return status;
    }

    CDownbeat* m_p;
    double& m_seconds;
};

struct Shares
{
    double onsets = 0.0;
    double bars = 0.0;
    double beats = 0.0;
    double grid = 0.0;
};

// One run of the application's order with the bar analysis timed through
// its seam and the finish and the tracking timed as wholes. The beat tracker
// has the finish and the tracking less the bar analysis and the grid fit in
// them (the onset tracker's flush, a small part, included); the grid fit is
// timed again alone on the same row; the onset tracking has the time of the
// input less the bar analysis in it (the channel sums, a small part,
// included).
Shares measureShares()
{
    const rhythm::Audio& audio = song();
    double bars = 0.0;
    CDownbeat* downbeat = nullptr;
    CDownbeat::createInstance(downbeat, kRate, 1);
    CpolSENA_If* tracker = nullptr;
    CpolSENA3::createInstance(tracker, kRate, 2, 30.0f, new TimedDownbeat(downbeat, bars));
    const Clock::time_point start = Clock::now();
    tracker->setPreferQuadrupleMeter(true);
    forEachBlock(audio, [&](float** channels, int n) { tracker->process(channels, n); });
    const double input = secondsSince(start);
    const double barsInInput = bars;
    const Clock::time_point finish = Clock::now();
    tracker->finishProcessing(true);
    tracker->trackBeats(0.0f, 0, false, false);
    const double finishAndTrack = secondsSince(finish);
    const double total = secondsSince(start);

    std::vector<BeatMark> row(static_cast<std::size_t>(tracker->getNumOfBeats(0)));
    for (std::size_t k = 0; k < row.size(); ++k)
    {
        BeatPosition b{};
        tracker->getBeat(&b, static_cast<int>(k), 0);
        row[k] = {b.iPosition, 1.0f, b.fTempo, b.fWeight};
    }
    const float average = tracker->getAverageTempo(0);
    BeatMark* onsets = nullptr;
    BeatTrackHypothesis* hypotheses = nullptr;
    int numOfOnsets = 0;
    int numOfHypotheses = 0;
    float exponent = 0.0f;
    int downbeatPosition = 0;
    tracker->getAnalysisData(&onsets, &numOfOnsets, &hypotheses, &numOfHypotheses, &exponent, &downbeatPosition,
                             nullptr);
    CpolSENA_If::destroyInstance(tracker);

    const Clock::time_point t = Clock::now();
    GridFit fit{};
    CBeatMarks grid;
    if (!row.empty() && fitGrid(row.data(), static_cast<int>(row.size()), average, kRate, downbeatPosition, fit))
        writeGrid(grid, fit, row.back().position);
    const double gridSeconds = secondsSince(t);

    const double beatSeconds = finishAndTrack - (bars - barsInInput) - gridSeconds;
    return {(input - barsInInput) / total, bars / total, beatSeconds / total, gridSeconds / total};
}
} // namespace

// The whole version-1 tracker on four minutes of stereo in 1024-frame blocks,
// in the application's order; x_realtime is seconds of audio per second.
static void BM_TrackerEndToEnd(benchmark::State& state)
{
    const rhythm::Audio& audio = song();
    int marks = 0;
    for (auto _ : state)
    {
        CpolSENA_If* tracker = nullptr;
        CpolSENA_If::createInstance(tracker, kRate, 2, 1, 30.0f);
        tracker->setPreferQuadrupleMeter(true);
        forEachBlock(audio, [&](float** channels, int n) { tracker->process(channels, n); });
        tracker->finishProcessing(true);
        tracker->trackBeats(0.0f, 0, false, false);
        CpolSENAResultIf* result = nullptr;
        CpolSENAResultIf::createInstance(result);
        tracker->getResult(result, 0);
        marks = result->getNumOfBeats();
        CpolSENAResultIf::destroyInstance(result);
        CpolSENA_If::destroyInstance(tracker);
    }
    state.counters["x_realtime"] =
        benchmark::Counter(kSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["marks"] = marks;
    const Shares shares = measureShares();
    state.counters["share_onsets"] = shares.onsets;
    state.counters["share_bars"] = shares.bars;
    state.counters["share_beats"] = shares.beats;
    state.counters["share_grid"] = shares.grid;
}
BENCHMARK(BM_TrackerEndToEnd)->Unit(benchmark::kMillisecond)->Iterations(3);

// The grid fit on 2400 marks every half beat at 120 BPM with 2 ms of jitter:
// argument 0 resumes every nearest-mark scan from the previous answer, 1
// scans from mark 0 each time.
static void BM_GridFit(benchmark::State& state)
{
    rhythm::Random rng(502);
    std::vector<BeatMark> marks;
    for (int k = 0; k < 2400; ++k)
    {
        const auto jitter = static_cast<int>(std::lround(88.0 * rng.normal()));
        marks.push_back({20000 + k * 11025 + jitter, 1.0f, 120.0f, static_cast<float>(0.5 + 0.5 * rng.uniform())});
    }
    const NearestScan scan = state.range(0) == 0 ? NearestScan::resumed : NearestScan::literal;
    for (auto _ : state)
    {
        GridFit fit{};
        CBeatMarks grid;
        fitGrid(marks.data(), static_cast<int>(marks.size()), 120.0f, kRate, marks[40].position, fit, scan);
        writeGrid(grid, fit, marks.back().position);
        benchmark::DoNotOptimize(grid.getNumOfMarks());
    }
}
BENCHMARK(BM_GridFit)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
