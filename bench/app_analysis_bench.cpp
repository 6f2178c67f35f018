#include "analysis/AnalysisLoop.h"
#include "app/analysis/AudioAnalyser.h"
#include "app/analysis/AudioFormats.h"
#include "app/analysis/ReaderBlockSource.h"
#include "bench/RatioReporter.h"
#include "support/rhythm/CaseTable.h"
#include "support/rhythm/Render.h"
#include "tools/analyse/ChordAnalysis.h"
#include "tools/audio/SoundFile.h"
#include "tools/beats-fixtures/FixtureFiles.h"

#include <benchmark/benchmark.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

// The application's analysis of a file against tools/analyse's, which run
// the same AnalysisDriver: the two should cost the same, as they differ only
// in the reader (JUCE's against libsndfile's) and the application's chord
// markers. The file is four minutes of drums, pads
// and bass at 100 BPM in stereo, 44.1 kHz, written as float WAV at start.
//
// BM_AppAnalysis       AudioAnalyser::analyse on the calling thread
// BM_ReferenceAnalysis analyse() of tools/analyse, reading with libsndfile
// BM_AppReading        the analysis's block loop with nothing behind it:
//                      reading the file through the application's reader
// BM_ChordMode/m       the wait when the user switches to vocabulary m
//                      after an analysis (a collection on the beat grid)
//
// After the runs it prints the app's time over the reference's and the
// share of reading in the app's analysis.
namespace
{

// The fixture on disk for the benchmark's lifetime.
struct BenchFile
{
    BenchFile()
        : path(std::filesystem::temp_directory_path() / ("app_analysis_bench-" + std::to_string(getpid()) + ".wav"))
    {
        const auto& song = *rhythm::findCase("band-stereo-4min");
        writeWav(path, rhythm::makeFixture(song).audio, song.sampleRate);
    }

    ~BenchFile() { std::filesystem::remove(path); }

    juce::File file() const { return juce::File(path.string()); }

    const std::filesystem::path path;
};

const BenchFile& benchFile()
{
    static const BenchFile file;
    return file;
}

void BM_AppAnalysis(benchmark::State& state)
{
    const auto file = benchFile().file();
    for (auto _ : state)
    {
        AudioAnalyser analyser;
        AnalysisProgress progress;
        analyser.analyse(file, progress);
        benchmark::DoNotOptimize(analyser.getMarkers().data());
    }
}
BENCHMARK(BM_AppAnalysis)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReferenceAnalysis(benchmark::State& state)
{
    const auto path = benchFile().path.string();
    for (auto _ : state)
    {
        SoundFile audio(path);
        const auto analysis = analyse(audio, AnalysisOptions{});
        benchmark::DoNotOptimize(analysis.chords.data());
    }
}
BENCHMARK(BM_ReferenceAnalysis)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AppReading(benchmark::State& state)
{
    const auto file = benchFile().file();
    for (auto _ : state)
    {
        juce::AudioFormatManager formats;
        registerAudioFormats(formats);
        ReaderBlockSource source(formats.createReaderFor(file));
        juce::AudioBuffer<float> buffer(source.getNumOfChannels(), kAnalysisBlockFrames);
        AnalysisProgress progress;
        runAnalysisLoop(source, buffer.getArrayOfWritePointers(), progress,
                        [&buffer](int) { benchmark::DoNotOptimize(buffer.getReadPointer(0)); });
    }
}
BENCHMARK(BM_AppReading)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ChordMode(benchmark::State& state)
{
    AudioAnalyser analyser;
    AnalysisProgress progress;
    analyser.analyse(benchFile().file(), progress);
    for (auto _ : state)
    {
        analyser.setChordMode((int)state.range(0));
        benchmark::DoNotOptimize(analyser.getMarkers().data());
    }
}
BENCHMARK(BM_ChordMode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(4);

void printRatios(const RatioReporter& reporter)
{
    std::printf("app analysis / reference analysis: %.3f\n",
                reporter.ratio("BM_AppAnalysis", "BM_ReferenceAnalysis", ""));
    std::printf("reading's share of the app analysis: %.1f %%\n",
                100.0 * reporter.ratio("BM_AppReading", "BM_AppAnalysis", ""));
}

} // namespace

int main(int argc, char** argv)
{
    benchFile();
    return runBenchmarksWithRatios(argc, argv, printRatios);
}
