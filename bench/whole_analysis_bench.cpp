// The whole analysis as the application runs it (AnalysisDriver: the chord
// engine on the beats of the bar-aware tracker, both fed the same
// 1024-frame blocks, the engine first), timed stage by stage from one run,
// with the peak resident memory, and aubiotrack from Debian's aubio-tools
// on the same file in the same run as the tracker's peer. aubio is GPL: it
// runs as a separate program and is never linked; without it on the PATH
// its rows are left out (apt-get install aubio-tools).
//
// The files: the tracker comparison's song (four minutes of a band at
// 100 BPM, panned stereo, 44.1 kHz), the same song rendered at 11.025, 22.05
// and 48 kHz and in mono, and the four minutes written ten and fifteen times
// over for the memory growth check (an hour of stereo should stay under
// 100 MB of peak). Each is written as float WAV to the temporary
// folder and read back with libsndfile, and removed after its row.
//
//   whole_analysis_bench [--cap=N] [--only=NAME] [--no-peer] [--help] [--version]
//
//   --cap=N     initVectorOps(N) before anything else: the vector operations
//               at the highest level not above N (0 portable, 6 AVX)
//   --only=NAME one file of the list (the names the table prints)
//   --no-peer   leave out aubiotrack
//
// Times are the calling thread's processor time, which a machine busy with
// other work disturbs less than the wall clock; the analysis is
// single-threaded, so they are the time of one core. aubiotrack's time is
// its processor time too (user and system), its wall time alongside. Each
// file is written by this process and analysed by a child of its own, so
// that the peak resident memory, the high-water mark from just before the
// engines are made to the end of the analysis (Linux's clear_refs), holds
// nothing of the rendering or of another file; "rss before" is what the
// child held then.
//
// The network's rate: its products' multiplies and adds for the file's
// frames over the processor time of one prediction (random input, after the
// analysis), against this processor's clock times the 8 multiplies and 8
// adds a cycle AVX starts on one pipe of each, against the measured peak of
// AVX multiplies and adds, and against gemm_peer_avx (Eigen's product built
// for AVX without fused multiply-add, a program beside this one) on the same
// products. The decoding is split into the network (the first decoding less
// the second) and the decoder alone (the same vocabulary decoded again).

#include "analysis/AnalysisDriver.h"
#include "chords/frontend/ChromagramExtractor.h"
#include "chords/model/EmbeddedModel.h"
#include "chords/results/FeatureData.h"
#include "dsp/vectorops/VectorOps.h"
#include "nnet/Model.h"
#include "support/rhythm/CaseTable.h"
#include "support/rhythm/Render.h"
#include "tools/analyse/SoundFileSource.h"
#include "tools/audio/SoundFile.h"
#include "tools/cli/CommandLine.h"

