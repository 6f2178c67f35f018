// The AVX set's kernels against the C library and against plain loops that
// the compiler vectorises for AVX, the SSE4 set's against loops for SSE4.2.
// After the table, the ratio of each kernel's time to its peer's is printed
// (below 1: faster than the peer).
#include "bench/PlainLoops.h"
#include "bench/RatioReporter.h"

#include "dsp/memory/DestroyingPtr.h"
#include "dsp/platform/AlignedMemory.h"
#include "dsp/platform/CpuLevel.h"
#include "dsp/vectorops/GenericVectorOps.h"
#include "kernels/avx/Kernels.h"
#include "kernels/sse3/Kernels.h"
#include "kernels/sse4/Kernels.h"
#include "support/kernels/KernelSetDescriptor.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace
{
// Sizes in bytes, not elements. Each serves both as the benchmark's argument and, turned into
// text, as the key printRatios looks times up by, so a row of kRows finds its pair only at a size
// both benchmarks were registered with. kSmall is 4096 and prints as 4 KB, kLarge is 8388608 and
// prints as 8192 KB.
constexpr int kSmall = 4 * 1024;
constexpr int kLarge = 8 * 1024 * 1024;

// The processor is asked once, on the first call; the static keeps the answer for the later
// benchmarks. The equality suits AVX, while sse4Available below compares with >= because a higher
// level also includes the SSE4 one.
bool avxAvailable()
{
    static const bool available = detectCpuLevel(kCpuLevelAvx) == kCpuLevelAvx;
    return available;
}

// A block from the libraries' aligned allocator.
using Block = DestroyingPtr<unsigned char, freeAligned>;

// A 64-byte aligned block, touched once so that no run pays its page faults.
Block block(std::size_t bytes)
{
    // allocAligned takes an int, so the size must stay below 2 GB; the largest block asked for
    // here is kLarge, 8 MB. The Block owns the memory and hands it to freeAligned, the partner of
    // this allocator, when it leaves scope.
    Block p(static_cast<unsigned char*>(allocAligned(static_cast<int>(bytes), 64)));
    // The pages must be written, not just read: a system may back a page that was only read with
    // one shared zero page and still fault at the first write, which would then fall into the
    // timed loop.
    std::memset(p.get(), 1, bytes);
    return p;
}

// Returns true when the caller has to leave. SkipWithError only marks the run as failed and does
// not end the function, so each runner returns at once on true, before it allocates and before an
// AVX instruction is reached. A row skipped this way gives no positive ratio and drops out of the
// printed tables.
bool skippedWithoutAvx(benchmark::State& state, bool needsAvx)
{
    if (!needsAvx || avxAvailable())
        return false;
    state.SkipWithError("this processor does not run the AVX level");
    return true;
}

// Takes the bytes of one iteration and reports the total. Call it after the timed loop, when the
// iteration count is final. The product is made in 64 bits: 256 iterations over kLarge already
// make 2^31 bytes, one more than an int holds.
void setBytesProcessed(benchmark::State& state, std::int64_t bytes)
{
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * bytes);
}

// Times zero(pointer, bytes) on one block. The callable is a template parameter, so each lambda
// has a type of its own and can be inlined into the loop instead of being reached through a
// pointer. The fill benchmarks use this runner too and turn the bytes into an element count
// themselves.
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
        // The pointer is made visible to the outside and memory is declared read and changed, so
        // the stores count as used. Without the two calls the compiler could drop a memset whose
        // result nobody reads, or merge the repeated ones.
        benchmark::DoNotOptimize(dst.get());
        benchmark::ClobberMemory();
    }
    setBytesProcessed(state, bytes);
}

// Times copy(source, destination, bytes) between two separate blocks of equal size. The source
// comes first, as in the kernels, which is the reverse of memcpy's order; the memcpy lambda swaps
// them back.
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

// clang-format off
void BM_Memset(benchmark::State& state)
{
    // The false lets the C library's row run on any processor. It is the peer of two kernels,
    // zeroBytes_avx at the small size and setZeroBytes_avx at the large one, and is therefore
    // registered at both.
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
    // The runner counts bytes and the fill counts 32-bit values, hence n / 4: 4096 bytes are 1024
    // values. The plain loop below divides in the same way, so both fill the same block.
    zeroRun(state, [](void* p, int n) { fillInt32_avx(0x01020304, p, n / 4); }, true);
}

void BM_PlainFillInt32(benchmark::State& state)
{
    // The four bytes of the pattern differ, so the compiler cannot turn this loop into a memset,
    // as it may with a value such as 0. The loop is built for AVX, so this peer needs the
    // processor check as much as the kernel does.
    zeroRun(state, [](void* p, int n) { plainFillInt32Avx(0x01020304, static_cast<std::int32_t*>(p), n / 4); }, true);
}
// clang-format on

BENCHMARK(BM_Memset)->Arg(kSmall)->Arg(kLarge);
// A kernel is registered just at the size where kRows compares it, and memset and memcpy at both
// sizes. A new row in kRows at another size needs a matching Arg here for the kernel and for its
// peer.
BENCHMARK(BM_ZeroBytesAvx)->Arg(kSmall);
BENCHMARK(BM_SetZeroBytesAvx)->Arg(kLarge);
BENCHMARK(BM_Memcpy)->Arg(kSmall)->Arg(kLarge);
BENCHMARK(BM_CopyBytesVectorAvx)->Arg(kSmall);
BENCHMARK(BM_CopyBytesStringAvx)->Arg(kLarge);
BENCHMARK(BM_FillInt32Avx)->Arg(kSmall);
BENCHMARK(BM_PlainFillInt32)->Arg(kSmall);

// One printed line: the kernel's benchmark, its peer's and the size they share. The two names are
// plain strings that have to equal the registered function names; the compiler does not check
// them, and a misspelt one just makes its line vanish.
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
        // Google Benchmark appends the argument to the name, as in BM_Memset/4096, so the size as
        // decimal text picks the right run of each benchmark.
        const double ratio = reporter.ratio(row.ours, row.peer, std::to_string(row.bytes));
        // A ratio that is not positive means one of the two did not run, because of a filter on
        // the command line or a processor without AVX. The line is then left out.
        if (ratio > 0.0)
            std::printf("  %-30s %5d KB: %.2f\n", row.label, row.bytes / 1024, ratio);
    }
}
} // namespace

