#include "tools/analyse/ChordAnalysis.h"

#include "beats/CpolSENAResultIf.h"
#include "chords/PelmoIf.h"
#include "chords/PelmoStatus.h"
#include "tools/audio/SoundFile.h"

#include <algorithm>
#include <cstdint>
#include <climits>
#include <memory>
#include <stdexcept>

namespace
{
constexpr int kBlockFrames = 1024;

struct EngineDeleter
{
    void operator()(PelmoIf* p) const { PelmoIf::destroyInstance(p); }
};
struct ChordResultDeleter
{
    void operator()(PelmoResultIf* p) const { PelmoResultIf::destroyInstance(p); }
};
struct BeatResultDeleter
{
    void operator()(CpolSENAResultIf* p) const { CpolSENAResultIf::destroyInstance(p); }
};
using BeatResultPtr = std::unique_ptr<CpolSENAResultIf, BeatResultDeleter>;

void check(int status, const char* operation)
{
    if (status != kPelmoSuccess)
        throw std::runtime_error(std::string(operation) + " failed with status " + std::to_string(status));
}

BeatResultPtr makeBeatResult(const std::vector<float>& beats)
{
    if (beats.empty())
        return nullptr;
    CpolSENAResultIf* raw = nullptr;
    CpolSENAResultIf::createInstance(raw);
    BeatResultPtr result(raw);
    result->setNumOfBeats(static_cast<int>(beats.size()));
    for (std::size_t i = 0; i < beats.size(); ++i)
        result->setBeat(static_cast<int>(i), beats[i], 0.0f, 0.0f);
    return result;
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

std::vector<ChordSegment> analyseChords(SoundFile& audio, const AnalysisOptions& options)
{
    if (audio.getNumOfFrames() <= 0)
        throw std::runtime_error("the file holds no audio");
    // The length is only checked by the engine; a longer file still runs.
    const int length = static_cast<int>(std::min<std::int64_t>(audio.getNumOfFrames(), INT_MAX));
    PelmoIf* rawEngine = nullptr;
    const int numChannels = audio.getNumOfChannels();
    check(PelmoIf::createInstance(rawEngine, static_cast<float>(audio.getSampleRate()), length, numChannels),
          "createInstance");
    const std::unique_ptr<PelmoIf, EngineDeleter> engine(rawEngine);

    std::vector<float> samples(static_cast<std::size_t>(numChannels) * kBlockFrames);
    std::vector<float*> channels(numChannels);
    for (int ch = 0; ch < numChannels; ++ch)
        channels[ch] = samples.data() + static_cast<std::ptrdiff_t>(ch) * kBlockFrames;

    std::int64_t framesRead = 0;
    for (int n; (n = audio.read(channels.data(), kBlockFrames)) > 0; framesRead += n)
        check(engine->process(channels.data(), n), "process");
    check(engine->finishProcessing(), "finishProcessing");

    check(engine->setDictionaryType(options.vocabulary), "setDictionaryType");
    const BeatResultPtr beats = makeBeatResult(options.beats);
    check(engine->computeChords(beats.get(), false), "computeChords");

    PelmoResultIf* rawResult = nullptr;
    if (!PelmoResultIf::createInstance(rawResult))
        throw std::bad_alloc();
    const std::unique_ptr<PelmoResultIf, ChordResultDeleter> result(rawResult);
    check(engine->getResult(result.get(), options.merge), "getResult");
    return toSegments(*result, static_cast<double>(framesRead) / audio.getSampleRate());
}