#include <sndfile.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace
{
constexpr int kLongRepeats = 10;
constexpr int kHourRepeats = 15;

using Clock = std::chrono::steady_clock;

struct BenchFile
{
    const char* name;
    int sampleRate;
    int channels;
    int repeats; // the rendered audio written this many times over
};

constexpr std::array kFiles{
    BenchFile{"44k1-stereo-4min", 44100, 2, 1},
    BenchFile{"11k025-stereo-4min", 11025, 2, 1},
    BenchFile{"22k05-stereo-4min", 22050, 2, 1},
    BenchFile{"48k-stereo-4min", 48000, 2, 1},
    BenchFile{"44k1-mono-4min", 44100, 1, 1},
    BenchFile{"44k1-stereo-40min", 44100, 2, kLongRepeats},
    BenchFile{"44k1-stereo-60min", 44100, 2, kHourRepeats},
};

// The driver's stages (analysis/StageClock.h), each with the time of its
// calls: reading is libsndfile's reading and splitting of the blocks with
// the driver's counting of odd samples.
constexpr std::size_t numOfStages = static_cast<std::size_t>(AnalysisStage::decoding) + 1;
constexpr std::size_t stageIndex(AnalysisStage stage)
{
    return static_cast<std::size_t>(stage);
}
constexpr std::size_t chordsSetup = stageIndex(AnalysisStage::chordsSetup);
constexpr std::size_t trackerSetup = stageIndex(AnalysisStage::trackerSetup);
constexpr std::size_t reading = stageIndex(AnalysisStage::reading);
constexpr std::size_t chordsInput = stageIndex(AnalysisStage::chordsInput);
constexpr std::size_t trackerInput = stageIndex(AnalysisStage::trackerInput);
constexpr std::size_t chordsFinish = stageIndex(AnalysisStage::chordsFinish);
constexpr std::size_t trackerFinish = stageIndex(AnalysisStage::trackerFinish);
constexpr std::size_t beatTracking = stageIndex(AnalysisStage::beatTracking);
constexpr std::size_t decoding = stageIndex(AnalysisStage::decoding);

constexpr std::array<const char*, numOfStages> kStageNames{
    "chords setup",  "tracker setup",  "reading",       "chords input", "tracker input",
    "chords finish", "tracker finish", "beat tracking", "decoding",
};

struct Figures
{
    std::array<double, numOfStages> seconds{};
    double vocabularySwitch = 0.0; // decoding again in the other vocabulary
    double decoderAlone = 0.0;     // decoding again in the same vocabulary: the network's output is kept
    int networkFrames = 0;
    double wallSeconds = 0.0; // the wall time over the analysis
    long rssBeforeKb = 0;
    long peakRssKb = 0;
    std::size_t chords = 0;
    int beats = 0;

    double total() const
    {
        double sum = 0.0;
        for (double s : seconds)
            sum += s;
        return sum;
    }
    double tracker() const
    {
        return seconds[trackerSetup] + seconds[trackerInput] + seconds[trackerFinish] + seconds[beatTracking];
    }
    double chordsAlone() const
    {
        return seconds[chordsSetup] + seconds[chordsInput] + seconds[chordsFinish] + seconds[decoding];
    }
};

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// Charges each stage of the driver with the processor time since the
// previous one ended.
class StageTimer final : public StageClock
{
public:
    explicit StageTimer(Figures& figures) : m_figures(figures), m_last(threadCpuSeconds()) {}

    void stageDone(AnalysisStage stage) override
    {
        const double now = threadCpuSeconds();
        m_figures.seconds[static_cast<std::size_t>(stage)] += now - m_last;
        m_last = now;
    }

private:
    Figures& m_figures;
    double m_last;
};

// A field of /proc/self/status in kB, or 0.
long statusKb(std::string_view field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with(field) && line.size() > field.size() && line[field.size()] == ':')
            return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
    return 0;
}

// Lowers the high-water mark of the resident memory to what is resident now.
bool resetPeakRss()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

// The analysis of tools/analyse (default options: the extended vocabulary,
// chords on the tracker's beats), stage by stage.
Figures analyseFile(const std::string& path)
{
    Figures figures;
    figures.rssBeforeKb = statusKb("VmRSS");
    const bool peakReset = resetPeakRss();
    const Clock::time_point wallStart = Clock::now();

    SoundFile audio(path);
    SoundFileSource source(audio);
    AnalysisDriver driver;
    StageTimer timer(figures);
    driver.setStageClock(&timer);
    driver.prepare(source, {});
    if (driver.getChordEngineStatus() != kPelmoSuccess)
        throw std::runtime_error("createInstance failed with status " + std::to_string(driver.getChordEngineStatus()));
    if (!driver.hasTracker())
        throw std::runtime_error("no beat tracker for this file");
    AnalysisProgress progress;
    driver.run(source, progress);
    const AnalysisResult result = driver.collect(DictionaryType::extended, false);
    driver.setStageClock(nullptr);
    figures.beats = static_cast<int>(result.marks.size());
    figures.chords = result.chords.size();
    figures.wallSeconds = std::chrono::duration<double>(Clock::now() - wallStart).count();
    figures.peakRssKb = peakReset ? statusKb("VmHWM") : 0;

    const auto decodeAgain = [&](DictionaryType dictionaryType) {
        const double start = threadCpuSeconds();
        driver.collect(dictionaryType, false);
        return threadCpuSeconds() - start;
    };
    figures.vocabularySwitch = decodeAgain(DictionaryType::majorMinor);
    figures.decoderAlone = decodeAgain(DictionaryType::extended);
    figures.networkFrames = static_cast<int>((driver.getChordEngine()->getFeatureDataSize(kFeatureNetworkInput) -
                                              getFeatureDataSize(kFeatureNetworkInput, 0, 0)) /
                                             (4 * ChromagramExtractor::kNetworkBands));
    return figures;
}