// ---- Element-wise operations ----
// Each kernel against the same rule as a plain loop and against the portable
// operation, in place on arrays from 24 floats (a chroma-sized array) to
// 2^20 (beyond the caches). The operands keep the arrays finite and normal
// over any number of runs.
namespace
{
// Shared by the registration and by printElementwiseRatios, so the two cannot drift apart. 180 is
// not a multiple of 8: an AVX loop takes 22 whole vectors and leaves 4 floats to whatever handles
// the tail, while 24 and the powers of two divide evenly.
const std::int64_t kElementCounts[] = {24, 180, 1024, 65536, 1 << 20};

// A 64-byte aligned float array of count elements, values in [0.5, 1.5).
Block floats(int count, float offset = 0.5f)
{
    // The values climb in steps of 1/97 and start again every 97 elements, so they lie in [offset,
    // offset + 1) for other offsets as well. With the default offset, element 0 is 0.5, element 96
    // is about 1.49 and element 97 is 0.5 again. As 97 is odd, the pattern does not line up with
    // vectors of 4 or 8 floats.
    auto p = block(sizeof(float) * static_cast<std::size_t>(count));
    auto* f = reinterpret_cast<float*>(p.get());
    for (int i = 0; i < count; ++i)
        f[i] = offset + static_cast<float>(i % 97) / 97.0f;
    return p;
}

// The block is const but the floats are not: constness covers the owner, not the memory it points
// to. The runners rely on this when they fill and update arrays held in const Blocks.
float* asFloats(const Block& p)
{
    return reinterpret_cast<float*>(p.get());
}

// Run(src1, src2, srcDst, count) on three arrays; needsAvx for the kernels
// and the plain loops.
template <typename Run>
void elementwiseRun(benchmark::State& state, Run run, bool needsAvx)
{
    if (skippedWithoutAvx(state, needsAvx))
        return;
    // The argument is a count of floats here, where zeroRun and copyRun read bytes.
    const auto count = static_cast<int>(state.range(0));
    const auto src1 = floats(count);
    // Divisors of +-1 and factors below 1e-3 keep the in-place results
    // from drifting to overflow or subnormals.
    auto src2 = floats(count, 0.0f);
    // Overwrites all that floats() put into src2: indices 0, 3, 6 and so on get -1, the others +1.
    // Multiplying or dividing by these changes signs and no magnitudes, so two runs in a row bring
    // the array back to where it was.
    for (int i = 0; i < count; ++i)
        asFloats(src2)[i] = i % 3 == 0 ? -1.0f : 1.0f;
    const auto srcDst = floats(count);
    for (auto _ : state)
    {
        // The destination is not refilled between runs, so each one works on the results of the
        // one before. Sums stay finite even so: at 2^25 neighbouring floats are 4 apart, and
        // adding less than 1.5 rounds back to the same number, so growth stops there.
        run(asFloats(src1), asFloats(src2), asFloats(srcDst), count);
        benchmark::DoNotOptimize(srcDst.get());
        benchmark::ClobberMemory();
    }
    // Counts 4 bytes per element, whatever the number of arrays the operation reads. The rate is
    // thus comparable between the rows of one operation, but it is not the memory traffic: an add
    // over 1024 elements reports 4096 bytes though it reads two arrays.
    setBytesProcessed(state, std::int64_t{count} * 4);
}

// The level lies inside the [0.5, 1.5) that floats() produces: of each 97 values, the first 49 are
// below it (0.5 + 48/97 is about 0.995) and the other 48 above. The first run therefore meets both
// cases, mixed within the array.
constexpr float kReplaceLevel = 1.0f;
// Lies above the level and within the range of the data. The AddConstant rows of the SSE4 set use
// the same number as their addend.
constexpr float kReplaceValue = 1.25f;
// A factor of magnitude 1 keeps the array from shrinking or growing over millions of runs. With
// 0.5 the values would reach the subnormals after about 126 runs, and the timing would then
// measure those instead.
constexpr float kScale = -1.0f;

// clang-format off
void BM_AddAvx(benchmark::State& state)
{
    // Each lambda picks from the runner's common arguments (two sources, a destination, a count)
    // the ones its operation takes. The kernel and the plain loop take the source first.
    elementwiseRun(state, [](const float* a, const float*, float* d, int n) { add_avx(a, d, n); }, true);
}
void BM_AddPlain(benchmark::State& state)
{
    elementwiseRun(state, [](const float* a, const float*, float* d, int n) { plainAddAvx(a, d, n); }, true);
}
void BM_AddPortable(benchmark::State& state)
{
    // The portable operations take the destination first, the reverse of the kernels. Both
    // parameters would accept a mutable float pointer, so a swap in a new row may go unnoticed by
    // the compiler.
    elementwiseRun(state, [](const float* a, const float*, float* d, int n) { genericOps::add(d, a, n); }, false);
}

void BM_MultiplyConstantAvx(benchmark::State& state)
{
    elementwiseRun(state, [](const float*, const float*, float* d, int n) { multiplyConstant_avx(kScale, d, n); }, true);
}
void BM_MultiplyConstantPlain(benchmark::State& state)
{
    elementwiseRun(state, [](const float*, const float*, float* d, int n) { plainMultiplyConstantAvx(kScale, d, n); }, true);
}
void BM_MultiplyConstantPortable(benchmark::State& state)
{
    elementwiseRun(state, [](const float*, const float*, float* d, int n) { genericOps::multiplyConstant(d, kScale, n); }, false);
}

void BM_ReplaceBelowAvx(benchmark::State& state)
{
    elementwiseRun(state, [](const float*, const float*, float* d, int n) { replaceBelow_avx(d, n, kReplaceLevel, kReplaceValue); }, true);
}
void BM_ReplaceBelowPlain(benchmark::State& state)
{
    elementwiseRun(state, [](const float*, const float*, float* d, int n) { plainReplaceBelowAvx(d, n, kReplaceLevel, kReplaceValue); }, true);
}
void BM_ReplaceBelowPortable(benchmark::State& state)
{
    elementwiseRun(state, [](const float*, const float*, float* d, int n) { genericOps::replaceBelow(d, kReplaceLevel, kReplaceValue, n); }, false);
}

void BM_DivideAvx(benchmark::State& state)
{
    // The divisor is the second array, with its +-1, and not the first. The first starts with 0.5
    // in element 0, as the destination does, and dividing by that doubles the element each run: it
    // would overflow to infinity after 129 runs.
    elementwiseRun(state, [](const float*, const float* b, float* d, int n) { divide_avx(b, d, n); }, true);
}
void BM_DividePlain(benchmark::State& state)
{
    elementwiseRun(state, [](const float*, const float* b, float* d, int n) { plainDivideAvx(b, d, n); }, true);
}
void BM_DividePortable(benchmark::State& state)
{
    elementwiseRun(state, [](const float*, const float* b, float* d, int n) { genericOps::divide(d, b, n); }, false);
}

void BM_ApplySqrtAvx(benchmark::State& state)
{
    // floats() gives positive values, so each root is real, and repeating the operation moves them
    // towards 1: 0.5 becomes 0.707, 0.841, 0.917 and so on. No reset between the runs is needed.
    elementwiseRun(state, [](const float*, const float*, float* d, int n) { applySqrt_avx(d, n); }, true);
}
void BM_ApplySqrtPlain(benchmark::State& state)
{
    elementwiseRun(state, [](const float*, const float*, float* d, int n) { plainSqrtAvx(d, n); }, true);
}
void BM_ApplySqrtPortable(benchmark::State& state)
{
    elementwiseRun(state, [](const float*, const float*, float* d, int n) { genericOps::applySqrt(d, n); }, false);
}

// The second factor is +-1: the accumulator grows by at most 1.5 a run.
void BM_MultiplyAccumulateAvx(benchmark::State& state)
{
    elementwiseRun(state, [](const float* a, const float* b, float* d, int n) { multiplyAccumulate_avx(a, b, d, n); }, true);
}
void BM_MultiplyAccumulatePlain(benchmark::State& state)
{
    elementwiseRun(state, [](const float* a, const float* b, float* d, int n) { plainMultiplyAccumulateAvx(a, b, d, n); }, true);
}
void BM_MultiplyAccumulatePortable(benchmark::State& state)
{
    elementwiseRun(state, [](const float* a, const float* b, float* d, int n) { genericOps::multiplyAccumulate(d, a, b, n); }, false);
}
// clang-format on

void elementCounts(benchmark::internal::Benchmark* b)
{
    // Handed to Apply, which calls it once per benchmark; each Arg makes a separate run named
    // after the count, such as BM_AddAvx/24.
    for (std::int64_t count : kElementCounts)
        b->Arg(count);
}

// Each operation is registered three times, with the endings Avx, Plain and Portable.
// printElementwiseRatios puts the names together from the operation and these endings, so they
// have to be spelt alike in all three functions.
BENCHMARK(BM_AddAvx)->Apply(elementCounts);
BENCHMARK(BM_AddPlain)->Apply(elementCounts);
BENCHMARK(BM_AddPortable)->Apply(elementCounts);
BENCHMARK(BM_MultiplyConstantAvx)->Apply(elementCounts);
BENCHMARK(BM_MultiplyConstantPlain)->Apply(elementCounts);
BENCHMARK(BM_MultiplyConstantPortable)->Apply(elementCounts);
BENCHMARK(BM_ReplaceBelowAvx)->Apply(elementCounts);
BENCHMARK(BM_ReplaceBelowPlain)->Apply(elementCounts);
BENCHMARK(BM_ReplaceBelowPortable)->Apply(elementCounts);
BENCHMARK(BM_DivideAvx)->Apply(elementCounts);
BENCHMARK(BM_DividePlain)->Apply(elementCounts);
BENCHMARK(BM_DividePortable)->Apply(elementCounts);
BENCHMARK(BM_ApplySqrtAvx)->Apply(elementCounts);
BENCHMARK(BM_ApplySqrtPlain)->Apply(elementCounts);
BENCHMARK(BM_ApplySqrtPortable)->Apply(elementCounts);
BENCHMARK(BM_MultiplyAccumulateAvx)->Apply(elementCounts);
BENCHMARK(BM_MultiplyAccumulatePlain)->Apply(elementCounts);
BENCHMARK(BM_MultiplyAccumulatePortable)->Apply(elementCounts);

// The middle parts of the benchmark names above. A new operation needs its three functions, their
// registrations and an entry here; without the entry it is timed but appears in no ratio.
const char* const kElementwiseOperations[] = {"Add",    "MultiplyConstant", "ReplaceBelow",
                                              "Divide", "ApplySqrt",        "MultiplyAccumulate"};

void printElementwiseRatios(const RatioReporter& reporter)
{
    std::printf("\nelement-wise kernel time / plain loop time, / portable time:\n");
    for (const char* operation : kElementwiseOperations)
    {
        const std::string ours = std::string("BM_") + operation + "Avx";
        for (std::int64_t count : kElementCounts)
        {
            const std::string args = std::to_string(count);
            const double plain = reporter.ratio(ours, std::string("BM_") + operation + "Plain", args);
            const double portable = reporter.ratio(ours, std::string("BM_") + operation + "Portable", args);
            // One peer is enough for the line, so a filtered run still shows what it can. Without
            // AVX the kernel itself was skipped, neither ratio is positive and nothing prints.
            if (plain > 0.0 || portable > 0.0)
                std::printf("  %-20s %8lld: %.2f  %.3f\n", operation, static_cast<long long>(count), plain, portable);
        }
    }
}

} // namespace

