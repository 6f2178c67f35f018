#include "app/view/MainComponent.h"
#include "app/view/MainComponentIDs.h"
#include "support/rhythm/CaseTable.h"
#include "support/rhythm/Render.h"
#include "tools/analyse/ChordAnalysis.h"
#include "tools/audio/SoundFile.h"
#include "tools/beats-fixtures/FixtureFiles.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

// What a user waits for: from the drop of a file on the main component until
// its chord zones are shown and Play is enabled, against analyse() of
// tools/analyse, which runs the same engines over the same file. The file is
// four minutes of drums, pads and bass at 100 BPM in stereo, 44.1 kHz, as
// float WAV. Both are run a few times in turn; medians of wall time, which is
// what the user waits, and of the process's CPU time over all its threads,
// which a busy machine disturbs less (the load's also holds the start of the
// waveform's reading, which runs beside the zones).
//
// Run by hand under an X server: xvfb-run -a build/release/bench/app_load_bench
namespace
{

constexpr int runs = 3;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

struct Clocks
{
    double wall;
    double cpu;
};

Clocks now()
{
    return {juce::Time::getMillisecondCounterHiRes() / 1000.0, (double)std::clock() / CLOCKS_PER_SEC};
}

class LoadBenchApplication final : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "app_load_bench"; }
    const juce::String getApplicationVersion() override { return "1.0"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise(const juce::String&) override
    {
        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        {
            std::fprintf(stderr, "app_load_bench needs an X display: run it under xvfb-run\n");
            setApplicationReturnValue(1);
            quit();
            return;
        }
        setApplicationReturnValue(run());
        quit();
    }

    void shutdown() override {}

private:
    int run()
    {
        const auto path =
            std::filesystem::temp_directory_path() / ("app_load_bench-" + std::to_string(getpid()) + ".wav");
        const auto& song = *rhythm::findCase("band-stereo-4min");
        writeWav(path, rhythm::makeFixture(song).audio, song.sampleRate);
        const juce::File file(path.string());

        MainComponent component;
        const auto* thumbnail =
            dynamic_cast<const orvAudioThumbnail*>(component.findChildWithID(MainComponentIDs::thumbnail));
        const auto* playButton = component.findChildWithID(MainComponentIDs::playButton);
        if (thumbnail == nullptr || playButton == nullptr)
        {
            std::fprintf(stderr, "the main component has no waveform view or Play button\n");
            return 1;
        }
        juce::DocumentWindow window("app_load_bench", juce::Colours::lightgrey, 0);
        window.setContentNonOwned(&component, false);
        window.setBounds(480, 347, 960, 346);
        window.setVisible(true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil(50);

        std::vector<double> loads, references, loadsCpu, referencesCpu;
        size_t zones = 0;
        for (int i = 0; i < runs; ++i)
        {
            const auto start = now();
            // Returns with the zones added and Play enabled.
            component.filesDropped({file.getFullPathName()}, 0, 0);
            const auto end = now();
            loads.push_back(end.wall - start.wall);
            loadsCpu.push_back(end.cpu - start.cpu);
            zones = (size_t)thumbnail->getZone().getNumZones();
            if (!playButton->isEnabled() || zones == 0)
            {
                std::fprintf(stderr, "the drop did not load the file\n");
                return 1;
            }

            // The waveform's reading of the load must not run into the peer.
            while (!thumbnail->getZone().getThumbnail().isFullyLoaded())
                juce::MessageManager::getInstance()->runDispatchLoopUntil(10);

            const auto referenceStart = now();
            SoundFile audio(path.string());
            const auto analysis = analyse(audio, AnalysisOptions{});
            const auto referenceEnd = now();
            references.push_back(referenceEnd.wall - referenceStart.wall);
            referencesCpu.push_back(referenceEnd.cpu - referenceStart.cpu);
            if (analysis.chords.empty())
                return 1;
        }
        window.clearContentComponent();
        std::filesystem::remove(path);

        std::printf("band-stereo-4min, %zu zones, medians of %d runs    wall      CPU\n", zones, runs);
        std::printf("load to zones (drop on the main component): %8.3f s %8.3f s\n", median(loads), median(loadsCpu));
        std::printf("analyse() of tools/analyse:                 %8.3f s %8.3f s\n", median(references),
                    median(referencesCpu));
        std::printf("ratio (goal: 1.2 or below):                 %8.3f   %8.3f\n", median(loads) / median(references),
                    median(loadsCpu) / median(referencesCpu));
        return 0;
    }
};

} // namespace

START_JUCE_APPLICATION(LoadBenchApplication)
