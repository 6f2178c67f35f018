#include "app/analysis/AudioFormats.h"
#include "app/view/DrawnZone.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <memory>

// The waveform view's two costs a user feels: building the chord zones of a
// song after its analysis, and drawing one frame of the visible view.

namespace
{

constexpr int viewWidth = 940;
constexpr int viewHeight = 191;
constexpr int numZones = 500;
constexpr double songSeconds = 240.0;
constexpr double sampleRate = 44100.0;

// A zone component at the view's size inside a parent of the view's width.
struct View
{
    View()
    {
        registerAudioFormats(formats);
        parent.setSize(viewWidth, viewHeight);
        parent.addAndMakeVisible(zone);
        zone.setSize(viewWidth, viewHeight);
        zone.setLength(songSeconds);
    }

    void addZones()
    {
        for (int i = 0; i < numZones; ++i)
            zone.addZone((float)i / (float)numZones, juce::Colours::transparentBlack, "A#:min7", juce::Colours::red);
        zone.layoutZones();
    }

    juce::AudioFormatManager formats;
    juce::Component parent;
    DrawnZone zone{formats};
};

// Four minutes of a 220-Hz tone under a slow swell, mono, 16 bit.
juce::File writeSong()
{
    const auto file = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("view_bench_song.wav");
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream>(file);
    std::unique_ptr<juce::AudioFormatWriter> writer(
        juce::WavAudioFormat().createWriterFor(stream.get(), sampleRate, 1, 16, {}, 0));
    if (writer == nullptr)
        return {};
    stream.release();

    constexpr int block = 65536;
    juce::AudioBuffer<float> buffer(1, block);
    const auto total = (juce::int64)(songSeconds * sampleRate);
    for (juce::int64 start = 0; start < total; start += block)
    {
        const auto n = (int)juce::jmin((juce::int64)block, total - start);
        for (int i = 0; i < n; ++i)
        {
            const auto t = (double)(start + i) / sampleRate;
            buffer.setSample(0, i,
                             (float)((0.3 + 0.6 * std::abs(std::sin(t * 0.7))) *
                                     std::sin(2.0 * juce::MathConstants<double>::pi * 220.0 * t)));
        }
        writer->writeFromAudioSampleBuffer(buffer, 0, n);
    }
    return file;
}

} // namespace

// 500 zones added one by one, then laid out, at 940 px.
static void BM_ZoneBuild(benchmark::State& state)
{
    View view;
    for (auto _ : state)
    {
        view.addZones();
        state.PauseTiming();
        view.zone.clearZones();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ZoneBuild)->Unit(benchmark::kMillisecond);

// One frame of the visible 940 x 191 with 500 zones over a four-minute song,
// at zoom 1 and 100 (the middle of the song).
static void BM_Paint(benchmark::State& state)
{
    static const auto song = writeSong();
    View view;
    view.zone.loadFile(song);
    const auto giveUp = juce::Time::getMillisecondCounter() + 60000;
    while (!view.zone.getThumbnail().isFullyLoaded() && juce::Time::getMillisecondCounter() < giveUp)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(5);
    if (!view.zone.getThumbnail().isFullyLoaded())
    {
        state.SkipWithError("the summary did not load");
        return;
    }

    view.addZones();
    const auto zoom = (float)state.range(0);
    view.zone.zoomBy(zoom - 1.0f);
    const juce::Rectangle<int> visible((view.zone.getWidth() - viewWidth) / 2, 0, viewWidth, viewHeight);

    for (auto _ : state)
        benchmark::DoNotOptimize(view.zone.createComponentSnapshot(visible));
}
BENCHMARK(BM_Paint)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("view_bench_song.wav").deleteFile();
    return 0;
}
