// pelmo-clip <audio file> <start s> <seconds> <output file>
//
// Cuts a clip out of an audio file, runs it through the chord engine's
// interface and writes the network-input feature block (type 0) exactly as
// getFeatureData exports it: a fixture that a test imports to check the
// shipped network's chords without decoding any audio. Prints the chords a
// fresh engine decodes from the block (extended vocabulary, no beat grid),
// one "time<TAB>name<TAB>confidence" per line, as that test sees them.

#include "chords/Chords.h"
#include "dsp/memory/DestroyingPtr.h"
#include "tools/audio/SoundFile.h"
#include "tools/cli/CommandLine.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
constexpr int kBlockFrames = 1024;

using Engine = DestroyingPtr<PelmoIf, PelmoIf::destroyInstance>;
using Result = DestroyingPtr<PelmoResultIf, PelmoResultIf::destroyInstance>;

// Turns an engine status into an exception, so that callers need no error paths of their own and
// main reports the failed call by name.
void check(int status, const char* what)
{
    if (status != kPelmoSuccess)
        throw std::runtime_error(std::string(what) + " failed with status " + std::to_string(status));
}

Engine createEngine(float sampleRate, int frames, int channels)
{
    PelmoIf* raw = nullptr;
    check(PelmoIf::createInstance(raw, sampleRate, frames, channels), "createInstance");
    // Ownership starts only here, after check has passed; a failed creation throws before raw is
    // wrapped.
    return Engine(raw);
}

std::vector<std::vector<float>> readAll(SoundFile& audio)
{
    const int channels = audio.getNumOfChannels();
    std::vector<std::vector<float>> all(static_cast<std::size_t>(channels));
    std::vector<float> block(static_cast<std::size_t>(kBlockFrames) * channels);
    std::vector<float*> pointers(static_cast<std::size_t>(channels));
    // The block is planar: each channel has its own run of kBlockFrames samples. With two channels
    // it holds 2048 floats, and channel 1 starts at index 1024.
    for (int ch = 0; ch < channels; ++ch)
        pointers[ch] = block.data() + static_cast<std::ptrdiff_t>(ch) * kBlockFrames;
    // A read may return fewer frames than asked for, so only the n frames it delivered are
    // appended; the rest of the block is left over from earlier reads.
    for (int n; (n = audio.read(pointers.data(), kBlockFrames)) > 0;)
        for (int ch = 0; ch < channels; ++ch)
            all[ch].insert(all[ch].end(), pointers[ch], pointers[ch] + n);
    return all;
}

std::vector<int> clipFeatures(const std::string& path, double start, double seconds)
{
    SoundFile audio(path);
    const double rate = audio.getSampleRate();
    std::vector<std::vector<float>> all = readAll(audio);
    // Seconds become whole frames, with fractions cut off: at 44100 Hz, a start of 1.5 s is frame
    // 66150.
    const auto first = static_cast<std::size_t>(start * rate);
    const auto length = static_cast<std::size_t>(seconds * rate);
    // The cut may end exactly at the last frame. The pointers formed below rely on this test, as
    // nothing later checks them against the channel lengths.
    if (start < 0.0 || seconds <= 0.0 || first + length > all[0].size())
        throw std::runtime_error("the cut does not lie within the file");

    // The engine is told the clip's length, not the file's, so it must match the number of frames
    // the loop feeds.
    Engine engine = createEngine(static_cast<float>(rate), static_cast<int>(length), static_cast<int>(all.size()));
    std::vector<float*> pointers(all.size());
    for (std::size_t done = 0; done < length; done += kBlockFrames)
    {
        // The last block is shortened to what is left: 2500 frames go in as 1024, 1024 and 452.
        const int n = static_cast<int>(std::min<std::size_t>(kBlockFrames, length - done));
        // Points straight into the decoded channels without copying, so all has to stay alive and
        // unresized during the loop.
        for (std::size_t ch = 0; ch < all.size(); ++ch)
            pointers[ch] = all[ch].data() + first + done;
        check(engine->process(pointers.data(), n), "process");
    }
    check(engine->finishProcessing(), "finishProcessing");
    const std::int64_t size = engine->getFeatureDataSize(0);
    // The size is in bytes and the buffer in 4-byte ints; printChords and main multiply by 4 to
    // get back to bytes.
    std::vector<int> data(static_cast<std::size_t>(size / 4));
    check(engine->getFeatureData(data.data(), 0), "getFeatureData");
    return data;
}

void printChords(std::vector<int>& block)
{
    // This engine is never given audio: its input is the feature block, so the rate, length and
    // channel count here do not describe the clip.
    Engine decoder = createEngine(44100.0f, 1, 1);
    check(decoder->setFeatureData(block.data(), static_cast<int>(block.size() * 4)), "setFeatureData");
    check(decoder->computeChords(nullptr, false), "computeChords");
    PelmoResultIf* raw = nullptr;
    // Unlike the engine's createInstance, this one is tested as true for success, so it cannot go
    // through check.
    if (!PelmoResultIf::createInstance(raw))
        throw std::runtime_error("no result object");
    const Result result(raw);
    check(decoder->getResult(result.get(), false), "getResult");
    for (int i = 0; i < result->getNumOfChords(); ++i)
    {
        const ChordEntry e = result->getChord(i);
        std::printf("%.6f\t%s\t%.6f\n", e.getTime(), e.getChord().getName().c_str(), e.getConfidence());
    }
}
} // namespace

int main(int argc, char** argv)
{
    commandline::CommandLine commandLine(
        "Cuts a clip out of an audio file and writes the network input the chord engine exports for it; "
        "prints the chords a fresh engine decodes from it, one \"time<TAB>name<TAB>confidence\" a line.",
        "pelmo-clip");
    std::string audioPath;
    double start = 0.0;
    double seconds = 0.0;
    std::string outputPath;
    commandLine.add("AUDIO", audioPath, "the audio file (what libsndfile reads)").required();
    commandLine.add("START", start, "where the clip starts, in seconds").required();
    commandLine.add("SECONDS", seconds, "the clip's length in seconds").required();
    commandLine.add("OUT", outputPath, "the feature block to write").required();
    if (const auto status = commandLine.parse(argc, argv))
        return *status;
    try
    {
        // The features are computed before the output is opened, so a refused cut or an engine
        // error leaves an existing output file untouched.
        std::vector<int> block = clipFeatures(audioPath, start, seconds);
        std::ofstream out(outputPath, std::ios::binary);
        out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size() * 4));
        // A failed open also leaves the stream in a failed state, so this one test covers both
        // opening and writing.
        if (!out)
            throw std::runtime_error("cannot write " + outputPath);
        // The file is already written by now, so a decoding error gives status 1 but leaves the
        // block on disk.
        printChords(block);
        return 0;
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "pelmo-clip: %s\n", e.what());
        return 1;
    }
}