// The band song at the file's rate and channels, written `repeats` times
// over as float WAV.
void writeBenchFile(const std::filesystem::path& path, const BenchFile& file)
{
    rhythm::RhythmCase song = *rhythm::findCase("band-stereo-4min");
    song.sampleRate = file.sampleRate;
    song.channels = file.channels;
    if (file.channels == 1)
        song.perturb.stereo = rhythm::Stereo::identical;
    const rhythm::Audio audio = rhythm::makeFixture(song).audio;

    SF_INFO info{};
    info.samplerate = file.sampleRate;
    info.channels = file.channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* sf = sf_open(path.c_str(), SFM_WRITE, &info);
    if (sf == nullptr)
        throw std::runtime_error(path.string() + ": " + sf_strerror(nullptr));
    sf_command(sf, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    constexpr std::size_t kChunk = 65536;
    const std::size_t frames = audio[0].size();
    std::vector<float> interleaved(kChunk * audio.size());
    bool written = true;
    for (int r = 0; r < file.repeats; ++r)
        for (std::size_t done = 0; done < frames; done += kChunk)
        {
            const std::size_t n = std::min(kChunk, frames - done);
            for (std::size_t i = 0; i < n; ++i)
                for (std::size_t ch = 0; ch < audio.size(); ++ch)
                    interleaved[i * audio.size() + ch] = audio[ch][done + i];
            written = written &&
                      sf_writef_float(sf, interleaved.data(), static_cast<sf_count_t>(n)) == static_cast<sf_count_t>(n);
        }
    const std::string error = sf_strerror(sf);
    if (sf_close(sf) != 0 || !written)
        throw std::runtime_error(path.string() + ": " + error);
}

struct NetworkRate
{
    double flops = 0.0;   // multiplies and adds of the products
    double seconds = 0.0; // one prediction
    double peerSeconds = 0.0;
    double clockHz = 0.0;
    double peakFlops = 0.0; // measured AVX multiplies and adds a second
};

// One prediction of the embedded network over frames frames of random input
// in the network input's range, and the peer on its products; peer times
// are 0 when gemm_peer_avx cannot be run.
NetworkRate measureNetwork(int frames)
{
    NetworkRate rate;
    const nnet::Model model(embeddedModelText());
    nnet::Tensor input{{frames, ChromagramExtractor::kNetworkBands, 1},
                       std::vector<float>(static_cast<std::size_t>(frames) * ChromagramExtractor::kNetworkBands)};
    std::mt19937 random(5);
    std::uniform_real_distribution<float> uniform(-7.0f, 0.0f);
    for (float& v : input.values)
        v = uniform(random);
    const double start = threadCpuSeconds();
    const nnet::Tensor output = model.predict(input);
    rate.seconds = threadCpuSeconds() - start;

    const std::vector<nnet::ProductShape> products = model.listProducts(frames);
    for (const nnet::ProductShape& p : products)
        rate.flops += 2.0 * static_cast<double>(p.rows * p.depth * p.cols * p.count);

    const std::filesystem::path peer = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "gemm_peer_avx";
    const std::filesystem::path shapes =
        std::filesystem::temp_directory_path() / ("whole_analysis_bench-" + std::to_string(getpid()) + "-shapes.txt");
    {
        std::ofstream out(shapes);
        for (const nnet::ProductShape& p : products)
            out << p.rows << ' ' << p.depth << ' ' << p.cols << ' ' << p.inStride << ' ' << p.count << '\n';
    }
    FILE* child = popen((peer.string() + " < " + shapes.string()).c_str(), "r");
    if (child != nullptr)
    {
        char name[32];
        double value = 0.0;
        while (std::fscanf(child, "%31s %lf", name, &value) == 2)
        {
            const std::string_view key = name;
            if (key == "seconds")
                rate.peerSeconds = value;
            else if (key == "clock")
                rate.clockHz = value;
            else if (key == "peak")
                rate.peakFlops = value;
        }
        if (pclose(child) != 0)
            rate.peerSeconds = 0.0;
    }
    std::filesystem::remove(shapes);
    return rate;
}

void printNetworkRate(int frames, const NetworkRate& r)
{
    const double achieved = r.flops / r.seconds;
    std::printf("  %-17s %9.1f ms  (%d frames, %.2f GFLOP in its products: %.1f GFLOP/s)\n", "network alone",
                1e3 * r.seconds, frames, 1e-9 * r.flops, 1e-9 * achieved);
    if (r.peerSeconds <= 0.0)
    {
        std::printf("  gemm_peer_avx unavailable\n");
        return;
    }
    const double avxPeak = 16.0 * r.clockHz;
    std::printf("  %-17s %9.2f GHz (8 mul + 8 add a cycle: %.1f GFLOP/s, the network %.0f %%; measured AVX"
                " mul + add peak %.1f GFLOP/s, the network %.0f %%)\n",
                "clock", 1e-9 * r.clockHz, 1e-9 * avxPeak, 100.0 * achieved / avxPeak, 1e-9 * r.peakFlops,
                100.0 * achieved / r.peakFlops);
    std::printf("  %-17s %9.1f ms  (Eigen's product for AVX on the same products: %.1f GFLOP/s; the network at %.0f %%"
                " of its rate)\n",
                "gemm peer", 1e3 * r.peerSeconds, 1e-9 * r.flops / r.peerSeconds, 100.0 * r.peerSeconds / r.seconds);
}

struct PeerTime
{
    double wallSeconds = 0.0;
    double cpuSeconds = 0.0;
};

// aubiotrack over the file with its default settings, its beats thrown
// away: the whole program, from start to exit. Null times when it is not
// on the PATH or fails.
PeerTime runAubiotrack(const std::string& path)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::string program = "aubiotrack";
    std::string flag = "-i";
    std::string input = path;
    char* argv[] = {program.data(), flag.data(), input.data(), nullptr};
    const Clock::time_point start = Clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "aubiotrack", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return {};
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    return {wall, static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                      1e-6 * static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec)};
}