// ---- Complex magnitude and phase ----
// Spectrum-sized arrays of pairs (out of place) against the portable
// operations and plain loops.
namespace
{
// Counts of pairs, not floats: 512 pairs are 1024 floats of input and 512 of output.
const std::int64_t kMagnitudePairCounts[] = {512, 1024, 2048};
const std::int64_t kPhasePairCounts[] = {512, 2048};

// Run(pairs, dst, count) on pairs of both signs spread over the quadrants
// and a few orders of magnitude, as a spectrum's are.
template <typename Run>
void complexRun(benchmark::State& state, Run run, bool needsAvx)
{
    if (skippedWithoutAvx(state, needsAvx))
        return;
    const auto count = static_cast<int>(state.range(0));
    // A pair is two neighbouring floats, so the source holds twice the count.
    const auto pairs = floats(2 * count);
    float* p = asFloats(pairs);
    // The sign repeats every 3 floats and the scale every 11, from 1 up to 1024, so the magnitudes
    // of the parts run from 0.5 to below 1536. The pairs' signs follow the cycle (-, +), (+, -),
    // (+, +). No part is zero, so a magnitude or phase of the zero pair is not among the inputs.
    for (int i = 0; i < 2 * count; ++i)
        p[i] = (i % 3 == 0 ? -1.0f : 1.0f) * p[i] * static_cast<float>(1 << (i % 11));
    const auto dst = floats(count);
    for (auto _ : state)
    {
        // The result goes to an array of its own and the pairs stay as they are, so the runs are
        // identical and need no drift-free operands, unlike those of elementwiseRun.
        run(p, asFloats(dst), count);
        benchmark::DoNotOptimize(dst.get());
        benchmark::ClobberMemory();
    }
    // 8 bytes are the two floats of a pair. The floats written are not counted.
    setBytesProcessed(state, std::int64_t{count} * 8);
}

// clang-format off
void BM_ComputeMagnitudeAvx(benchmark::State& state)
{
    complexRun(state, [](const float* s, float* d, int n) { computeMagnitude_avx(s, d, n); }, true);
}
void BM_ComputeMagnitudePlain(benchmark::State& state)
{
    complexRun(state, [](const float* s, float* d, int n) { plainMagnitudeAvx(s, d, n); }, true);
}
void BM_ComputeMagnitudePortable(benchmark::State& state)
{
    complexRun(state, [](const float* s, float* d, int n) { genericOps::computeMagnitude(d, s, n); }, false);
}

void BM_ComputePhaseAvx(benchmark::State& state)
{
    complexRun(state, [](const float* s, float* d, int n) { computePhase_avx(s, d, n); }, true);
}
void BM_ComputePhasePlain(benchmark::State& state)
{
    complexRun(state, [](const float* s, float* d, int n) { plainPhaseAvx(s, d, n); }, true);
}
void BM_ComputePhasePortable(benchmark::State& state)
{
    complexRun(state, [](const float* s, float* d, int n) { genericOps::computePhase(d, s, n); }, false);
}
// clang-format on

void magnitudePairCounts(benchmark::internal::Benchmark* b)
{
    for (std::int64_t count : kMagnitudePairCounts)
        b->Arg(count);
}

void phasePairCounts(benchmark::internal::Benchmark* b)
{
    for (std::int64_t count : kPhasePairCounts)
        b->Arg(count);
}

BENCHMARK(BM_ComputeMagnitudeAvx)->Apply(magnitudePairCounts);
BENCHMARK(BM_ComputeMagnitudePlain)->Apply(magnitudePairCounts);
BENCHMARK(BM_ComputeMagnitudePortable)->Apply(magnitudePairCounts);
BENCHMARK(BM_ComputePhaseAvx)->Apply(phasePairCounts);
BENCHMARK(BM_ComputePhasePlain)->Apply(phasePairCounts);
BENCHMARK(BM_ComputePhasePortable)->Apply(phasePairCounts);

void printComplexRatios(const RatioReporter& reporter)
{
    std::printf("\ncomplex kernel time / plain loop time, / portable time:\n");
    // The two operations run at lists of different length, and a bare pointer does not carry the
    // length, so each row stores it beside the pointer. The lists are the ones the registration
    // uses.
    const struct
    {
        const char* operation;
        const std::int64_t* counts;
        std::size_t size;
    } rows[] = {
        {"ComputeMagnitude", kMagnitudePairCounts, std::size(kMagnitudePairCounts)},
        {"ComputePhase", kPhasePairCounts, std::size(kPhasePairCounts)},
    };
    for (const auto& row : rows)
    {
        const std::string ours = std::string("BM_") + row.operation + "Avx";
        for (std::size_t k = 0; k < row.size; ++k)
        {
            const std::string args = std::to_string(row.counts[k]);
            const double plain = reporter.ratio(ours, std::string("BM_") + row.operation + "Plain", args);
            const double portable = reporter.ratio(ours, std::string("BM_") + row.operation + "Portable", args);
            if (plain > 0.0 || portable > 0.0)
                std::printf("  %-20s %8lld: %.2f  %.3f\n", row.operation, static_cast<long long>(row.counts[k]), plain,
                            portable);
        }
    }
}

// ---- Reductions ----
// At the counts the system runs them: dot products of 12 (chord templates),
// 19 (whitening bands), 180 (the filter bank's bands) and 1024; the maximum
// over the 180 bands and a frame; means over 1024 and 2048 bins; standard
// deviations and element-wise maxima of 1024. Each against the portable
// operation and a plain loop.

// Run(a, b, count) on two arrays that no run changes (takeMax's
// destination settles after the first run).
template <typename Run>
void reductionRun(benchmark::State& state, Run run, bool needsAvx)
{
    if (skippedWithoutAvx(state, needsAvx))
        return;
    const auto count = static_cast<int>(state.range(0));
    // Both arrays follow the same pattern, the first lying 0.25 above the second at each index.
    // The largest value of the first sits at index 96, which is past the middle of 180 elements;
    // with 1024 it occurs again every 97 elements, so a search for it also meets equal maxima.
    const auto a = floats(count);
    const auto b = floats(count, 0.25f);
    for (auto _ : state)
    {
        run(asFloats(a), asFloats(b), count);
        // Memory is declared changed after each run, so the compiler cannot take the reduction for
        // the same value every time and compute it once before the loop. The results themselves
        // are kept alive by keep(), called inside the lambdas, because the runner never sees them.
        benchmark::ClobberMemory();
    }
    setBytesProcessed(state, std::int64_t{count} * 4);
}

// Marks a scalar result as used. A reduction whose result is thrown away has no visible effect,
// and an inlined one could be removed whole, leaving an empty loop to be timed.
template <typename T>
void keep(T value)
{
    benchmark::DoNotOptimize(value);
}

// clang-format off
void BM_DotProductAvx(benchmark::State& state)
{
    // The kernel and the portable operation deliver the result through a pointer, the plain loop
    // returns it. The lambdas level this out, so that each variant ends in one keep().
    reductionRun(state, [](const float* a, const float* b, int n) { float r; dotProduct_avx(a, b, n, &r); keep(r); }, true);
}
void BM_DotProductPlain(benchmark::State& state)
{
    reductionRun(state, [](const float* a, const float* b, int n) { keep(plainDotProductAvx(a, b, n)); }, true);
}
void BM_DotProductPortable(benchmark::State& state)
{
    reductionRun(state, [](const float* a, const float* b, int n) { float r; genericOps::dotProduct(a, b, &r, n); keep(r); }, false);
}

void BM_FindMaxAvx(benchmark::State& state)
{
    // The kernel writes the maximum and its index, and the index is the one kept. The plain loop
    // likewise writes the maximum through its pointer, and its return value is kept.
    reductionRun(state, [](const float* a, const float*, int n) { float m; int i; findMax_avx(a, n, &m, &i); keep(i); }, true);
}
void BM_FindMaxPlain(benchmark::State& state)
{
    reductionRun(state, [](const float* a, const float*, int n) { float m; keep(plainFindMaxAvx(a, n, &m)); }, true);
}
void BM_FindMaxPortable(benchmark::State& state)
{
    reductionRun(state, [](const float* a, const float*, int n) { float m; int i; genericOps::findMax(a, &m, &i, n); keep(i); }, false);
}

void BM_ComputeMeanAvx(benchmark::State& state)
{
    reductionRun(state, [](const float* a, const float*, int n) { float m; computeMean_avx(a, n, &m, 1); keep(m); }, true);
}
void BM_ComputeMeanPlain(benchmark::State& state)
{
    reductionRun(state, [](const float* a, const float*, int n) { keep(plainMeanAvx(a, n)); }, true);
}
void BM_ComputeMeanPortable(benchmark::State& state)
{
    reductionRun(state, [](const float* a, const float*, int n) { float m; genericOps::computeMean(a, &m, n); keep(m); }, false);
}

void BM_ComputeStdDevAvx(benchmark::State& state)
{
    reductionRun(state, [](const float* a, const float*, int n) { float s; computeStdDev_avx(a, n, &s, 1); keep(s); }, true);
}
void BM_ComputeStdDevPlain(benchmark::State& state)
{
    reductionRun(state, [](const float* a, const float*, int n) { keep(plainStdDevAvx(a, n)); }, true);
}
void BM_ComputeStdDevPortable(benchmark::State& state)
{
    reductionRun(state, [](const float* a, const float*, int n) { float s; genericOps::computeStdDev(a, &s, n); keep(s); }, false);
}

// The destination is the second array: after the first run it holds the
// maxima, and the later runs compare and store the same values.
void BM_TakeMaxAvx(benchmark::State& state)
{
    // The runner passes its arrays as const, but the memory behind them is not const, so casting
    // that away and writing is well defined. As each element of the first array is the larger one
    // by 0.25, the destination is a copy of it after the first run.
    reductionRun(state, [](const float* a, const float* b, int n) { takeMax_avx(a, const_cast<float*>(b), n); }, true);
}
void BM_TakeMaxPlain(benchmark::State& state)
{
    reductionRun(state, [](const float* a, const float* b, int n) { plainTakeMaxAvx(a, const_cast<float*>(b), n); }, true);
}
void BM_TakeMaxPortable(benchmark::State& state)
{
    reductionRun(state, [](const float* a, const float* b, int n) { genericOps::takeMax(const_cast<float*>(b), a, n); }, false);
}
// clang-format on

BENCHMARK(BM_DotProductAvx)->Arg(12)->Arg(19)->Arg(180)->Arg(1024);
BENCHMARK(BM_DotProductPlain)->Arg(12)->Arg(19)->Arg(180)->Arg(1024);
BENCHMARK(BM_DotProductPortable)->Arg(12)->Arg(19)->Arg(180)->Arg(1024);
BENCHMARK(BM_FindMaxAvx)->Arg(180)->Arg(1024);
BENCHMARK(BM_FindMaxPlain)->Arg(180)->Arg(1024);
BENCHMARK(BM_FindMaxPortable)->Arg(180)->Arg(1024);
BENCHMARK(BM_ComputeMeanAvx)->Arg(1024)->Arg(2048);
BENCHMARK(BM_ComputeMeanPlain)->Arg(1024)->Arg(2048);
BENCHMARK(BM_ComputeMeanPortable)->Arg(1024)->Arg(2048);
BENCHMARK(BM_ComputeStdDevAvx)->Arg(1024);
BENCHMARK(BM_ComputeStdDevPlain)->Arg(1024);
BENCHMARK(BM_ComputeStdDevPortable)->Arg(1024);
BENCHMARK(BM_TakeMaxAvx)->Arg(1024);
BENCHMARK(BM_TakeMaxPlain)->Arg(1024);
BENCHMARK(BM_TakeMaxPortable)->Arg(1024);

// One printed line: the middle of the benchmark names and a count. The count must be one of the
// Args above, for the kernel as well as for the peers, or the line finds no times and is left out.
struct ReductionRow
{
    const char* operation;
    int count;
};

// clang-format off
const ReductionRow kReductionRows[] = {
    {"DotProduct", 12}, {"DotProduct", 19}, {"DotProduct", 180}, {"DotProduct", 1024},
    {"FindMax", 180}, {"FindMax", 1024},
    {"ComputeMean", 1024}, {"ComputeMean", 2048},
    {"ComputeStdDev", 1024},
    {"TakeMax", 1024},
};
// clang-format on

void printReductionRatios(const RatioReporter& reporter)
{
    std::printf("\nreduction kernel time / plain loop time, / portable time:\n");
    for (const ReductionRow& row : kReductionRows)
    {
        const std::string ours = std::string("BM_") + row.operation + "Avx";
        const std::string args = std::to_string(row.count);
        const double plain = reporter.ratio(ours, std::string("BM_") + row.operation + "Plain", args);
        const double portable = reporter.ratio(ours, std::string("BM_") + row.operation + "Portable", args);
        if (plain > 0.0 || portable > 0.0)
            std::printf("  %-20s %8d: %.2f  %.3f\n", row.operation, row.count, plain, portable);
    }
}

// ---- Array sine and cosine ----
// 1024 elements of both signs up to 100 in magnitude (the fast paths) and up
// to 1e6 (the AVX large path, the SSE members' element routine), against the
// portable slot (sinf and cosf) and a sincosf loop.
constexpr int kSinCosCount = 1024;
// These are the benchmark's argument, so the number behind the slash in a name is the largest
// magnitude and not a count: BM_SinCosAvx/100 works on 1024 elements like the others.
const std::int64_t kSinCosLimits[] = {100, 1000000};

template <typename Run>
void sinCosRun(benchmark::State& state, Run run, bool needsAvx)
{
    if (skippedWithoutAvx(state, needsAvx))
        return;
    const auto limit = static_cast<float>(state.range(0));
    const auto src = floats(kSinCosCount);
    float* x = asFloats(src);
    // Spreads the inputs evenly over [-limit, limit) in scattered order. 7919 is odd and so shares
    // no factor with 1024: the remainders take each value from 0 to 1023 once. For a limit of 100,
    // index 0 gives -100 and index 1, remainder 751, about 46.7. For 1000000 the step is about
    // 1953, so the sole element below 100 in magnitude is the zero.
    for (int i = 0; i < kSinCosCount; ++i)
        x[i] = limit * (2.0f * static_cast<float>((i * 7919) % kSinCosCount) / kSinCosCount - 1.0f);
    const auto sine = floats(kSinCosCount);
    const auto cosine = floats(kSinCosCount);
    for (auto _ : state)
    {
        // Both results go to their own arrays and the input stays, so each run sees the same
        // angles.
        run(x, asFloats(sine), asFloats(cosine), kSinCosCount);
        benchmark::DoNotOptimize(sine.get());
        benchmark::DoNotOptimize(cosine.get());
        benchmark::ClobberMemory();
    }
    setBytesProcessed(state, std::int64_t{kSinCosCount} * 4);
}

// clang-format off
void BM_SinCosAvx(benchmark::State& state)
{
    sinCosRun(state, [](const float* x, float* s, float* c, int n) { computeSinCos_avx(x, s, c, n); }, true);
}
void BM_SinCosSse4(benchmark::State& state)
{
    sinCosRun(state, [](const float* x, float* s, float* c, int n) { computeSinCos_sse4(x, s, c, n); }, false);
}
void BM_SinCosPortable(benchmark::State& state)
{
    sinCosRun(state, [](const float* x, float* s, float* c, int n) { genericOps::computeSinCos(s, c, x, n); }, false);
}
// clang-format on
void BM_SinCosLoop(benchmark::State& state)
{
    // One library call per element gives sine and cosine together, so the loop does the same work
    // as the kernels, which also fill both arrays in one go.
    sinCosRun(
        state,
        [](const float* x, float* s, float* c, int n) {
            for (int i = 0; i < n; ++i)
                sincosf(x[i], s + i, c + i);
        },
        false);
}

void sinCosLimits(benchmark::internal::Benchmark* b)
{
    for (std::int64_t limit : kSinCosLimits)
        b->Arg(limit);
}

BENCHMARK(BM_SinCosAvx)->Apply(sinCosLimits);
BENCHMARK(BM_SinCosSse4)->Apply(sinCosLimits);
BENCHMARK(BM_SinCosPortable)->Apply(sinCosLimits);
BENCHMARK(BM_SinCosLoop)->Apply(sinCosLimits);

void printSinCosRatios(const RatioReporter& reporter)
{
    std::printf("\nsine and cosine time (1024 elements) / portable time, / sincosf loop time:\n");
    // The endings of the two timed members; the name made from one of them must equal a function
    // registered above. Both are measured against the same two peers.
    for (const char* member : {"Avx", "Sse4"})
        for (std::int64_t limit : kSinCosLimits)
        {
            const std::string ours = std::string("BM_SinCos") + member;
            const std::string args = std::to_string(limit);
            const double portable = reporter.ratio(ours, "BM_SinCosPortable", args);
            const double loop = reporter.ratio(ours, "BM_SinCosLoop", args);
            if (portable > 0.0 || loop > 0.0)
                std::printf("  %-6s |x| <= %-8lld: %.3f  %.3f\n", member, static_cast<long long>(limit), portable,
                            loop);
        }
}

} // namespace

