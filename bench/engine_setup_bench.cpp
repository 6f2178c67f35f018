// The chord engine's set-up as a fresh process meets it: the first
// createInstance reads the embedded network (once per process) and sets up
// the front end, the second shows what every later engine costs. Each run is
// a child process of its own, so that nothing the first engine touched is
// resident before it starts; the table gives each run's processor time of
// the creating thread and its page faults, then the fastest and the median.
//
//   engine_setup_bench [--runs=N] [--cap=N] [--help] [--version]
//
//   --runs=N    child processes, each creating two engines (default 9)
//   --cap=N     initVectorOps(N) first in each child (0 portable, 6 AVX)
//
// `perf stat -e page-faults,task-clock engine_setup_bench --child` measures
// one child as a whole, the program's start included.

#include "chords/Chords.h"
#include "dsp/vectorops/VectorOps.h"
#include "tools/cli/CommandLine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <time.h>

namespace
{
// A 4-minute 44.1 kHz stereo file, as the whole-analysis benchmark's song.
constexpr float kRate = 44100.0f;
constexpr int kLength = 240 * 44100;

struct Mark
{
    double cpuSeconds;
    long faults;
};

Mark now()
{
    timespec cpu{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return {static_cast<double>(cpu.tv_sec) + 1e-9 * static_cast<double>(cpu.tv_nsec),
            usage.ru_minflt + usage.ru_majflt};
}

struct Setup
{
    double ms = 0.0;
    long faults = 0;
};

Setup between(const Mark& from, const Mark& to)
{
    return {1e3 * (to.cpuSeconds - from.cpuSeconds), to.faults - from.faults};
}

// Creates two engines and prints "first-ms first-faults second-ms
// second-faults".
int runChild()
{
    PelmoIf* engines[2] = {nullptr, nullptr};
    Setup setups[2];
    for (int i = 0; i < 2; ++i)
    {
        const Mark start = now();
        const int status = PelmoIf::createInstance(engines[i], kRate, kLength, 2);
        setups[i] = between(start, now());
        if (status != kPelmoSuccess)
        {
            std::fprintf(stderr, "createInstance failed with status %d\n", status);
            return 1;
        }
    }
    for (PelmoIf* engine : engines)
        PelmoIf::destroyInstance(engine);
    std::printf("%.3f %ld %.3f %ld\n", setups[0].ms, setups[0].faults, setups[1].ms, setups[1].faults);
    return 0;
}

std::vector<Setup> sorted(std::vector<Setup> setups)
{
    std::sort(setups.begin(), setups.end(), [](const Setup& a, const Setup& b) { return a.ms < b.ms; });
    return setups;
}

void printSummary(const char* name, const std::vector<Setup>& setups)
{
    const std::vector<Setup> s = sorted(setups);
    std::printf("  %-14s fastest %7.2f ms %6ld faults   median %7.2f ms %6ld faults\n", name, s.front().ms,
                s.front().faults, s[s.size() / 2].ms, s[s.size() / 2].faults);
}
} // namespace

int main(int argc, char** argv)
{
    commandline::CommandLine commandLine("The first chord engine of a fresh process, and a second one.",
                                         "engine_setup_bench");
    int runs = 9;
    int cap = -1;
    bool child = false;
    commandLine.add("--runs", runs, "child processes, each creating two engines").typeName("N").within(1, 1000);
    commandLine.add("--cap", cap, "initVectorOps(N) first in each child (0 portable, 6 AVX)").typeName("N");
    commandLine.addFlag("--child", child, "create the two engines in this process");
    if (const auto status = commandLine.parse(argc, argv))
        return *status;
    initVectorOps(cap);
    if (child)
        return runChild();

    try
    {
        std::printf("vector operations at level %d; %d fresh processes\n", static_cast<int>(vectorOpsLevel()), runs);
        std::printf("  %-4s %12s %8s %12s %8s\n", "run", "first ms", "faults", "second ms", "faults");
        // popen runs the command through the shell, so the program's own path.
        const std::string command =
            std::filesystem::read_symlink("/proc/self/exe").string() + " --child --cap=" + std::to_string(cap);
        std::vector<Setup> firsts;
        std::vector<Setup> seconds;
        for (int run = 0; run < runs; ++run)
        {
            FILE* pipe = popen(command.c_str(), "r");
            if (pipe == nullptr)
                throw std::runtime_error("cannot start " + command);
            Setup first;
            Setup second;
            const int read = std::fscanf(pipe, "%lf %ld %lf %ld", &first.ms, &first.faults, &second.ms, &second.faults);
            if (pclose(pipe) != 0 || read != 4)
                throw std::runtime_error(command + " failed");
            std::printf("  %-4d %12.2f %8ld %12.2f %8ld\n", run + 1, first.ms, first.faults, second.ms, second.faults);
            firsts.push_back(first);
            seconds.push_back(second);
        }
        printSummary("first engine", firsts);
        printSummary("second engine", seconds);
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "engine_setup_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
