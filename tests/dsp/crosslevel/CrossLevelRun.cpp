// The whole analysis at one processor level, written out for comparison
// across levels:
//
//   dsp_cross_level_run --cap=N out.txt
//
// fills the vector-operation table with cap N before anything else, then for
// each rhythm fixture runs the beat tracker (versions 1 and 0, the second
// for its tempo search's inverse FFT and spectrum products) and the chord
// engine (both vocabularies, on version 1's beats) as the application does,
// and writes:
//
//   case <name> <duration in s>
//   tracker <version> <tempo> <beat count>   then one "beat <time>" per beat
//   chords <vocabulary> <count>              then "chord <start> <confidence> <label>"

#include "beats/Beats.h"
#include "chords/Chords.h"
#include "dsp/memory/DestroyingPtr.h"
#include "dsp/vectorops/VectorOps.h"
#include "support/rhythm/CaseTable.h"
#include "support/rhythm/Render.h"
#include "tests/beats/trackers/TrackerRun.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
using EnginePtr = DestroyingPtr<PelmoIf, PelmoIf::destroyInstance>;
using ChordResultPtr = DestroyingPtr<PelmoResultIf, PelmoResultIf::destroyInstance>;
using BeatResultPtr = DestroyingPtr<CpolSENAResultIf, CpolSENAResultIf::destroyInstance>;

constexpr int kBlockFrames = 1024;
constexpr float kTrackerWindowInS = 30.0f;
const char* const kCases[] = {"band-4-4-100", "band-3-4-90", "drums-4-4-120"};

// Being noreturn, it lets callers use a pointer right after checking it. std::exit flushes open
// streams but does not unwind the stack, so a failure midway can leave a partly written output
// file.
[[noreturn]] void fail(const std::string& what)
{
    std::fprintf(stderr, "dsp_cross_level_run: %s\n", what.c_str());
    std::exit(1);
}

// The tracker takes its steps in this order: preference, audio, finishProcessing, trackBeats,
// getResult. The caller owns the returned result, which outlives the tracker destroyed on return.
BeatResultPtr trackBeats(const rhythm::Audio& audio, int rate, int version)
{
    CpolSENA_If* raw = nullptr;
    CpolSENA_If::createInstance(raw, rate, static_cast<int>(audio.size()), version, kTrackerWindowInS);
    const TrackerPtr tracker(raw);
    if (!tracker)
        fail("no tracker of version " + std::to_string(version));
    tracker->setPreferQuadrupleMeter(true);
    static constexpr std::array kBlock{kBlockFrames};
    feedBlocks(*tracker, audio, kBlock);
    tracker->finishProcessing(true);
    tracker->trackBeats(0.0f, 0, false, false);
    CpolSENAResultIf* rawResult = nullptr;
    if (!CpolSENAResultIf::createInstance(rawResult))
        fail("no beat result");
    BeatResultPtr result(rawResult);
    tracker->getResult(result.get(), 0);
    return result;
}

// Nine significant digits are enough to tell any two floats apart, so printing hides no difference
// between levels. The beat lines carry no version; a reader assigns them to the tracker line
// before them.
void writeBeats(std::FILE* out, const CpolSENAResultIf& beats, int version)
{
    std::fprintf(out, "tracker %d %.9g %d\n", version, beats.getTempo(), beats.getNumOfBeats());
    for (int i = 0; i < beats.getNumOfBeats(); ++i)
        std::fprintf(out, "beat %.9g\n", beats.getBeatValue(i, 0));
}

// Feeds the audio through the engine once, then computes chords from it once per vocabulary. Needs
// at least one channel, and all channels as long as the first, whose length sets the block bounds.
void writeChords(std::FILE* out, const rhythm::Audio& audio, int rate, const CpolSENAResultIf& beats)
{
    PelmoIf* raw = nullptr;
    if (PelmoIf::createInstance(raw, static_cast<float>(rate), static_cast<int>(audio[0].size()),
                                static_cast<int>(audio.size())) != kPelmoSuccess)
        fail("no chord engine");
    const EnginePtr engine(raw);
    std::vector<float*> channels(audio.size());
    const auto length = static_cast<int>(audio[0].size());
    // The first block shorter than kBlockFrames ends the loop: 2500 frames go in as 1024, 1024 and
    // 452. A length of exactly 2048 gives 1024, 1024 and a last call with 0 frames.
    for (int done = 0, block = kBlockFrames; block == kBlockFrames; done += block)
    {
        block = std::min(kBlockFrames, length - done);
        for (std::size_t c = 0; c < audio.size(); ++c)
            channels[c] = const_cast<float*>(audio[c].data()) + done;
        // process takes pointers to non-const floats, hence the cast above; each pointer is moved
        // on to the current block's first frame.
        if (engine->process(channels.data(), block) != kPelmoSuccess)
            fail("process");
    }
    if (engine->finishProcessing() != kPelmoSuccess)
        fail("finishProcessing");
    // The vocabulary must be set before computeChords for the result to belong to it. Each pass
    // fills a result object of its own, destroyed at the end of the pass.
    for (int vocabulary : {1, 0})
    {
        if (engine->setDictionaryType(vocabulary) != kPelmoSuccess ||
            engine->computeChords(&beats, false) != kPelmoSuccess)
            fail("computeChords");
        PelmoResultIf* rawResult = nullptr;
        if (!PelmoResultIf::createInstance(rawResult))
            fail("no chord result");
        const ChordResultPtr result(rawResult);
        if (engine->getResult(result.get(), false) != kPelmoSuccess)
            fail("getResult");
        std::fprintf(out, "chords %d %d\n", vocabulary, result->getNumOfChords());
        for (int i = 0; i < result->getNumOfChords(); ++i)
        {
            const ChordEntry entry = result->getChord(i);
            // The label comes last and is read back as a single word, so a name containing a space
            // would be cut short in the comparison.
            std::fprintf(out, "chord %.9g %.9g %s\n", entry.getTime(), entry.getConfidence(),
                         entry.getChord().getName().c_str());
        }
    }
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || std::strncmp(argv[1], "--cap=", 6) != 0)
        fail("usage: dsp_cross_level_run --cap=N out.txt");
    // Skips the six characters of "--cap=", so "--cap=3" gives 3. atoi turns text that is not a
    // number into 0, which then acts as the cap.
    initVectorOps(std::atoi(argv[1] + 6));

    std::FILE* out = std::fopen(argv[2], "w");
    if (out == nullptr)
        fail(std::string("cannot write ") + argv[2]);
    for (const char* name : kCases)
    {
        const rhythm::RhythmCase* c = rhythm::findCase(name);
        if (c == nullptr)
            fail(std::string("no fixture ") + name);
        const rhythm::Fixture fixture = rhythm::makeFixture(*c);
        const int rate = c->sampleRate;
        // The cast keeps the division from truncating: 66150 frames at 44100 Hz give 1.5 s, not 1.
        std::fprintf(out, "case %s %.9g\n", name, static_cast<double>(fixture.audio[0].size()) / rate);
        // Kept in a variable because the chord pass needs these beats again; the version 0 result
        // below is only written out and dies with its statement.
        const BeatResultPtr beats = trackBeats(fixture.audio, rate, 1);
        writeBeats(out, *beats, 1);
        writeBeats(out, *trackBeats(fixture.audio, rate, 0), 0);
        writeChords(out, fixture.audio, rate, *beats);
    }
    // Buffered text may reach the disk only here, so a late write error, such as a full disk,
    // shows up in fclose and becomes exit code 1.
    return std::fclose(out) == 0 ? 0 : 1;
}
