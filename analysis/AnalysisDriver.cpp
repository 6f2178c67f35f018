/*
 * Takes one audio source through chord and beat analysis and gathers the results. prepare makes
 * the engines the settings ask for, run streams blocks through feed into them and finishes them,
 * and collect turns what they hold into an AnalysisResult. The calls belong in that order: run
 * relies on the channel count and engines prepare left, and collect divides the frames counted in
 * feed by the sample rate to find where the audio ends. The engines outlive the run, so collect
 * can be repeated until release or the next prepare.
 */
#include "analysis/AnalysisDriver.h"

#include "analysis/AnalysisLoop.h"
#include "dsp/base/NumericHelpers.h"
#include "dsp/buffers/FloatArray.h"
#include "dsp/signal/AudioInputLimits.h"

#include <algorithm>
#include <climits>
#include <new>
#include <stdexcept>
#include <utility>

namespace
{
// The tracker the program runs: the bar-aware version with bar analyses
// over 30-second windows.
constexpr int kTrackerVersion = 1;
constexpr float kTrackerWindowInS = 30.0f;

using ChordResultPtr = DestroyingPtr<PelmoResultIf, PelmoResultIf::destroyInstance>;
using BeatResultPtr = DestroyingPtr<CpolSENAResultIf, CpolSENAResultIf::destroyInstance>;

void check(int status, const char* operation)
{
    if (status != kPelmoSuccess)
        throw std::runtime_error(std::string(operation) + " failed with status " + std::to_string(status));
}

BeatResultPtr newBeatResult()
{
    CpolSENAResultIf* raw = nullptr;
    if (!CpolSENAResultIf::createInstance(raw))
        throw std::bad_alloc();
    return BeatResultPtr(raw);
}

// The times from 0 to end, in their order; those outside carry nothing
// about the audio. A grid needs a beat after 0: the first chord starts at 0
// anyway, and a grid of beats at 0 alone would let no chord change. Without
// one there is no result, and the engine has no beat grid.
BeatResultPtr beatResultOf(const std::vector<float>& times, double end, std::size_t& dropped)
{
    // NaN fails both comparisons and is dropped too. With times -0.5, 0, 1.2 and 9 and an end of
    // 5, inside becomes 0 and 1.2 and dropped 2.
    std::vector<float> inside;
    for (const float t : times)
        if (t >= 0.0f && t <= end)
            inside.push_back(t);
    dropped = times.size() - inside.size();
    // An empty list passes this test as well and gives null; dropped is already set by then, so
    // the caller can still report it.
    if (std::none_of(inside.begin(), inside.end(), [](float t) { return t > 0.0f; }))
        return nullptr;
    BeatResultPtr result = newBeatResult();
    result->setNumOfBeats(static_cast<int>(inside.size()));
    for (std::size_t i = 0; i < inside.size(); ++i)
        result->setBeat(static_cast<int>(i), inside[i], 0.0f, 0.0f);
    return result;
}

std::vector<float> timesOf(const CpolSENAResultIf& result)
{
    std::vector<float> times(static_cast<std::size_t>(result.getNumOfBeats()));
    for (std::size_t i = 0; i < times.size(); ++i)
        times[i] = result.getBeatValue(static_cast<int>(i), 0);
    return times;
}
} // namespace

AnalysisDriver::AnalysisDriver() = default;

AnalysisDriver::~AnalysisDriver() = default;

// Leaves the format, grid, beat times and clock alone: prepare overwrites the first three, and the
// clock stays set across files.
void AnalysisDriver::release() noexcept
{
    m_engine.reset();
    m_tracker.reset();
    m_engineStatus = kPelmoSuccess;
    m_trackerStatus = kBeatSuccess;
    m_framesRead = 0;
    m_nonFiniteSamples = 0;
    m_outOfRangeSamples = 0;
}

void AnalysisDriver::prepare(const BlockSource& source, AnalysisSettings settings)
{
    // Comes first because an engine not asked for below is simply not made: one from an earlier
    // file would otherwise stay and be fed this one.
    release();
    m_sampleRate = source.getSampleRate();
    m_numOfChannels = source.getNumOfChannels();
    m_grid = settings.grid;
    m_beatTimes = std::move(settings.beatTimes);
    m_channels.resize(static_cast<std::size_t>(m_numOfChannels));

    if (settings.chords)
    {
        PelmoIf* engine = nullptr;
        // Capped before the cast, as an int cannot hold more: a claim of 3000000000 frames is
        // passed as 2147483647.
        const int length = static_cast<int>(std::min<std::int64_t>(source.getNumOfFrames(), INT_MAX));
        m_engineStatus = PelmoIf::createInstance(engine, static_cast<float>(m_sampleRate), length, m_numOfChannels);
        m_engine.reset(engine);
        stageDone(AnalysisStage::chordsSetup);
    }

    if (settings.grid == BeatGrid::tracker)
    {
        // The rate as the engine takes it, truncated: the supported rates
        // all fit an int.
        m_trackerRate = static_cast<int>(static_cast<float>(m_sampleRate));
        CpolSENA_If* tracker = nullptr;
        // A refusal raises nothing here: the later steps skip a null m_tracker, and
        // describeTrackerFailure words the status.
        m_trackerStatus =
            CpolSENA_If::createInstance(tracker, m_trackerRate, m_numOfChannels, kTrackerVersion, kTrackerWindowInS);
        m_tracker.reset(tracker);
        if (m_tracker != nullptr)
            m_tracker->setPreferQuadrupleMeter(true);
        stageDone(AnalysisStage::trackerSetup);
    }
}

