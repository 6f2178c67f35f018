// The AVX set's kernels against the C library and against plain loops that
// the compiler vectorises for AVX. After the table, the ratio of each
// kernel's time to its peer's is printed (below 1: faster than the peer).
#include "bench/PlainLoopsAvx.h"
#include "bench/RatioReporter.h"

#include "dsp/CpuLevel.h"
#include "kernels/avx/MemoryKernels.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace
{
constexpr int kSmall = 4 * 1024;
constexpr int kLarge = 8 * 1024 * 1024;

bool avxAvailable()
{
    static const bool available = detectCpuLevel(kCpuLevelAvx) == kCpuLevelAvx;
    return available;
}

struct FreeDeleter
{
    void operator()(void* p) const { std::free(p); }
};

// A 64-byte aligned block, touched once so that no run pays its page faults.
std::unique_ptr<unsigned char, FreeDeleter> block(std::size_t bytes)
{
    auto* p = static_cast<unsigned char*>(std::aligned_alloc(64, (bytes + 63) / 64 * 64));
    std::memset(p, 1, bytes);
    return std::unique_ptr<unsigned char, FreeDeleter>(p);
}

bool skippedWithoutAvx(benchmark::State& state, bool needsAvx)
{
    if (!needsAvx || avxAvailable())
        return false;
    state.SkipWithError("this processor does not run the AVX level");
    return true;
}

void setBytesProcessed(benchmark::State& state, std::int64_t bytes)
{
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * bytes);
}

template <typename Zero>
void zeroRun(benchmark::State& state, Zero zero, bool needsAvx)
{
    if (skippedWithoutAvx(state, needsAvx))
        return;
    const auto bytes = static_cast<int>(state.range(0));
    const auto dst = block(static_cast<std::size_t>(bytes));
    for (auto _ : state)
    {
        zero(dst.get(), bytes);
        benchmark::DoNotOptimize(dst.get());
        benchmark::ClobberMemory();
    }
    setBytesProcessed(state, bytes);
}

template <typename Copy>
void copyRun(benchmark::State& state, Copy copy, bool needsAvx)
{
    if (skippedWithoutAvx(state, needsAvx))
        return;
    const auto bytes = static_cast<int>(state.range(0));
    const auto src = block(static_cast<std::size_t>(bytes));
    const auto dst = block(static_cast<std::size_t>(bytes));
    for (auto _ : state)
    {
        copy(src.get(), dst.get(), bytes);
        benchmark::DoNotOptimize(dst.get());
        benchmark::ClobberMemory();
    }
    setBytesProcessed(state, bytes);
}

void BM_Memset(benchmark::State& state)
{
    zeroRun(state, [](void* p, int n) { std::memset(p, 0, static_cast<std::size_t>(n)); }, false);
}

void BM_ZeroBytesAvx(benchmark::State& state)
{
    zeroRun(state, [](void* p, int n) { zeroBytes_avx(p, n); }, true);
}

void BM_SetZeroBytesAvx(benchmark::State& state)
{
    zeroRun(state, [](void* p, int n) { setZeroBytes_avx(p, n); }, true);
}

void BM_Memcpy(benchmark::State& state)
{
    copyRun(state, [](const void* s, void* d, int n) { std::memcpy(d, s, static_cast<std::size_t>(n)); }, false);
}

void BM_CopyBytesVectorAvx(benchmark::State& state)
{
    copyRun(state, [](const void* s, void* d, int n) { copyBytesVector_avx(s, d, n); }, true);
}

void BM_CopyBytesStringAvx(benchmark::State& state)
{
    copyRun(state, [](const void* s, void* d, int n) { copyBytesString_avx(s, d, n); }, true);
}

void BM_FillInt32Avx(benchmark::State& state)
{
    zeroRun(state, [](void* p, int n) { fillInt32_avx(0x01020304, p, n / 4); }, true);
}

void BM_PlainFillInt32(benchmark::State& state)
{
    zeroRun(state, [](void* p, int n) { plainFillInt32Avx(0x01020304, static_cast<std::int32_t*>(p), n / 4); }, true);
}

BENCHMARK(BM_Memset)->Arg(kSmall)->Arg(kLarge);
BENCHMARK(BM_ZeroBytesAvx)->Arg(kSmall);
BENCHMARK(BM_SetZeroBytesAvx)->Arg(kLarge);
BENCHMARK(BM_Memcpy)->Arg(kSmall)->Arg(kLarge);
BENCHMARK(BM_CopyBytesVectorAvx)->Arg(kSmall);
BENCHMARK(BM_CopyBytesStringAvx)->Arg(kLarge);
BENCHMARK(BM_FillInt32Avx)->Arg(kSmall);
BENCHMARK(BM_PlainFillInt32)->Arg(kSmall);

struct RatioRow
{
    const char* label;
    const char* ours;
    const char* peer;
    int bytes;
};

const RatioRow kRows[] = {
    {"zeroBytes_avx / memset", "BM_ZeroBytesAvx", "BM_Memset", kSmall},
    {"copyBytesVector_avx / memcpy", "BM_CopyBytesVectorAvx", "BM_Memcpy", kSmall},
    {"fillInt32_avx / plain loop", "BM_FillInt32Avx", "BM_PlainFillInt32", kSmall},
    {"setZeroBytes_avx / memset", "BM_SetZeroBytesAvx", "BM_Memset", kLarge},
    {"copyBytesString_avx / memcpy", "BM_CopyBytesStringAvx", "BM_Memcpy", kLarge},
};

void printRatios(const RatioReporter& reporter)
{
    std::printf("\nkernel time / peer time:\n");
    for (const RatioRow& row : kRows)
    {
        const double ratio = reporter.ratio(row.ours, row.peer, std::to_string(row.bytes));
        if (ratio > 0.0)
            std::printf("  %-30s %5d KB: %.2f\n", row.label, row.bytes / 1024, ratio);
    }
}
} // namespace

int main(int argc, char** argv)
{
    return runBenchmarksWithRatios(argc, argv, printRatios);
}