// ---- The SSE4 set's element-wise operations ----
// Each entry point against the same rule as a plain loop built for SSE4.2,
// the portable operation and the AVX entry point, in place on 24 to 65536
// floats; setZero_sse4 also against memset. elementwiseRun's operands stay
// finite and normal over any number of runs (sums grow by at most 1.5 a
// run, factors and divisors are +-1, roots tend to 1), so no run meets the
// slow path of subnormals.
namespace
{
// Of these, 133 alone is not a multiple of 4: it makes 33 SSE vectors and one float over. The list
// serves the registration and the printing alike.
const std::int64_t kSse4ElementCounts[] = {24, 133, 180, 1024, 65536};

using ElementwiseCall = void (*)(const float* a, const float* b, float* d, int n);

// One operation's entry point and its peers.
struct Sse4Row
{
    // The operation's part in the row names. The four calls below share one signature, so each
    // lambda ignores the parameters its operation lacks. They are reached through function
    // pointers, unlike the AVX rows above, and the cost of that indirect call is the same for all
    // four columns of a row.
    const char* operation;
    ElementwiseCall sse4;
    ElementwiseCall plain;
    ElementwiseCall portable;
    ElementwiseCall avx;
};

// clang-format off
const Sse4Row kSse4Rows[] = {
    {"SetZero", [](const float*, const float*, float* d, int n) { setZero_sse4(d, n); },
     [](const float*, const float*, float* d, int n) { plainSetZeroSse4(d, n); },
     [](const float*, const float*, float* d, int n) { genericOps::setZero(d, n); },
     [](const float*, const float*, float* d, int n) { setZero_avx(d, n); }},
    {"ReplaceBelow", [](const float*, const float*, float* d, int n) { replaceBelow_sse4(d, n, kReplaceLevel, kReplaceValue); },
     [](const float*, const float*, float* d, int n) { plainReplaceBelowSse4(d, n, kReplaceLevel, kReplaceValue); },
     [](const float*, const float*, float* d, int n) { genericOps::replaceBelow(d, kReplaceLevel, kReplaceValue, n); },
     [](const float*, const float*, float* d, int n) { replaceBelow_avx(d, n, kReplaceLevel, kReplaceValue); }},
    {"ReplaceAbove", [](const float*, const float*, float* d, int n) { replaceAbove_sse4(d, n, kReplaceLevel, kReplaceValue); },
     [](const float*, const float*, float* d, int n) { plainReplaceAboveSse4(d, n, kReplaceLevel, kReplaceValue); },
     [](const float*, const float*, float* d, int n) { genericOps::replaceAbove(d, kReplaceLevel, kReplaceValue, n); },
     [](const float*, const float*, float* d, int n) { replaceAbove_avx(d, n, kReplaceLevel, kReplaceValue); }},
    {"AddConstant", [](const float*, const float*, float* d, int n) { addConstant_sse4(kReplaceValue, d, n); },
     [](const float*, const float*, float* d, int n) { plainAddConstantSse4(kReplaceValue, d, n); },
     [](const float*, const float*, float* d, int n) { genericOps::addConstant(d, kReplaceValue, n); },
     [](const float*, const float*, float* d, int n) { addConstant_avx(kReplaceValue, d, n); }},
    {"MultiplyConstant", [](const float*, const float*, float* d, int n) { multiplyConstant_sse4(kScale, d, n); },
     [](const float*, const float*, float* d, int n) { plainMultiplyConstantSse4(kScale, d, n); },
     [](const float*, const float*, float* d, int n) { genericOps::multiplyConstant(d, kScale, n); },
     [](const float*, const float*, float* d, int n) { multiplyConstant_avx(kScale, d, n); }},
    {"Add", [](const float* a, const float*, float* d, int n) { add_sse4(a, d, n); },
     [](const float* a, const float*, float* d, int n) { plainAddSse4(a, d, n); },
     [](const float* a, const float*, float* d, int n) { genericOps::add(d, a, n); },
     [](const float* a, const float*, float* d, int n) { add_avx(a, d, n); }},
    {"Subtract", [](const float* a, const float*, float* d, int n) { subtract_sse4(a, d, n); },
     [](const float* a, const float*, float* d, int n) { plainSubtractSse4(a, d, n); },
     [](const float* a, const float*, float* d, int n) { genericOps::subtract(d, a, n); },
     [](const float* a, const float*, float* d, int n) { subtract_avx(a, d, n); }},
    {"Multiply", [](const float*, const float* b, float* d, int n) { multiply_sse4(b, d, n); },
     [](const float*, const float* b, float* d, int n) { plainMultiplySse4(b, d, n); },
     [](const float*, const float* b, float* d, int n) { genericOps::multiply(d, b, n); },
     [](const float*, const float* b, float* d, int n) { multiply_avx(b, d, n); }},
    {"MultiplyAccumulate", [](const float* a, const float* b, float* d, int n) { multiplyAccumulate_sse4(a, b, d, n); },
     [](const float* a, const float* b, float* d, int n) { plainMultiplyAccumulateSse4(a, b, d, n); },
     [](const float* a, const float* b, float* d, int n) { genericOps::multiplyAccumulate(d, a, b, n); },
     [](const float* a, const float* b, float* d, int n) { multiplyAccumulate_avx(a, b, d, n); }},
    {"Divide", [](const float*, const float* b, float* d, int n) { divide_sse4(b, d, n); },
     [](const float*, const float* b, float* d, int n) { plainDivideSse4(b, d, n); },
     [](const float*, const float* b, float* d, int n) { genericOps::divide(d, b, n); },
     [](const float*, const float* b, float* d, int n) { divide_avx(b, d, n); }},
    {"ApplySqrt", [](const float*, const float*, float* d, int n) { applySqrt_sse4(d, n); },
     [](const float*, const float*, float* d, int n) { plainSqrtSse4(d, n); },
     [](const float*, const float*, float* d, int n) { genericOps::applySqrt(d, n); },
     [](const float*, const float*, float* d, int n) { applySqrt_avx(d, n); }},
    {"ApplyAbs", [](const float*, const float*, float* d, int n) { applyAbs_sse4(d, n); },
     [](const float*, const float*, float* d, int n) { plainAbsSse4(d, n); },
     [](const float*, const float*, float* d, int n) { genericOps::applyAbs(d, n); },
     [](const float*, const float*, float* d, int n) { applyAbs_avx(d, n); }},
};
// clang-format on

// What a row's peer is called in the table, and what it needs.
struct Sse4Peer
{
    const char* name;
    // A pointer to the member of Sse4Row that holds this peer's call: row.*call picks the column.
    // One table of peers thus serves all the operations.
    ElementwiseCall Sse4Row::*call;
    // The two needs are checked in different places: this one by sse4RowRun, the AVX one by
    // elementwiseRun, to which it is passed on.
    bool needsSse4;
    bool needsAvx;
};

// The names become the endings of the benchmark names and are spelt out again in printSse4Ratios
// and printSse4CountedRatios. One renamed here alone would empty its column there.
const Sse4Peer kSse4Peers[] = {
    {"Sse4", &Sse4Row::sse4, true, false},
    {"PlainSse4", &Sse4Row::plain, true, false},
    {"Portable", &Sse4Row::portable, false, false},
    {"Avx", &Sse4Row::avx, false, true},
};

// The levels are ordered, so a processor reporting the AVX level passes as well. Testing for
// equality, as avxAvailable does with the top level asked for, would skip the SSE4 rows on it.
bool sse4Available()
{
    static const bool available = detectCpuLevel(kCpuLevelAvx) >= kCpuLevelSse4;
    return available;
}

// The one place where these names are made, for registering and for looking up: "Add" and
// "PlainSse4" give BM_Sse4Row_Add_PlainSse4. The counted rows use it too, so an operation must not
// stand in both tables.
std::string sse4RowName(const char* operation, const char* peer)
{
    return std::string("BM_Sse4Row_") + operation + "_" + peer;
}

void sse4RowRun(benchmark::State& state, ElementwiseCall call, bool needsSse4, bool needsAvx)
{
    // Tested before the arrays are made, and with a return of its own, since SkipWithError does
    // not leave the function. The plain loops need it as well, as they are built for SSE4.2.
    if (needsSse4 && !sse4Available())
    {
        state.SkipWithError("this processor does not run the SSE4 level");
        return;
    }
    elementwiseRun(state, call, needsAvx);
}

void sse4ElementCounts(benchmark::internal::Benchmark* b)
{
    for (std::int64_t count : kSse4ElementCounts)
        b->Arg(count);
}

// Initialising this constant runs the lambda before main, which registers the rows in time for the
// benchmark run. Dynamic initialisation within a source file goes from top to bottom, so the
// tables it reads have to stay above it.
const bool kSse4RowsRegistered = [] {
    // Each operation is crossed with each peer. RegisterBenchmark keeps the extra arguments and
    // passes them to sse4RowRun after the state, in this order.
    for (const Sse4Row& row : kSse4Rows)
        for (const Sse4Peer& peer : kSse4Peers)
            benchmark::RegisterBenchmark(sse4RowName(row.operation, peer.name).c_str(), sse4RowRun, row.*peer.call,
                                         peer.needsSse4, peer.needsAvx)
                ->Apply(sse4ElementCounts);
    // Memset is a peer of SetZero alone and has no column in Sse4Row, so it is registered apart
    // from the loop, but under a name of the same form and at the same counts. The runner counts
    // floats, so the lambda multiplies by their size.
    benchmark::RegisterBenchmark(sse4RowName("SetZero", "Memset").c_str(), [](benchmark::State& state) {
        elementwiseRun(
            state,
            [](const float*, const float*, float* d, int n) {
                std::memset(d, 0, sizeof(float) * static_cast<std::size_t>(n));
            },
            false);
    })->Apply(sse4ElementCounts);
    // The value carries no information; the lambda has to return something for the constant to be
    // initialised with.
    return true;
}();

// The SSE4 set's reductions and complex rows at the counts the system runs
// them (Reductions and Complex magnitude and phase above; phase also over the
// bar chroma's 1 and 2 pairs, where the call's overhead dominates), against
// the same peers as the element-wise rows.
struct Sse4CountedRow
{
    const char* operation;
    bool complex; // pairs into a destination (complexRun), else reductionRun
    // Each row brings its own counts, unlike the element-wise rows, which share one list.
    // printSse4CountedRatios walks the same vector.
    std::vector<std::int64_t> counts;
    // Which parameters are real depends on complex: a pair operation gets its source and
    // destination and a null second array, a reduction gets its two sources and a null
    // destination. A lambda must not touch the null one.
    ElementwiseCall sse4;
    ElementwiseCall plain;
    ElementwiseCall portable;
    ElementwiseCall avx;
};

// clang-format off
const Sse4CountedRow kSse4CountedRows[] = {
    {"DotProduct", false, {12, 19, 180, 1024},
     [](const float* a, const float* b, float*, int n) { float r; dotProduct_sse4(a, b, n, &r); keep(r); },
     [](const float* a, const float* b, float*, int n) { keep(plainDotProductSse4(a, b, n)); },
     [](const float* a, const float* b, float*, int n) { float r; genericOps::dotProduct(a, b, &r, n); keep(r); },
     [](const float* a, const float* b, float*, int n) { float r; dotProduct_avx(a, b, n, &r); keep(r); }},
    {"FindMax", false, {180, 1024},
     [](const float* a, const float*, float*, int n) { float m; int i; findMax_sse4(a, n, &m, &i); keep(i); },
     [](const float* a, const float*, float*, int n) { float m; keep(plainFindMaxSse4(a, n, &m)); },
     [](const float* a, const float*, float*, int n) { float m; int i; genericOps::findMax(a, &m, &i, n); keep(i); },
     [](const float* a, const float*, float*, int n) { float m; int i; findMax_avx(a, n, &m, &i); keep(i); }},
    {"ComputeMean", false, {1024},
     [](const float* a, const float*, float*, int n) { float m; computeMean_sse4(a, n, &m, 1); keep(m); },
     [](const float* a, const float*, float*, int n) { keep(plainMeanSse4(a, n)); },
     [](const float* a, const float*, float*, int n) { float m; genericOps::computeMean(a, &m, n); keep(m); },
     [](const float* a, const float*, float*, int n) { float m; computeMean_avx(a, n, &m, 1); keep(m); }},
    {"ComputeStdDev", false, {1024},
     [](const float* a, const float*, float*, int n) { float m; computeStdDev_sse4(a, n, &m, 1); keep(m); },
     [](const float* a, const float*, float*, int n) { keep(plainStdDevSse4(a, n)); },
     [](const float* a, const float*, float*, int n) { float m; genericOps::computeStdDev(a, &m, n); keep(m); },
     [](const float* a, const float*, float*, int n) { float m; computeStdDev_avx(a, n, &m, 1); keep(m); }},
    {"ComputeMagnitude", true, {512, 2048},
     [](const float* s, const float*, float* d, int n) { computeMagnitude_sse4(s, d, n); },
     [](const float* s, const float*, float* d, int n) { plainMagnitudeSse4(s, d, n); },
     [](const float* s, const float*, float* d, int n) { genericOps::computeMagnitude(d, s, n); },
     [](const float* s, const float*, float* d, int n) { computeMagnitude_avx(s, d, n); }},
    {"ComputePhase", true, {1, 2, 2048},
     [](const float* s, const float*, float* d, int n) { computePhase_sse4(s, d, n); },
     [](const float* s, const float*, float* d, int n) { plainPhaseSse4(s, d, n); },
     [](const float* s, const float*, float* d, int n) { genericOps::computePhase(d, s, n); },
     [](const float* s, const float*, float* d, int n) { computePhase_avx(s, d, n); }},
};
// clang-format on

const struct
{
    const char* name;
    // Points into Sse4CountedRow where Sse4Peer points into Sse4Row. A member pointer belongs to
    // one class, so the otherwise equal table of peers exists twice.
    ElementwiseCall Sse4CountedRow::*call;
    bool needsSse4;
    bool needsAvx;
} kSse4CountedPeers[] = {
    {"Sse4", &Sse4CountedRow::sse4, true, false},
    {"PlainSse4", &Sse4CountedRow::plain, true, false},
    {"Portable", &Sse4CountedRow::portable, false, false},
    {"Avx", &Sse4CountedRow::avx, false, true},
};

// Chooses the runner from the row. The row comes as a pointer because the registered arguments are
// stored until the benchmark runs; kSse4CountedRows lives as long as the program, so the pointer
// stays valid, and the row's vector of counts is not copied.
void sse4CountedRowRun(benchmark::State& state, const Sse4CountedRow* row, ElementwiseCall call, bool needsSse4,
                       bool needsAvx)
{
    if (needsSse4 && !sse4Available())
    {
        state.SkipWithError("this processor does not run the SSE4 level");
        return;
    }
    // clang-format off
    if (row->complex)
        complexRun(state, [call](const float* s, float* d, int n) { call(s, nullptr, d, n); }, needsAvx);
    else
        reductionRun(state, [call](const float* a, const float* b, int n) { call(a, b, nullptr, n); }, needsAvx);
    // clang-format on
}

// The counts are vectors, which are built at program start, so this constant has to stay below
// kSse4CountedRows: placed above it, the lambda would walk rows that are not constructed yet.
const bool kSse4CountedRowsRegistered = [] {
    for (const Sse4CountedRow& row : kSse4CountedRows)
        for (const auto& peer : kSse4CountedPeers)
        {
            // The variable has the name of the library's namespace. This works because a name in
            // front of :: is looked up among namespaces and types, not variables; after this
            // statement the plain name means the variable.
            auto* benchmark =
                benchmark::RegisterBenchmark(sse4RowName(row.operation, peer.name).c_str(), sse4CountedRowRun, &row,
                                             row.*peer.call, peer.needsSse4, peer.needsAvx);
            for (std::int64_t count : row.counts)
                benchmark->Arg(count);
        }
    return true;
}();

// Prints lines of the same three columns as printSse4Ratios and no heading, since it is called at
// the end of that table and continues it.
void printSse4CountedRatios(const RatioReporter& reporter)
{
    for (const Sse4CountedRow& row : kSse4CountedRows)
        for (std::int64_t count : row.counts)
        {
            const std::string ours = sse4RowName(row.operation, "Sse4");
            const std::string args = std::to_string(count);
            const double plain = reporter.ratio(ours, sse4RowName(row.operation, "PlainSse4"), args);
            const double portable = reporter.ratio(ours, sse4RowName(row.operation, "Portable"), args);
            const double avx = reporter.ratio(ours, sse4RowName(row.operation, "Avx"), args);
            // On a processor with SSE4 but without AVX the first two ratios exist and the third
            // does not, and the line still prints.
            if (plain > 0.0 || portable > 0.0 || avx > 0.0)
                std::printf("  %-20s %8lld: %.2f  %.3f  %.2f\n", row.operation, static_cast<long long>(count), plain,
                            portable, avx);
        }
}

void printSse4Ratios(const RatioReporter& reporter)
{
    std::printf("\nSSE4 entry point time / plain SSE4.2 loop time, / portable time, / AVX entry point time"
                " (setZero: also / memset):\n");
    for (const Sse4Row& row : kSse4Rows)
        for (std::int64_t count : kSse4ElementCounts)
        {
            const std::string ours = sse4RowName(row.operation, "Sse4");
            const std::string args = std::to_string(count);
            const double plain = reporter.ratio(ours, sse4RowName(row.operation, "PlainSse4"), args);
            const double portable = reporter.ratio(ours, sse4RowName(row.operation, "Portable"), args);
            const double avx = reporter.ratio(ours, sse4RowName(row.operation, "Avx"), args);
            // Only SetZero has a Memset row, so for the other operations this lookup finds nothing
            // and the memset column below stays away.
            const double memset = reporter.ratio(ours, sse4RowName(row.operation, "Memset"), args);
            // The memset ratio does not count here: a run filtered down to SetZero and memset
            // alone prints no line for it.
            if (plain <= 0.0 && portable <= 0.0 && avx <= 0.0)
                continue;
            std::printf("  %-20s %8lld: %.2f  %.3f  %.2f", row.operation, static_cast<long long>(count), plain,
                        portable, avx);
            if (memset > 0.0)
                std::printf("  memset %.2f", memset);
            std::printf("\n");
        }
    // Comes last so that the counted rows follow under the heading printed above.
    printSse4CountedRatios(reporter);
}
} // namespace

