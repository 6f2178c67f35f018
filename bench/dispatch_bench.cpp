// What a call through the vector-operation table costs over a direct call of
// the AVX kernel it forwards to, at the sizes the system calls most often:
// dotProduct of 12 (tuning), findMax and multiplyConstant of 180 (filter-bank
// frames). After the table, the difference per call is printed in ns (goal:
// at most 1 ns).
#include "dsp/platform/CpuLevel.h"
#include "dsp/vectorops/VectorOps.h"
#include "kernels/avx/Kernels.h"

#include "bench/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>

namespace
{
// Noise in an array of the table's allocator, so that both calls see the
// same alignment: the kernels' paths depend on it.
class Noise
{
public:
    explicit Noise(int n) : m_data(vectorOps.allocFloats(n))
    {
        std::mt19937 rng(99u);
        std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
        for (int i = 0; i < n; ++i)
            m_data[i] = dist(rng);
    }
    ~Noise() { vectorOps.freeFloats(&m_data); }
    Noise(const Noise&) = delete;
    Noise& operator=(const Noise&) = delete;

    float* data() const { return m_data; }

private:
    float* m_data;
};

bool atLevelSix(benchmark::State& state)
{
    if (vectorOpsLevel() == kCpuLevelAvx)
        return true;
    state.SkipWithError("the table is not at level 6");
    return false;
}

template <bool Table>
void BM_DotProduct(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const Noise a(n);
    const Noise b(n);
    float out = 0.0f;
    if (!atLevelSix(state))
        return;
    for (auto _ : state)
    {
        if constexpr (Table)
            vectorOps.dotProduct(a.data(), b.data(), &out, n);
        else
            dotProduct_avx(a.data(), b.data(), n, &out);
        benchmark::DoNotOptimize(out);
    }
}

template <bool Table>
void BM_FindMax(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const Noise a(n);
    float best = 0.0f;
    int index = 0;
    if (!atLevelSix(state))
        return;
    for (auto _ : state)
    {
        if constexpr (Table)
            vectorOps.findMax(a.data(), &best, &index, n);
        else
            findMax_avx(a.data(), n, &best, &index);
        benchmark::DoNotOptimize(best);
        benchmark::DoNotOptimize(index);
    }
}

// Alternating factors keep the values bounded.
template <bool Table>
void BM_MultiplyConstant(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const Noise a(n);
    float factor = 0.5f;
    if (!atLevelSix(state))
        return;
    for (auto _ : state)
    {
        if constexpr (Table)
            vectorOps.multiplyConstant(a.data(), factor, n);
        else
            multiplyConstant_avx(factor, a.data(), n);
        factor = 2.5f - factor; // 0.5, 2, 0.5, ...
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_DotProduct<true>)->Arg(12);
BENCHMARK(BM_DotProduct<false>)->Arg(12);
BENCHMARK(BM_FindMax<true>)->Arg(180);
BENCHMARK(BM_FindMax<false>)->Arg(180);
BENCHMARK(BM_MultiplyConstant<true>)->Arg(180);
BENCHMARK(BM_MultiplyConstant<false>)->Arg(180);

void printDifferences(const RatioReporter& reporter)
{
    std::printf("\ntable call minus direct kernel call, ns:\n");
    for (const auto& [name, args] :
         {std::pair{"BM_DotProduct", "12"}, std::pair{"BM_FindMax", "180"}, std::pair{"BM_MultiplyConstant", "180"}})
    {
        const double table = reporter.time(std::string(name) + "<true>", args);
        const double direct = reporter.time(std::string(name) + "<false>", args);
        if (table > 0.0 && direct > 0.0)
            std::printf("  %-20s %4s: %+.2f (%.2f vs %.2f)\n", name, args, table - direct, table, direct);
    }
}
} // namespace

int main(int argc, char** argv)
{
    return runBenchmarksWithRatios(argc, argv, printDifferences);
}
