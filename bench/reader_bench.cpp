// The mp3 and wma reader on four minutes of music: sequential reading in
// blocks of 1024 frames, opening (which counts the exact length), and a seek
// plus a read of 4096 frames, each beside FFmpeg's own command-line decode of
// the same file (`ffmpeg -threads 1 -i FILE -f null -`). The files are encoded
// from a rhythm fixture by the ffmpeg command-line tool when the benchmark
// starts; without the tool there is nothing to measure.
#include "app/analysis/AudioFormats.h"
#include "support/rhythm/CaseTable.h"
#include "support/rhythm/Render.h"

#include <benchmark/benchmark.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace
{

constexpr int blockFrames = 1024;

struct EncodedFile
{
    std::string name;
    juce::File file;
};

// False covers a command that cannot start, one still running after ten minutes and a nonzero exit
// code. Stream flags of 0 capture no output, so nothing has to be drained while waiting.
bool run(const juce::StringArray& command)
{
    juce::ChildProcess process;
    if (!process.start(command, 0))
        return false;
    return process.waitForProcessToFinish(600000) && process.getExitCode() == 0;
}

// Needs at least one channel, and all channels as long as channel 0, whose length sizes the
// buffer.
void writeFloatWav(const juce::File& target, const rhythm::Audio& audio, int sampleRate)
{
    juce::AudioBuffer<float> buffer(static_cast<int>(audio.size()), static_cast<int>(audio[0].size()));
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        buffer.copyFrom(channel, 0, audio[static_cast<size_t>(channel)].data(), buffer.getNumSamples());
    auto stream = std::make_unique<juce::FileOutputStream>(target);
    std::unique_ptr<juce::AudioFormatWriter> writer(juce::WavAudioFormat().createWriterFor(
        stream.get(), sampleRate, static_cast<unsigned int>(buffer.getNumChannels()), 32, {}, 0));
    if (writer == nullptr)
        return;
    // The writer owns the stream once it exists, so the unique_ptr gives it up only now; without a
    // writer, the return above still deletes the stream.
    stream.release();
    writer->writeFromAudioSampleBuffer(buffer, 0, buffer.getNumSamples());
}

// One manager serves all calls and is filled on the first, since registering again would add the
// formats twice. The result is null when no format can read the file.
std::unique_ptr<juce::AudioFormatReader> openReader(const juce::File& file)
{
    static juce::AudioFormatManager formats;
    if (formats.getNumKnownFormats() == 0)
        registerAudioFormats(formats);
    return std::unique_ptr<juce::AudioFormatReader>(formats.createReaderFor(file));
}

// audioSeconds is the length decoded in one iteration. The rate divides the total by the elapsed
// time: 10 iterations of 240 s in 4 s give 600.
void setRealTime(benchmark::State& state, double audioSeconds)
{
    state.counters["x real time"] =
        benchmark::Counter(audioSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The whole file, as playback and the analysis read it; opening included, as
// in the command-line decode.
void readSequentially(benchmark::State& state, const juce::File& file)
{
    juce::AudioBuffer<float> block(2, blockFrames);
    std::int64_t frames = 0;
    double seconds = 0.0;
    for (auto _ : state)
    {
        auto reader = openReader(file);
        if (reader == nullptr)
        {
            state.SkipWithError("the reader refused the file");
            return;
        }
        // The last block may run past the end, where the reader fills in silence: 2500 frames are
        // read from 0, 1024 and 2048, the last block holding 452 real ones.
        for (std::int64_t start = 0; start < reader->lengthInSamples; start += blockFrames)
            reader->read(&block, 0, blockFrames, start, true, true);
        // Kept outside the loop because the reader dies with each iteration and the counters are
        // set afterwards.
        frames = reader->lengthInSamples;
        seconds = static_cast<double>(frames) / reader->sampleRate;
    }
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(frames * state.iterations()), benchmark::Counter::kIsRate);
    setRealTime(state, seconds);
}

void open(benchmark::State& state, const juce::File& file)
{
    // The temporary reader is destroyed at the end of the statement, so closing is timed too.
    for (auto _ : state)
        benchmark::DoNotOptimize(openReader(file));
}

// A seek to a random place and a read of 4096 frames, on an open reader.
void seekAndRead(benchmark::State& state, const juce::File& file)
{
    auto reader = openReader(file);
    if (reader == nullptr)
    {
        state.SkipWithError("the reader refused the file");
        return;
    }
    juce::AudioBuffer<float> buffer(2, 4096);
    // The fixed seed gives the same sequence of places on every run.
    std::mt19937 random(5);
    // Both bounds are inclusive, so the latest start makes the read end exactly at the last frame.
    // A file shorter than 4096 frames would make the range invalid.
    std::uniform_int_distribution<std::int64_t> anywhere(0, reader->lengthInSamples - 4096);
    for (auto _ : state)
        reader->read(&buffer, 0, 4096, anywhere(random), true, true);
}

// A running total over the children that have ended and been waited for, so a caller takes the
// difference of two readings.
double childrenCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + 1.0e-6 * static_cast<double>(t.tv_usec);
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The peer. Its processor time ("cpu ms", user and system, from the finished
// process) compares with the reader's CPU column when the machine is busy.
void ffmpegDecode(benchmark::State& state, const juce::File& file)
{
    // Read before the loop to leave out the encoding in main and earlier decodes.
    const auto cpuBefore = childrenCpuSeconds();
    for (auto _ : state)
        if (!run({"ffmpeg", "-nostdin", "-loglevel", "error", "-threads", "1", "-i", file.getFullPathName(), "-f",
                  "null", "-"}))
        {
            state.SkipWithError("ffmpeg failed");
            return;
        }
    // 3 s of processor time over 10 iterations give 300 ms for one decode.
    state.counters["cpu ms"] = 1000.0 * (childrenCpuSeconds() - cpuBefore) / static_cast<double>(state.iterations());
    // No reader is opened here to tell the length, so the four minutes are written out; a fixture
    // of another length needs another number.
    setRealTime(state, 240.0);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;

    if (!run({"ffmpeg", "-version"}))
    {
        std::fprintf(stderr, "reader_bench: needs the ffmpeg command-line tool to encode its files; skipped\n");
        return 0;
    }

    const auto* band = rhythm::findCase("band-stereo-4min");
    if (band == nullptr)
        return 1;
    const auto folder = juce::File::createTempFile("reader_bench");
    folder.createDirectory();
    const auto wav = folder.getChildFile("band.wav");
    writeFloatWav(wav, rhythm::makeFixture(*band).audio, band->sampleRate);

    const std::vector<std::pair<std::string, juce::StringArray>> encodings{
        {"mp3-cbr192", {"-c:a", "libmp3lame", "-b:a", "192k"}},
        {"mp3-vbr", {"-c:a", "libmp3lame", "-q:a", "2"}},
        {"wma", {"-c:a", "wmav2", "-b:a", "128k"}},
    };
    std::vector<EncodedFile> files;
    for (const auto& [name, options] : encodings)
    {
        const auto target = folder.getChildFile(name + (name == "wma" ? ".wma" : ".mp3"));
        // ffmpeg applies options by position: those between the input and the output path govern
        // the output, so the target has to come last.
        juce::StringArray command{"ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-i", wav.getFullPathName()};
        command.addArray(options);
        command.add(target.getFullPathName());
        if (!run(command))
        {
            std::fprintf(stderr, "reader_bench: ffmpeg could not encode %s\n", name.c_str());
            folder.deleteRecursively();
            return 1;
        }
        files.push_back({name, target});
    }

    for (const auto& encoded : files)
    {
        benchmark::RegisterBenchmark(("read/" + encoded.name).c_str(), readSequentially, encoded.file)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        // The decoding runs in a child process, which this process's own CPU time does not
        // include, so the iterations are timed by the wall clock.
        benchmark::RegisterBenchmark(("ffmpeg-cli/" + encoded.name).c_str(), ffmpegDecode, encoded.file)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("open/" + encoded.name).c_str(), open, encoded.file)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("seek+read/" + encoded.name).c_str(), seekAndRead, encoded.file)
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();
    }

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Only now can the folder go, as the registered benchmarks open its files while they run.
    folder.deleteRecursively();
    return 0;
}