// ---- The SSE3 set's vector operations ----
// Each entry point against its SSE4 twin and the plain loop of the same rule
// built for SSE3 (where the plain loops have one), at 15, 19, 133 and 1024
// elements (complex pairs for magnitude and phase), with the element-wise,
// reduction and complex runs of the rows above.
namespace
{
// On vectors of 4 floats, 15 and 19 leave 3 elements over, 133 leaves 1 and 1024 none, so the
// tails weigh most in the short rows.
const std::int64_t kSse3Counts[] = {15, 19, 133, 1024};

// Decides which runner sse3RowRun hands the call to, and thereby which arrays the call receives:
// elementwise gets two sources and a destination, reduction a null destination, complex a null
// second source.
enum class Sse3RowKind
{
    elementwise,
    reduction,
    complex,
};

// The kind has to fit the parameters the row's lambdas use, or they would follow a null pointer.
// TakeMax is elementwise here and writes to the real destination, whereas the AVX rows run it as a
// reduction and write to the second source.
struct Sse3Row
{
    const char* operation;
    Sse3RowKind kind;
    ElementwiseCall sse3;
    ElementwiseCall sse4;
    ElementwiseCall plain; // null: no plain loop of the rule
};

// clang-format off
const Sse3Row kSse3Rows[] = {
    {"SetZero", Sse3RowKind::elementwise, [](const float*, const float*, float* d, int n) { setZero_sse3(d, n); },
     [](const float*, const float*, float* d, int n) { setZero_sse4(d, n); },
     [](const float*, const float*, float* d, int n) { plainSetZeroSse3(d, n); }},
    {"ReplaceBelow", Sse3RowKind::elementwise,
     [](const float*, const float*, float* d, int n) { replaceBelow_sse3(d, n, kReplaceLevel, kReplaceValue); },
     [](const float*, const float*, float* d, int n) { replaceBelow_sse4(d, n, kReplaceLevel, kReplaceValue); },
     [](const float*, const float*, float* d, int n) { plainReplaceBelowSse3(d, n, kReplaceLevel, kReplaceValue); }},
    {"ReplaceAbove", Sse3RowKind::elementwise,
     [](const float*, const float*, float* d, int n) { replaceAbove_sse3(d, n, kReplaceLevel, kReplaceValue); },
     [](const float*, const float*, float* d, int n) { replaceAbove_sse4(d, n, kReplaceLevel, kReplaceValue); },
     [](const float*, const float*, float* d, int n) { plainReplaceAboveSse3(d, n, kReplaceLevel, kReplaceValue); }},
    {"MultiplyConstant", Sse3RowKind::elementwise,
     [](const float*, const float*, float* d, int n) { multiplyConstant_sse3(kScale, d, n); },
     [](const float*, const float*, float* d, int n) { multiplyConstant_sse4(kScale, d, n); },
     [](const float*, const float*, float* d, int n) { plainMultiplyConstantSse3(kScale, d, n); }},
    {"Divide", Sse3RowKind::elementwise, [](const float*, const float* b, float* d, int n) { divide_sse3(b, d, n); },
     [](const float*, const float* b, float* d, int n) { divide_sse4(b, d, n); },
     [](const float*, const float* b, float* d, int n) { plainDivideSse3(b, d, n); }},
    {"ApplySqrt", Sse3RowKind::elementwise, [](const float*, const float*, float* d, int n) { applySqrt_sse3(d, n); },
     [](const float*, const float*, float* d, int n) { applySqrt_sse4(d, n); },
     [](const float*, const float*, float* d, int n) { plainSqrtSse3(d, n); }},
    {"ApplyAbs", Sse3RowKind::elementwise, [](const float*, const float*, float* d, int n) { applyAbs_sse3(d, n); },
     [](const float*, const float*, float* d, int n) { applyAbs_sse4(d, n); },
     [](const float*, const float*, float* d, int n) { plainAbsSse3(d, n); }},
    {"TakeMax", Sse3RowKind::elementwise, [](const float* a, const float*, float* d, int n) { takeMax_sse3(a, d, n); },
     [](const float* a, const float*, float* d, int n) { takeMax_sse4(a, d, n); }, nullptr},
    {"MultiplySpectrum", Sse3RowKind::elementwise,
     [](const float*, const float* b, float* d, int n) { multiplySpectrum_sse3(b, d, n); },
     [](const float*, const float* b, float* d, int n) { multiplySpectrum_sse4(b, d, n); }, nullptr},
    {"DotProduct", Sse3RowKind::reduction,
     [](const float* a, const float* b, float*, int n) { float r; dotProduct_sse3(a, b, n, &r); keep(r); },
     [](const float* a, const float* b, float*, int n) { float r; dotProduct_sse4(a, b, n, &r); keep(r); },
     [](const float* a, const float* b, float*, int n) { keep(plainDotProductSse3(a, b, n)); }},
    {"FindMax", Sse3RowKind::reduction,
     [](const float* a, const float*, float*, int n) { float m; int i; findMax_sse3(a, n, &m, &i); keep(i); },
     [](const float* a, const float*, float*, int n) { float m; int i; findMax_sse4(a, n, &m, &i); keep(i); },
     [](const float* a, const float*, float*, int n) { float m; keep(plainFindMaxSse3(a, n, &m)); }},
    {"FindMin", Sse3RowKind::reduction,
     [](const float* a, const float*, float*, int n) { float m; int i; findMin_sse3(a, n, &m, &i); keep(i); },
     [](const float* a, const float*, float*, int n) { float m; int i; findMin_sse4(a, n, &m, &i); keep(i); }, nullptr},
    {"ComputeMean", Sse3RowKind::reduction,
     [](const float* a, const float*, float*, int n) { float m; computeMean_sse3(a, n, &m, 1); keep(m); },
     [](const float* a, const float*, float*, int n) { float m; computeMean_sse4(a, n, &m, 1); keep(m); },
     [](const float* a, const float*, float*, int n) { keep(plainMeanSse3(a, n)); }},
    {"ComputeStdDev", Sse3RowKind::reduction,
     [](const float* a, const float*, float*, int n) { float m; computeStdDev_sse3(a, n, &m, 1); keep(m); },
     [](const float* a, const float*, float*, int n) { float m; computeStdDev_sse4(a, n, &m, 1); keep(m); },
     [](const float* a, const float*, float*, int n) { keep(plainStdDevSse3(a, n)); }},
    {"ComputeNorm", Sse3RowKind::reduction,
     [](const float* a, const float*, float*, int n) { float m; computeNorm_sse3(a, n, &m); keep(m); },
     [](const float* a, const float*, float*, int n) { float m; computeNorm_sse4(a, n, &m); keep(m); }, nullptr},
    {"ComputeMagnitude", Sse3RowKind::complex,
     [](const float* s, const float*, float* d, int n) { computeMagnitude_sse3(s, d, n); },
     [](const float* s, const float*, float* d, int n) { computeMagnitude_sse4(s, d, n); },
     [](const float* s, const float*, float* d, int n) { plainMagnitudeSse3(s, d, n); }},
    {"ComputePhase", Sse3RowKind::complex,
     [](const float* s, const float*, float* d, int n) { computePhase_sse3(s, d, n); },
     [](const float* s, const float*, float* d, int n) { computePhase_sse4(s, d, n); },
     [](const float* s, const float*, float* d, int n) { plainPhaseSse3(s, d, n); }},
};
// clang-format on

std::string sse3RowName(const char* operation, const char* peer)
{
    return std::string("BM_Sse3Row_") + operation + "_" + peer;
}

void sse3RowRun(benchmark::State& state, Sse3RowKind kind, ElementwiseCall call, int needsLevel)
{
    // A row needs at least its own level, so a processor with AVX runs them all. This replaces the
    // checks of the runners, which therefore get false for AVX below; no row of this table calls
    // an AVX entry point.
    if (detectCpuLevel(kCpuLevelAvx) < needsLevel)
    {
        state.SkipWithError("this processor does not run the row's level");
        return;
    }
    // clang-format off
    if (kind == Sse3RowKind::complex)
        complexRun(state, [call](const float* s, float* d, int n) { call(s, nullptr, d, n); }, false);
    else if (kind == Sse3RowKind::reduction)
        reductionRun(state, [call](const float* a, const float* b, int n) { call(a, b, nullptr, n); }, false);
    else
        elementwiseRun(state, call, false);
    // clang-format on
}

const bool kSse3RowsRegistered = [] {
    for (const Sse3Row& row : kSse3Rows)
    {
        // Joins each call with its name ending and the level it needs. The plain loop is built for
        // SSE3 and so asks for the same level as the entry point.
        const struct
        {
            const char* name;
            ElementwiseCall call;
            int needsLevel;
        } peers[] = {{"Sse3", row.sse3, kCpuLevelSse3},
                     {"Sse4", row.sse4, kCpuLevelSse4},
                     {"PlainSse3", row.plain, kCpuLevelSse3}};
        for (const auto& peer : peers)
        {
            // A rule without a plain loop, such as FindMin, is not registered for that peer:
            // calling the null pointer would crash. Its ratio then simply does not come out
            // positive.
            if (peer.call == nullptr)
                continue;
            auto* benchmark = benchmark::RegisterBenchmark(sse3RowName(row.operation, peer.name).c_str(), sse3RowRun,
                                                           row.kind, peer.call, peer.needsLevel);
            for (std::int64_t count : kSse3Counts)
                benchmark->Arg(count);
        }
    }
    return true;
}();

void printSse3Ratios(const RatioReporter& reporter)
{
    std::printf("\nSSE3 entry point time / SSE4 entry point time, / plain SSE3 loop time:\n");
    for (const Sse3Row& row : kSse3Rows)
        for (std::int64_t count : kSse3Counts)
        {
            const std::string ours = sse3RowName(row.operation, "Sse3");
            const std::string args = std::to_string(count);
            const double sse4 = reporter.ratio(ours, sse3RowName(row.operation, "Sse4"), args);
            const double plain = reporter.ratio(ours, sse3RowName(row.operation, "PlainSse3"), args);
            // The SSE4 ratio alone is enough, so operations without a plain loop print as well;
            // their second number is then no measured ratio.
            if (sse4 > 0.0 || plain > 0.0)
                std::printf("  %-20s %8lld: %.2f  %.2f\n", row.operation, static_cast<long long>(count), sse4, plain);
        }
}
} // namespace

