#include "tools/analyse/ChordAnalysis.h"

#include "beats/Beats.h"
#include "chords/Chords.h"
#include "dsp/AudioInputLimits.h"
#include "dsp/DestroyingPtr.h"
#include "dsp/NumericHelpers.h"
#include "tools/audio/SoundFile.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>
#include <stdexcept>

namespace
{
constexpr int kBlockFrames = kAnalysisBlockFrames;
// The tracker the application runs: the bar-aware version with bar
// analyses over 30 s windows.
constexpr int kTrackerVersion = 1;
constexpr float kTrackerWindowInS = 30.0f;

using EnginePtr = DestroyingPtr<PelmoIf, PelmoIf::destroyInstance>;
using ChordResultPtr = DestroyingPtr<PelmoResultIf, PelmoResultIf::destroyInstance>;
using BeatResultPtr = DestroyingPtr<CpolSENAResultIf, CpolSENAResultIf::destroyInstance>;
using TrackerPtr = DestroyingPtr<CpolSENA_If, CpolSENA_If::destroyInstance>;

void check(int status, const char* operation)
{
    if (status != kPelmoSuccess)
        throw std::runtime_error(std::string(operation) + " failed with status " + std::to_string(status));
}

BeatResultPtr newBeatResult()
{
    CpolSENAResultIf* raw = nullptr;
    CpolSENAResultIf::createInstance(raw);
    return BeatResultPtr(raw);
}

// The times from 0 to end, in their order; those outside carry nothing
// about the audio. A grid needs a beat after 0: the first chord starts at 0
// anyway, and a grid of beats at 0 alone would let no chord change. Without
// one there is no result, and the engine has no beat grid.
BeatResultPtr beatResultOf(const std::vector<float>& times, double end, std::size_t& dropped)
{
    std::vector<float> inside;
    for (const float t : times)
        if (t >= 0.0f && t <= end)
            inside.push_back(t);
    dropped = times.size() - inside.size();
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

// The application's tracker for the file, or null with the reason.
TrackerPtr createTracker(const SoundFile& audio, std::string& failure)
{
    // The application hands over its double rate as float, truncated; the
    // supported rates all fit an int.
    const int rate = static_cast<int>(static_cast<float>(audio.getSampleRate()));
    CpolSENA_If* raw = nullptr;
    const int status =
        CpolSENA_If::createInstance(raw, rate, audio.getNumOfChannels(), kTrackerVersion, kTrackerWindowInS);
    if (status == kBeatSampleRateTooLow)
        failure = "the beat grid needs at least " + std::to_string(kBeatMinSampleRate) + " Hz";
    else if (raw == nullptr)
        failure = "no beat tracker for " + std::to_string(rate) + " Hz and " +
                  std::to_string(audio.getNumOfChannels()) + " channels (status " + std::to_string(status) + ")";
    return TrackerPtr(raw);
}

EnginePtr createEngine(const SoundFile& audio)
{
    // The length is only checked by the engine; a longer file still runs.
    const int length = static_cast<int>(std::min<std::int64_t>(audio.getNumOfFrames(), INT_MAX));
    PelmoIf* raw = nullptr;
    check(PelmoIf::createInstance(raw, static_cast<float>(audio.getSampleRate()), length, audio.getNumOfChannels()),
          "createInstance");
    return EnginePtr(raw);
}

// A chord the engine places at or past the end of the audio (its last
// frames reach a little beyond it) has no time left and is dropped.
std::vector<ChordSegment> toSegments(const PelmoResultIf& result, double fileEnd)
{
    std::vector<ChordSegment> segments;
    for (int i = 0; i < result.getNumOfChords(); ++i)
    {
        const ChordEntry entry = result.getChord(i);
        const double start = entry.getTime();
        if (!segments.empty() && start >= fileEnd)
            break;
        if (!segments.empty())
            segments.back().end = start;
        segments.push_back({start, std::max(start, fileEnd), entry.getChord().getName(), entry.getConfidence()});
    }
    return segments;
}
} // namespace

int readBlock(SoundFile& audio, const std::vector<float*>& channels, std::vector<float*>& rest)
{
    int filled = 0;
    while (filled < kBlockFrames)
    {
        for (std::size_t ch = 0; ch < channels.size(); ++ch)
            rest[ch] = channels[ch] + filled;
        const int n = audio.read(rest.data(), kBlockFrames - filled);
        if (n == 0)
            break;
        filled += n;
    }
    return filled;
}

Analysis analyse(SoundFile& audio, const AnalysisOptions& options)
{
    // A damaged header can claim any rate or channel count; refused before
    // any engine sizes its buffers from them.
    const std::string unsupported = describeUnsupportedAudio(audio.getSampleRate(), audio.getNumOfChannels());
    if (!unsupported.empty())
        throw std::runtime_error(unsupported);
    if (audio.getNumOfFrames() <= 0)
        throw std::runtime_error("the file holds no audio");
    Analysis analysis;
    const EnginePtr engine = options.beatsOnly ? nullptr : createEngine(audio);
    const bool tracking = options.beatsOnly || options.grid == BeatGrid::tracker;
    const TrackerPtr tracker = tracking ? createTracker(audio, analysis.trackerFailure) : nullptr;
    if (tracker)
        tracker->setPreferQuadrupleMeter(true);

    const int numChannels = audio.getNumOfChannels();
    std::vector<float> samples(static_cast<std::size_t>(numChannels) * kBlockFrames);
    std::vector<float*> channels(numChannels);
    std::vector<float*> rest(numChannels);
    for (int ch = 0; ch < numChannels; ++ch)
        channels[ch] = samples.data() + static_cast<std::ptrdiff_t>(ch) * kBlockFrames;

    // Full blocks, then a shorter one: of 0 frames when the length is a
    // multiple of the block, as the application feeds it.
    std::int64_t framesRead = 0;
    for (int n = kBlockFrames; n == kBlockFrames; framesRead += n)
    {
        n = readBlock(audio, channels, rest);
        analysis.nonFiniteSamples += countNonFinite(channels.data(), numChannels, n);
        analysis.outOfRangeSamples += countFiniteAbove(channels.data(), numChannels, n, kMaxSampleMagnitude);
        if (engine)
            check(engine->process(channels.data(), n), "process");
        if (tracker)
            tracker->process(channels.data(), n);
    }
    if (engine)
        check(engine->finishProcessing(), "finishProcessing");
    if (tracker)
    {
        tracker->finishProcessing(true);
        tracker->trackBeats(0.0f, 0, false, false);
    }
    if (engine)
        check(engine->setDictionaryType(options.vocabulary), "setDictionaryType");

    // A tracker result without beats reaches the engine as it is: the engine
    // takes it for no beat grid.
    BeatResultPtr beats;
    const double fileEnd = static_cast<double>(framesRead) / audio.getSampleRate();
    if (tracker)
    {
        beats = newBeatResult();
        tracker->getResult(beats.get(), 0);
        analysis.beats = timesOf(*beats);
        analysis.tempo = beats->getTempo();
        analysis.marksPerBar = beats->getBeatsPerBar();
        analysis.firstDownbeat = beats->getFirstDownbeatIndex();
    }
    else if (options.grid == BeatGrid::file)
    {
        beats = beatResultOf(options.beatTimes, fileEnd, analysis.droppedBeats);
        analysis.beatFileUnused = !options.beatTimes.empty() && !beats;
    }
    if (!engine)
        return analysis;

    check(engine->computeChords(beats.get(), false), "computeChords");
    PelmoResultIf* rawResult = nullptr;
    if (!PelmoResultIf::createInstance(rawResult))
        throw std::bad_alloc();
    const ChordResultPtr result(rawResult);
    check(engine->getResult(result.get(), options.merge), "getResult");
    analysis.chords = toSegments(*result, fileEnd);
    return analysis;
}
