/*
 * Supplies the chord tests with synthetic audio, an engine driven through its interface, and
 * results copied into plain values. Audio from chordAudio goes through createEngine and feed,
 * which analysed combines with finishProcessing; chords and exportBlock then read from the engine,
 * and importBlock hands a block back to one. Failed steps show up as a null engine, a status or an
 * empty list, so callers check these before going on.
 */
#include "tests/chords/EngineSupport.h"

#include "chords/base/PelmoStatus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace enginetest
{
const std::vector<std::string> kExtendedTypes = {"maj", "min",  "dim",   "aug",  "maj7", "min7",
                                                 "7",   "dim7", "hdim7", "maj6", "min6"};
const std::vector<std::string> kMajorMinorTypes = {"maj", "min"};

bool isChordLabel(const std::string& label, const std::vector<std::string>& types)
{
    // "N" has no root or colon and is accepted whatever types holds.
    if (label == "N")
        return true;
    static const std::vector<std::string> roots = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
    const std::size_t colon = label.find(':');
    if (colon == std::string::npos)
        return false;
    // "C#:min7" splits into "C#" and "min7". Both must match exactly, so a flat spelling such as
    // "Db:maj" is rejected.
    const std::string root = label.substr(0, colon);
    const std::string type = label.substr(colon + 1);
    return std::find(roots.begin(), roots.end(), root) != roots.end() &&
           std::find(types.begin(), types.end(), type) != types.end();
}

Channels chordAudio(double seconds, float rate)
{
    // Root, third and fifth as MIDI notes, with a bass an octave or two down.
    static const int kChords[][3] = {{60, 64, 67}, {57, 60, 64}, {55, 59, 62}, {53, 57, 60}, {62, 65, 69}};
    constexpr double pi = std::numbers::pi;
    const auto length = static_cast<std::size_t>(seconds * rate);
    const auto chordLength = static_cast<std::size_t>(0.7 * rate);
    Channels audio(2, std::vector<float>(length));
    for (std::size_t i = 0; i < length; ++i)
    {
        // Each chord lasts chordLength frames and the five repeat, so the sequence starts over
        // after about 3.5 s.
        const int* chord = kChords[(i / chordLength) % 5];
        const double t = static_cast<double>(i) / rate;
        double left = 0.0;
        double right = 0.0;
        for (int k = 0; k < 3; ++k)
        {
            // Equal temperament with note 69 at 440 Hz: note 60 gives about 261.6 Hz. The second
            // sine adds the octave above at 0.3.
            const double f = 440.0 * std::pow(2.0, (chord[k] - 69) / 12.0);
            const double tone = std::sin(2.0 * pi * f * t) + 0.3 * std::sin(4.0 * pi * f * t);
            // The left channel halves the third and the right one the fifth, so neither channel
            // alone has the balance of the whole triad.
            left += (k == 1 ? 0.5 : 1.0) * tone;
            right += (k == 2 ? 0.5 : 1.0) * tone;
        }
        // Two octaves below the first note of the chord: 60 becomes 36, about 65.4 Hz.
        const double bass = std::sin(2.0 * pi * 440.0 * std::pow(2.0, (chord[0] - 24 - 69) / 12.0) * t);
        // The left sum can't exceed 2.5 * 1.3 + 1 = 4.25, so the factor keeps samples within 0.34
        // and clear of full scale.
        audio[0][i] = static_cast<float>(0.08 * (left + bass));
        audio[1][i] = static_cast<float>(0.08 * (right + 0.7 * bass));
    }
    return audio;
}

EnginePtr createEngine(const Channels& audio, float rate)
{
    PelmoIf* engine = nullptr;
    const auto length = static_cast<int>(audio[0].size());
    const int status = PelmoIf::createInstance(engine, rate, length, static_cast<int>(audio.size()));
    EXPECT_EQ(status, kPelmoSuccess);
    return EnginePtr(engine);
}

int feed(PelmoIf& engine, const Channels& audio, const std::vector<int>& blockSizes)
{
    const int length = static_cast<int>(audio[0].size());
    std::vector<float*> pointers(audio.size());
    int done = 0;
    // Ends as soon as the length is reached, so no empty block follows; audio of length 0 feeds
    // nothing and succeeds. The block sizes must be positive for the loop to advance.
    for (std::size_t b = 0; done < length; ++b)
    {
        const int n = std::min(blockSizes[b % blockSizes.size()], length - done);
        for (std::size_t ch = 0; ch < audio.size(); ++ch)
            pointers[ch] = const_cast<float*>(audio[ch].data()) + done;
        if (const int status = engine.process(pointers.data(), n); status != kPelmoSuccess)
            return status;
        done += n;
    }
    return kPelmoSuccess;
}

EnginePtr analysed(const Channels& audio, float rate)
{
    EnginePtr engine = createEngine(audio, rate);
    if (engine)
    {
        EXPECT_EQ(feed(*engine, audio, {1024}), kPelmoSuccess);
        EXPECT_EQ(engine->finishProcessing(), kPelmoSuccess);
    }
    return engine;
}

std::vector<Entry> chords(const PelmoIf& engine, bool merge)
{
    PelmoResultIf* result = nullptr;
    EXPECT_TRUE(PelmoResultIf::createInstance(result));
    std::vector<Entry> entries;
    // A refusal leaves entries empty but still reaches destroyInstance below, so the result is
    // released either way.
    if (engine.getResult(result, merge) == kPelmoSuccess)
        for (int i = 0; i < result->getNumOfChords(); ++i)
        {
            const ChordEntry e = result->getChord(i);
            // The name is copied into a string, so the entries outlive the result object.
            entries.push_back({e.getTime(), e.getChord().getName(), e.getConfidence()});
        }
    PelmoResultIf::destroyInstance(result);
    return entries;
}

std::vector<int> exportBlock(const PelmoIf& engine, int type)
{
    const std::int64_t size = engine.getFeatureDataSize(type);
    // The size is in bytes and the block holds 4-byte ints: 400 bytes make 100 elements.
    std::vector<int> block(static_cast<std::size_t>(size / 4));
    if (size <= 0 || engine.getFeatureData(block.data(), type) != kPelmoSuccess)
        return {};
    return block;
}

int importBlock(PelmoIf& engine, const std::vector<int>& block)
{
    // Converts back to bytes, the unit that exportBlock divided by 4.
    return engine.setFeatureData(block.data(), static_cast<int>(4 * block.size()));
}
} // namespace enginetest