// ---- Exponential and logarithm ----
// Each set's entry point (a row per set that has the member, from the
// descriptors) against the portable slot and a loop over the C library's
// function, in place on 1024 floats. Every run first copies the same input
// into the array (all rows alike), so that repeated runs do not drift:
// exponents in [-10, 10), logarithm inputs in [0.5, 1.5) with the portable
// slot's floor below them. The ratios are of the times less that of the copy
// alone (the copy rows).
namespace
{
// The length of the arrays. It is also registered as the argument, but expLogRun does not read it
// from the state: the Arg just puts the number into the name, where printExpLogRatios looks for
// it.
constexpr int kExpLogCount = 1024;
constexpr float kLogFloor = 1e-6f;

// A set's entry point or a peer, in place.
using InPlaceCall = KernelStatus (*)(float* p, int n);

// The peers return kernelOk so that they have the type of the kernels' entry points and go through
// the same runner. The status is not looked at while timing.
struct ExpLogPeer
{
    const char* name;
    InPlaceCall call;
};

// The timed member of the family and its peers, over inputs from offset to
// offset + span.
struct ExpLogOperation
{
    const char* member;
    // Selects the entry point inside a set's family of functions. It may be null in a set that
    // lacks the member, and is therefore tested before use. The text in member serves for names
    // and printing.
    InPlaceCall ExpLogFamily::*kernel;
    std::vector<ExpLogPeer> peers;
    // With the span below it gives the half-open range of the inputs: -10 and 20 make [-10, 10),
    // 0.5 and 1 make [0.5, 1.5).
    float inputOffset;
    float inputSpan;
};

// clang-format off
const ExpLogOperation kExpLogOperations[] = {
    {"applyExp", &ExpLogFamily::applyExp,
     {{"portable", [](float* p, int n) { genericOps::applyExp(p, n); return kernelOk; }},
      {"loop", [](float* p, int n) {
           for (int i = 0; i < n; ++i)
               p[i] = expf(p[i]);
           return kernelOk;
       }},
      {"copy", [](float*, int) { return kernelOk; }}},
     -10.0f, 20.0f},
    {"applyLog", &ExpLogFamily::applyLog,
     {{"portable", [](float* p, int n) { genericOps::applyLogWithFloor(p, kLogFloor, kLogFloor, n); return kernelOk; }},
      {"loop", [](float* p, int n) {
           for (int i = 0; i < n; ++i)
               p[i] = logf(p[i]);
           return kernelOk;
       }},
      {"copy", [](float*, int) { return kernelOk; }}},
     0.5f, 1.0f},
};
// clang-format on

bool runsEverywhere()
{
    // Has the type of a set's runsHere, so that the portable slot, the loop and the copy can be
    // registered with the same runner as the sets.
    return true;
}

void expLogRun(benchmark::State& state, InPlaceCall call, bool (*runsHere)(), float inputOffset, float inputSpan)
{
    if (!runsHere())
    {
        state.SkipWithError("this processor does not run the set's level");
        return;
    }
    const auto input = floats(kExpLogCount);
    // Replaces the values of floats() with the scattered order used for sine and cosine: each of
    // the 1024 steps of the range occurs once. For the exponential, index 0 gives -10 and index 1,
    // remainder 751, gives about 4.67.
    for (int i = 0; i < kExpLogCount; ++i)
        asFloats(input)[i] = inputOffset + inputSpan * static_cast<float>((i * 7919) % kExpLogCount) / kExpLogCount;
    const auto work = floats(kExpLogCount);
    for (auto _ : state)
    {
        // The operations work in place and would not stand being repeated on their own results:
        // the exponential of about 9.98 is above 21000, whose exponential overflows, and a
        // logarithm below zero has no logarithm itself. The copy is inside the timed loop and is
        // subtracted when the ratios are printed.
        std::memcpy(work.get(), input.get(), sizeof(float) * kExpLogCount);
        call(asFloats(work), kExpLogCount);
        benchmark::DoNotOptimize(work.get());
        benchmark::ClobberMemory();
    }
    setBytesProcessed(state, std::int64_t{kExpLogCount} * 4);
}

// BM_expLog_<member>_<set or peer>.
std::string expLogRowName(const char* member, const std::string& row)
{
    return std::string("BM_expLog_") + member + "_" + row;
}

// Registers before main, like the other tables. It has to stay below kExpLogOperations, whose
// vectors of peers are built at program start.
const bool kExpLogRowsRegistered = [] {
    for (const ExpLogOperation& operation : kExpLogOperations)
    {
        // The rows follow the descriptors: a set gets one for each member it has, without a change
        // here. Its runsHere goes along and is asked when the benchmark runs, not at registration.
        for (const KernelSetDescriptor& set : kernelSets())
            if (set.expLog.*operation.kernel != nullptr)
                benchmark::RegisterBenchmark(expLogRowName(operation.member, set.name).c_str(), expLogRun,
                                             set.expLog.*operation.kernel, set.runsHere, operation.inputOffset,
                                             operation.inputSpan)
                    ->Arg(kExpLogCount);
        for (const ExpLogPeer& peer : operation.peers)
            benchmark::RegisterBenchmark(expLogRowName(operation.member, peer.name).c_str(), expLogRun, peer.call,
                                         runsEverywhere, operation.inputOffset, operation.inputSpan)
                ->Arg(kExpLogCount);
    }
    return true;
}();

void printExpLogRatios(const RatioReporter& reporter)
{
    std::printf("\nexponential and logarithm time (1024 elements) / portable time, / expf or logf loop time:\n");
    const std::string args = std::to_string(kExpLogCount);
    for (const ExpLogOperation& operation : kExpLogOperations)
        for (const KernelSetDescriptor& set : kernelSets())
        {
            // The time of a row less that of the copy, or 0 if the row did not run. Without the
            // subtraction the ratios would lean towards 1: with 500 ns for a kernel, 900 for the
            // portable slot and 100 for the copy, 500 / 900 is 0.56, but the functions themselves
            // stand at 400 / 800 = 0.5.
            const auto net = [&](const std::string& row) {
                const double t = reporter.time(expLogRowName(operation.member, row), args);
                return t > 0.0 ? t - reporter.time(expLogRowName(operation.member, "copy"), args) : 0.0;
            };
            const double ours = net(set.name);
            // A difference of two measured times can come out as zero or less, so both sides are
            // tested before dividing. That avoids a division by zero and a ratio of meaningless
            // sign.
            const double portable = ours > 0.0 && net("portable") > 0.0 ? ours / net("portable") : 0.0;
            const double loop = ours > 0.0 && net("loop") > 0.0 ? ours / net("loop") : 0.0;
            // Sets the processor does not run, or that lack the member, have no time of their own
            // and so print nothing.
            if (portable > 0.0 || loop > 0.0)
                std::printf("  %s %-5s: %.3f  %.3f\n", operation.member, set.name.c_str(), portable, loop);
        }
}
} // namespace

namespace
{
// Gathers the sections into the one function the runner accepts. A new section has to be called
// here to be printed; the counted SSE4 rows are missing from the list because printSse4Ratios
// calls them.
void printAllRatios(const RatioReporter& reporter)
{
    printRatios(reporter);
    printElementwiseRatios(reporter);
    printComplexRatios(reporter);
    printReductionRatios(reporter);
    printSinCosRatios(reporter);
    printSse4Ratios(reporter);
    printSse3Ratios(reporter);
    printExpLogRatios(reporter);
}
} // namespace

// Nothing is registered here: the BENCHMARK lines and the constants initialised by lambdas have
// done it before main begins.
int main(int argc, char** argv)
{
    return runBenchmarksWithRatios(argc, argv, printAllRatios);
}