std::string AnalysisDriver::describeTrackerFailure() const
{
    if (m_trackerStatus == kBeatSampleRateTooLow)
        return "the beat grid needs at least " + std::to_string(kBeatMinSampleRate) + " Hz";
    if (m_trackerStatus == kBeatSuccess)
        return {};
    return "no beat tracker for " + std::to_string(m_trackerRate) + " Hz and " + std::to_string(m_numOfChannels) +
           " channels (status " + std::to_string(m_trackerStatus) + ")";
}

// numFrames is 0 in the last call when the audio ends on a whole block. Counting comes before the
// engines, so a block whose process call raises is still in the counts.
void AnalysisDriver::feed(int numFrames)
{
    float* const* channels = m_channels.data();
    m_framesRead += numFrames;
    m_nonFiniteSamples += countNonFinite(channels, m_numOfChannels, numFrames);
    m_outOfRangeSamples += countFiniteAbove(channels, m_numOfChannels, numFrames, kMaxSampleMagnitude);
    stageDone(AnalysisStage::reading);
    if (m_engine != nullptr)
    {
        check(m_engine->process(m_channels.data(), numFrames), "process");
        stageDone(AnalysisStage::chordsInput);
    }
    if (m_tracker != nullptr)
    {
        m_tracker->process(m_channels.data(), numFrames);
        stageDone(AnalysisStage::trackerInput);
    }
}

bool AnalysisDriver::run(BlockSource& source, AnalysisProgress& progress)
{
    FloatArray block;
    block.allocate(m_numOfChannels * kAnalysisBlockFrames);
    // The channels lie one after another in a single array: with two, the second starts at float
    // 1024 of 2048. block lives only as long as this call, so the pointers must not be used after
    // it.
    for (std::size_t ch = 0; ch < m_channels.size(); ++ch)
        m_channels[ch] = block.data + static_cast<std::ptrdiff_t>(ch) * kAnalysisBlockFrames;

    return runAnalysisLoop(
        source, m_channels.data(), progress, [this](int numFrames) { feed(numFrames); },
        [this] {
            // Each step tests for its engine itself, so the callback and cancel points are the
            // same whichever engines exist.
            if (m_engine != nullptr)
            {
                check(m_engine->finishProcessing(), "finishProcessing");
                stageDone(AnalysisStage::chordsFinish);
            }
        },
        [this] {
            if (m_tracker != nullptr)
            {
                m_tracker->finishProcessing(true);
                stageDone(AnalysisStage::trackerFinish);
            }
        },
        [this] {
            // No stage ends here: collect reports beatTracking once it has fetched the result, so
            // that stage covers both.
            if (m_tracker != nullptr)
                m_tracker->trackBeats(0.0f, 0, false, false);
        },
        // The caller's collection: the callback and a cancel are seen
        // before it as before the others.
        [] {});
}

AnalysisResult AnalysisDriver::collect(DictionaryType dictionaryType, bool merge)
{
    AnalysisResult result;
    if (m_engine != nullptr)
        check(m_engine->setDictionaryType(static_cast<int>(dictionaryType)), "setDictionaryType");

    BeatResultPtr beats;
    if (m_tracker != nullptr)
    {
        beats = newBeatResult();
        m_tracker->getResult(beats.get(), 0);
        result.marks = timesOf(*beats);
        result.tempo = beats->getTempo();
        result.marksPerBar = beats->getBeatsPerBar();
        result.firstDownbeat = beats->getFirstDownbeatIndex();
        result.noBeatsFound = result.marks.empty();
    }
    else if (m_grid == BeatGrid::file)
    {
        // The end comes from the frames read, not the claimed length: 441000 frames at 44100 Hz
        // keep beats up to 10 s.
        beats = beatResultOf(m_beatTimes, static_cast<double>(m_framesRead) / m_sampleRate, result.droppedBeats);
        result.beatFileUnused = !m_beatTimes.empty() && beats == nullptr;
    }
    stageDone(AnalysisStage::beatTracking);
    if (m_engine == nullptr)
        return result;

    // beats is null here without a grid, without a tracker, or when the given times held no usable
    // beat.
    check(m_engine->computeChords(beats.get(), false), "computeChords");
    PelmoResultIf* raw = nullptr;
    if (!PelmoResultIf::createInstance(raw))
        throw std::bad_alloc();
    const ChordResultPtr chords(raw);
    check(m_engine->getResult(chords.get(), merge), "getResult");
    result.chords.reserve(static_cast<std::size_t>(chords->getNumOfChords()));
    for (int i = 0; i < chords->getNumOfChords(); ++i)
        result.chords.push_back(chords->getChord(i));
    stageDone(AnalysisStage::decoding);
    return result;
}