void printFigures(const BenchFile& file, const Figures& f, const PeerTime& peer)
{
    const double seconds = 240.0 * file.repeats;
    std::printf("\n%s (%.0f s of audio)\n", file.name, seconds);
    for (std::size_t s = 0; s < numOfStages; ++s)
        std::printf("  %-17s %9.1f ms  %5.1f %%\n", kStageNames[s], 1e3 * f.seconds[s],
                    100.0 * f.seconds[s] / f.total());
    std::printf("  %-17s %9.1f ms  (%.0f x real time; wall clock %.1f ms)\n", "total", 1e3 * f.total(),
                seconds / f.total(), 1e3 * f.wallSeconds);
    std::printf("  %-17s %9.1f ms  (chords setup, input, finish and decoding)\n", "chords alone",
                1e3 * f.chordsAlone());
    std::printf("  %-17s %9.1f ms  (tracker setup, input, finish and beat tracking)\n", "tracker alone",
                1e3 * f.tracker());
    std::printf("  %-17s %9.1f ms  (decoding again in the other vocabulary)\n", "vocabulary switch",
                1e3 * f.vocabularySwitch);
    std::printf("  %-17s %9.1f ms  (decoding again in the same vocabulary: the network's output is kept)\n",
                "decoder alone", 1e3 * f.decoderAlone);
    std::printf("  %-17s %9.1f ms  (decoding less the decoder alone)\n", "network in it",
                1e3 * (f.seconds[decoding] - f.decoderAlone));
    if (f.peakRssKb > 0)
        std::printf("  %-17s %9.1f MB  (peak rss %.1f MB, rss before %.1f MB)\n", "analysis memory",
                    (f.peakRssKb - f.rssBeforeKb) / 1024.0, f.peakRssKb / 1024.0, f.rssBeforeKb / 1024.0);
    else
        std::printf("  analysis memory   unavailable (clear_refs refused)\n");
    std::printf("  %zu chords, %d marks\n", f.chords, f.beats);
    if (peer.cpuSeconds > 0.0)
        std::printf("  %-17s %9.1f ms  (wall clock %.1f ms); aubiotrack / tracker alone: %.2f,"
                    " / (reading + tracker): %.2f\n",
                    "aubiotrack", 1e3 * peer.cpuSeconds, 1e3 * peer.wallSeconds, peer.cpuSeconds / f.tracker(),
                    peer.cpuSeconds / (f.tracker() + f.seconds[reading]));
    if (peer.cpuSeconds > 0.0)
        std::printf("  %-17s whole analysis %.2f x aubiotrack, chords alone %.2f x\n", "ratios",
                    f.total() / peer.cpuSeconds, f.chordsAlone() / peer.cpuSeconds);
}

