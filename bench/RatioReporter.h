#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

// Prints Google Benchmark's usual table and keeps, per benchmark and
// argument, the median of repeated runs when there is one, else the fastest
// run, so that a benchmark's main can print time ratios of ours against a
// reference after the table.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
        {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.error_occurred || (run.run_type == Run::RT_Aggregate && !median))
                continue;
            const double t = run.GetAdjustedRealTime();
            Time& time = m_times[run.run_name.function_name][run.run_name.args];
            if (median)
                time.median = t;
            else if (time.fastest == 0.0 || t < time.fastest)
                time.fastest = t;
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The time of `ours` over that of `reference` at the argument text `args`
    // (as the table shows it: "4096" for /4096), or 0 when either did not run.
    double ratio(const std::string& ours, const std::string& reference, const std::string& args) const
    {
        const double a = time(ours, args);
        const double b = time(reference, args);
        return a > 0.0 && b > 0.0 ? a / b : 0.0;
    }

    // The time kept for function at args, in the table's unit, or 0 when it
    // did not run.
    double time(const std::string& function, const std::string& args) const
    {
        const auto f = m_times.find(function);
        if (f == m_times.end())
            return 0.0;
        const auto a = f->second.find(args);
        return a == f->second.end() ? 0.0 : a->second.value();
    }

private:
    struct Time
    {
        double median = 0.0;
        double fastest = 0.0;
        double value() const { return median > 0.0 ? median : fastest; }
    };

    std::map<std::string, std::map<std::string, Time>> m_times;
};

// Runs the benchmarks that the command line selects with a RatioReporter,
// then prints the ratios through printRatios.
inline int runBenchmarksWithRatios(int argc, char** argv, void (*printRatios)(const RatioReporter&))
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    printRatios(reporter);
    return 0;
}