// Analyses the written file in a child process of this program, which
// prints the file's report; copies it but the level line and answers the
// analysis memory it reports in MB, or 0.
double runChild(const BenchFile& file, const std::filesystem::path& path, int cap, bool peer)
{
    // popen runs the command through the shell, so the program's own path.
    std::string command = std::filesystem::read_symlink("/proc/self/exe").string() +
                          " --only=" + std::string(file.name) + " --cap=" + std::to_string(cap) +
                          " --analyse=" + path.string();
    if (!peer)
        command += " --no-peer";
    FILE* child = popen(command.c_str(), "r");
    if (child == nullptr)
        throw std::runtime_error("cannot start " + command);
    double memory = 0.0;
    char line[512];
    while (std::fgets(line, sizeof line, child) != nullptr)
    {
        const std::string_view text = line;
        if (text.starts_with("vector operations"))
            continue;
        if (text.starts_with("  analysis memory"))
            memory = std::strtod(line + 20, nullptr);
        std::fputs(line, stdout);
    }
    if (pclose(child) != 0)
        throw std::runtime_error(command + " failed");
    std::fflush(stdout);
    return memory;
}
} // namespace

int main(int argc, char** argv)
{
    commandline::CommandLine commandLine(
        "The whole analysis stage by stage, with the peak resident memory, against aubiotrack.",
        "whole_analysis_bench");
    int cap = -1;
    std::string only;
    std::string analyse; // set in the child that analyses a written file
    bool noPeer = false;
    std::vector<std::string> names;
    for (const BenchFile& file : kFiles)
        names.emplace_back(file.name);
    commandLine
        .add("--cap", cap,
             "initVectorOps(N) before anything else: the vector operations at the highest level not above N "
             "(0 portable, 6 AVX)")
        .typeName("N");
    commandLine.add("--only", only, "one file of the list (the names the table prints)").typeName("NAME").oneOf(names);
    commandLine.add("--analyse", analyse, "the child's file to analyse").hidden();
    commandLine.addFlag("--no-peer", noPeer, "leave out aubiotrack");
    if (const auto status = commandLine.parse(argc, argv))
        return *status;
    const bool peer = !noPeer;
    initVectorOps(cap);
    std::printf("vector operations at level %d\n", static_cast<int>(vectorOpsLevel()));
    std::fflush(stdout);

    try
    {
        if (!analyse.empty())
        {
            const auto file =
                std::find_if(kFiles.begin(), kFiles.end(), [&](const BenchFile& f) { return only == f.name; });
            if (file == kFiles.end())
                throw std::runtime_error("--analyse needs --only");
            const Figures figures = analyseFile(analyse);
            printFigures(*file, figures, peer ? runAubiotrack(analyse) : PeerTime{});
            if (figures.networkFrames > 0)
                printNetworkRate(figures.networkFrames, measureNetwork(figures.networkFrames));
            return 0;
        }

        // The memory of each long file against the four minutes at its rate.
        double shortMemory = 0.0;
        std::vector<std::pair<int, double>> longMemories; // repeats, memory
        for (const BenchFile& file : kFiles)
        {
            if (!only.empty() && only != file.name)
                continue;
            const std::filesystem::path path =
                std::filesystem::temp_directory_path() /
                ("whole_analysis_bench-" + std::to_string(getpid()) + "-" + file.name + ".wav");
            double memory = 0.0;
            try
            {
                writeBenchFile(path, file);
                memory = runChild(file, path, cap, peer);
            }
            catch (...)
            {
                std::filesystem::remove(path);
                throw;
            }
            std::filesystem::remove(path);
            if (file.sampleRate == 44100 && file.channels == 2)
            {
                if (file.repeats == 1)
                    shortMemory = memory;
                else
                    longMemories.emplace_back(file.repeats, memory);
            }
        }
        for (const auto& [repeats, longMemory] : longMemories)
            if (shortMemory > 0.0 && longMemory > 0.0)
                std::printf("%smemory growth: the analysis takes %.2f x the memory for %d x the audio\n",
                            &repeats == &longMemories.front().first ? "\n" : "", longMemory / shortMemory, repeats);
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "whole_analysis_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
