// Forward real FFT of the sizes the system uses (orders 9 to 14, Hann
// window), made through the vector-operation table, against FFTW's single-precision
// real-to-complex transform. After the table, the ratio of our time to
// FFTW's is printed per order (below 1: faster than FFTW).
//
// Then the raw transforms of each kernel set, without window (flag 8, hint
// 1, a work buffer given, out of place, buffers aligned as the set's FFT
// class aligns them), forward and inverse, against the set's peers: FFTW's
// r2c and c2r (unrestricted, limited to its SSE2 codelets, FFTW_NO_SIMD; the
// c2r out of place, with FFTW_PRESERVE_INPUT or a fresh copy of its input
// before every call), the portable transform and a higher set. The AVX set
// runs orders 2 to 22, the SSE4 set 5 to 22, the SSE3 set (SSE2 code, the
// transform of levels 4 and 3) 5 to 22 (realFftBenchSets).
// FFTW picks its codelets when a planner is made, asking
// fftwf_have_simd_avx() through its PLT: this program defines that function,
// answering no while the SSE2-limited plans are made, and every plan starts
// from a fresh planner (fftwf_cleanup) so that the answer holds for it.
#include "dsp/base/MathConstants.h"
#include "dsp/fft/CorvfFFT_If.h"
#include "dsp/fft/GenericRealFft.h"
#include "dsp/platform/CpuProbes.h"
#include "dsp/vectorops/VectorOps.h"
#include "support/kernels/KernelSetDescriptor.h"

#include "bench/RatioReporter.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Whether the plans being made may use FFTW's AVX codelets.
bool s_fftwAvxAllowed = true;
} // namespace

// FFTW's own answers whether the processor and the system run AVX; here
// also whether the plan being made may use it.
extern "C" int fftwf_have_simd_avx(void)
{
    return s_fftwAvxAllowed && isOsAvxEnabled() ? 1 : 0;
}

namespace
{
enum class FftwCodelets
{
    unrestricted,
    sse2,   // the SSE2 codelets only
    noSimd, // FFTW_NO_SIMD
};

// A plan from a fresh planner, with the codelets asked for.
template <typename Plan>
fftwf_plan makeFftwPlan(FftwCodelets codelets, const Plan& plan)
{
    fftwf_cleanup();
    s_fftwAvxAllowed = codelets == FftwCodelets::unrestricted;
    const fftwf_plan made = plan(codelets == FftwCodelets::noSimd ? FFTW_NO_SIMD : 0u);
    s_fftwAvxAllowed = true;
    return made;
}

fftwf_plan planR2c(FftwCodelets codelets, int n, float* in, fftwf_complex* out)
{
    return makeFftwPlan(codelets,
                        [&](unsigned flags) { return fftwf_plan_dft_r2c_1d(n, in, out, FFTW_MEASURE | flags); });
}

fftwf_plan planC2r(FftwCodelets codelets, int n, fftwf_complex* in, float* out, unsigned extraFlags)
{
    return makeFftwPlan(
        codelets, [&](unsigned flags) { return fftwf_plan_dft_c2r_1d(n, in, out, FFTW_MEASURE | extraFlags | flags); });
}

constexpr int kMinOrder = 9;
constexpr int kMaxOrder = 14;

std::vector<float> noise(int n)
{
    std::mt19937 rng(1234u);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<float> x(static_cast<std::size_t>(n));
    for (float& v : x)
        v = dist(rng);
    return x;
}

void BM_CorvfFftForward(benchmark::State& state)
{
    const int n = 1 << state.range(0);
    CorvfFFT_If* fft = nullptr;
    if (vectorOps.createFft(&fft, n, 1, CorvfFFT_If::kWindowHann) != 0)
    {
        state.SkipWithError("createFft failed");
        return;
    }
    const std::vector<float> in = noise(n);
    float* spectrum = vectorOps.allocFloats(n);
    for (auto _ : state)
    {
        fft->forward(spectrum, in.data());
        benchmark::DoNotOptimize(spectrum);
        benchmark::ClobberMemory();
    }
    vectorOps.freeFloats(&spectrum);
    vectorOps.destroyFft(&fft);
}

// FFTW is given the same work as forward: the Hann-windowed copy of the block
// into its input array, then the transform.
void BM_FftwForward(benchmark::State& state)
{
    const int n = 1 << state.range(0);
    float* buffer = fftwf_alloc_real(static_cast<std::size_t>(n));
    fftwf_complex* spectrum = fftwf_alloc_complex(static_cast<std::size_t>(n / 2 + 1));
    const fftwf_plan plan = planR2c(FftwCodelets::unrestricted, n, buffer, spectrum);

    const std::vector<float> in = noise(n);
    std::vector<float> window(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        window[i] = (1.0f - std::cos(static_cast<float>(i + 1) * kTwoPi / static_cast<float>(n + 1))) * 0.5f;

    for (auto _ : state)
    {
        for (int i = 0; i < n; ++i)
            buffer[i] = in[i] * window[i];
        fftwf_execute(plan);
        benchmark::DoNotOptimize(spectrum);
        benchmark::ClobberMemory();
    }
    fftwf_destroy_plan(plan);
    fftwf_free(spectrum);
    fftwf_free(buffer);
}

BENCHMARK(BM_CorvfFftForward)->DenseRange(kMinOrder, kMaxOrder)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_FftwForward)->DenseRange(kMinOrder, kMaxOrder)->Unit(benchmark::kNanosecond);

// A kernel set's real FFT as the benchmark runs it: the set (its entry
// points from the descriptors), the alignment its FFT object gives the
// buffers, its orders, and the peers of its forward and inverse rows (a title
// and a benchmark). Its rows are BM_realFft_forward_<set> and
// BM_realFft_inverse_<set>.
struct Peer
{
    const char* title;
    std::string benchmark;
};

struct RealFftBenchSet
{
    const KernelSetDescriptor& kernels;
    int alignment;
    int minOrder;
    int maxOrder;
    const char* heading; // the ratio table's
    std::vector<Peer> forwardPeers;
    std::vector<Peer> inversePeers;
};

// A record of a set with its three buffers, aligned as the foundation
// allocates them.
class KernelRealFft
{
public:
    KernelRealFft(const RealFftBenchSet& set, int order)
    {
        int tables = 0;
        int init = 0;
        int work = 0;
        m_ok = set.kernels.runsHere() &&
               set.kernels.realFft.querySizes(order, fftScaleNone, 1, &tables, &init, &work) == kernelOk;
        if (!m_ok)
            return;
        m_tables = static_cast<std::uint8_t*>(allocAligned(tables, set.alignment));
        m_init = static_cast<std::uint8_t*>(allocAligned(init, set.alignment));
        m_work = static_cast<std::uint8_t*>(allocAligned(work, set.alignment));
        m_ok = set.kernels.realFft.setup(&m_record, order, fftScaleNone, 1, m_tables, m_init) == kernelOk;
    }

    ~KernelRealFft()
    {
        freeAligned(m_work);
        freeAligned(m_init);
        freeAligned(m_tables);
    }

    KernelRealFft(const KernelRealFft&) = delete;
    KernelRealFft& operator=(const KernelRealFft&) = delete;

    bool ok() const { return m_ok; }
    const RealFftTables* record() const { return m_record; }
    std::uint8_t* work() const { return m_work; }

private:
    bool m_ok = false;
    RealFftTables* m_record = nullptr;
    std::uint8_t* m_tables = nullptr;
    std::uint8_t* m_init = nullptr;
    std::uint8_t* m_work = nullptr;
};

// One transform of a set, forward or inverse, on noise.
void runKernelRealFft(benchmark::State& state, const RealFftBenchSet& set,
                      KernelStatus (*transform)(const float*, float*, const RealFftTables*, std::uint8_t*))
{
    const int n = 1 << state.range(0);
    const KernelRealFft fft(set, static_cast<int>(state.range(0)));
    if (!fft.ok())
    {
        state.SkipWithError("the processor lacks the set's level, or its set-up failed");
        return;
    }
    float* in = allocAlignedFloats(n, set.alignment);
    float* out = allocAlignedFloats(n, set.alignment);
    const std::vector<float> x = noise(n);
    std::memcpy(in, x.data(), sizeof(float) * static_cast<std::size_t>(n));
    for (auto _ : state)
    {
        transform(in, out, fft.record(), fft.work());
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    freeAligned(out);
    freeAligned(in);
}

void runFftwR2c(benchmark::State& state, FftwCodelets codelets)
{
    const int n = 1 << state.range(0);
    float* in = fftwf_alloc_real(static_cast<std::size_t>(n));
    fftwf_complex* out = fftwf_alloc_complex(static_cast<std::size_t>(n / 2 + 1));
    const fftwf_plan plan = planR2c(codelets, n, in, out);
    const std::vector<float> x = noise(n);
    std::memcpy(in, x.data(), sizeof(float) * static_cast<std::size_t>(n));
    for (auto _ : state)
    {
        fftwf_execute(plan);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    fftwf_destroy_plan(plan);
    fftwf_free(out);
    fftwf_free(in);
}

// The c2r transform out of place: one that destroys its input takes a fresh
// copy before every call, one with FFTW_PRESERVE_INPUT needs none.
void runFftwC2r(benchmark::State& state, FftwCodelets codelets, bool preserving)
{
    const int n = 1 << state.range(0);
    fftwf_complex* in = fftwf_alloc_complex(static_cast<std::size_t>(n / 2 + 1));
    float* out = fftwf_alloc_real(static_cast<std::size_t>(n));
    const fftwf_plan plan = planC2r(codelets, n, in, out, preserving ? FFTW_PRESERVE_INPUT : 0u);
    std::vector<float> spectrum = noise(n + 2);
    spectrum[1] = 0.0f;
    spectrum[static_cast<std::size_t>(n) + 1] = 0.0f;
    std::memcpy(in, spectrum.data(), sizeof(float) * spectrum.size());
    for (auto _ : state)
    {
        if (!preserving)
            std::memcpy(in, spectrum.data(), sizeof(float) * spectrum.size());
        fftwf_execute(plan);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    fftwf_destroy_plan(plan);
    fftwf_free(out);
    fftwf_free(in);
}

void runPortableReal(benchmark::State& state, bool inverse)
{
    const int n = 1 << state.range(0);
    CGenericRealFft fft;
    fft.init(n);
    const std::vector<float> x = noise(n);
    float* out = allocAlignedFloats(n, 32);
    for (auto _ : state)
    {
        if (inverse)
            fft.inverse(out, n, x.data());
        else
            fft.forward(out, x.data());
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    freeAligned(out);
}

// The peers' benchmarks, each registered with the orders of the first set
// that names it.
struct PeerBenchmark
{
    const char* name;
    void (*run)(benchmark::State& state);
};

const PeerBenchmark kPeerBenchmarks[] = {
    {"BM_FftwR2c", [](benchmark::State& state) { runFftwR2c(state, FftwCodelets::unrestricted); }},
    {"BM_FftwC2r", [](benchmark::State& state) { runFftwC2r(state, FftwCodelets::unrestricted, false); }},
    {"BM_FftwPreservingC2r", [](benchmark::State& state) { runFftwC2r(state, FftwCodelets::unrestricted, true); }},
    {"BM_FftwSse2R2c", [](benchmark::State& state) { runFftwR2c(state, FftwCodelets::sse2); }},
    {"BM_FftwSse2C2r", [](benchmark::State& state) { runFftwC2r(state, FftwCodelets::sse2, true); }},
    {"BM_FftwNoSimdR2c", [](benchmark::State& state) { runFftwR2c(state, FftwCodelets::noSimd); }},
    {"BM_FftwNoSimdC2r", [](benchmark::State& state) { runFftwC2r(state, FftwCodelets::noSimd, true); }},
    {"BM_PortableRealForward", [](benchmark::State& state) { runPortableReal(state, false); }},
    {"BM_PortableRealInverse", [](benchmark::State& state) { runPortableReal(state, true); }},
};

// The sets, highest level first. The AVX set's orders 2 to 7 run the handler
// tables' codelets, 8 to 19 the radix FFT, 20 to 22 the cache-organised
// large-order FFT; it weighs against FFTW unrestricted. The SSE4 set is
// called as CorvfFFTSSE4 calls it, against FFTW limited to its SSE2
// codelets (the peer of the same vector width) first; its orders 19 to 22
// run its cache-blocked large-order FFT. So is the SSE3 set, whose orders 18
// to 22 run its cache-blocked large-order FFT.
const KernelSetDescriptor& setNamed(const std::string& name)
{
    for (const KernelSetDescriptor& set : kernelSets())
        if (set.name == name)
            return set;
    throw std::invalid_argument("no kernel set " + name);
}

// A set's row: BM_realFft_<direction>_<set>, direction forward or inverse.
std::string rowName(const char* direction, const std::string& set)
{
    return std::string("BM_realFft_") + direction + "_" + set;
}

const std::vector<RealFftBenchSet>& realFftBenchSets()
{
    static const std::vector<RealFftBenchSet> sets = {
        {setNamed("avx"),
         32,
         2,
         22,
         "raw real FFT time, AVX set / FFTW (FFTW_MEASURE, out of place) and / portable:",
         {{"FFTW", "BM_FftwR2c"}, {"portable", "BM_PortableRealForward"}},
         {{"FFTW", "BM_FftwC2r"}, {"portable", "BM_PortableRealInverse"}}},
        {setNamed("sse4"),
         16,
         5,
         22,
         "raw real FFT time, SSE4 set / peer (goals: FFTW SSE2 <= 1.3 at orders 9-13, portable <= 0.8 at 9-14; "
         "from 19 the cache-blocked path: FFTW <= 2 at 19-22, portable < 1 at 20-22):",
         {{"SSE2", "BM_FftwSse2R2c"},
          {"FFTW", "BM_FftwR2c"},
          {"no-SIMD", "BM_FftwNoSimdR2c"},
          {"portable", "BM_PortableRealForward"},
          {"AVX", rowName("forward", "avx")}},
         {{"SSE2", "BM_FftwSse2C2r"},
          {"FFTW", "BM_FftwPreservingC2r"},
          {"no-SIMD", "BM_FftwNoSimdC2r"},
          {"portable", "BM_PortableRealInverse"},
          {"AVX", rowName("inverse", "avx")}}},
        {setNamed("sse3"),
         16,
         5,
         22,
         "raw real FFT time, SSE3 set / peer (goals: FFTW SSE2 <= 1.3 at orders 9-13, portable <= 0.8 at 9-14, "
         "SSE4 <= 1.15; from 18 the cache-blocked path: FFTW <= 2 at 18-22, portable < 1 at 20-22):",
         {{"SSE2", "BM_FftwSse2R2c"},
          {"FFTW", "BM_FftwR2c"},
          {"no-SIMD", "BM_FftwNoSimdR2c"},
          {"portable", "BM_PortableRealForward"},
          {"SSE4", rowName("forward", "sse4")},
          {"AVX", rowName("forward", "avx")}},
         {{"SSE2", "BM_FftwSse2C2r"},
          {"FFTW", "BM_FftwPreservingC2r"},
          {"no-SIMD", "BM_FftwNoSimdC2r"},
          {"portable", "BM_PortableRealInverse"},
          {"SSE4", rowName("inverse", "sse4")},
          {"AVX", rowName("inverse", "avx")}}},
    };
    return sets;
}

// A peer's orders: from the lowest to the highest order of the sets that
// name it.
std::pair<int, int> peerOrders(const std::string& benchmark)
{
    int first = 31;
    int last = -1;
    for (const RealFftBenchSet& set : realFftBenchSets())
        for (const std::vector<Peer>* peers : {&set.forwardPeers, &set.inversePeers})
            for (const Peer& peer : *peers)
                if (benchmark == peer.benchmark)
                {
                    first = std::min(first, set.minOrder);
                    last = std::max(last, set.maxOrder);
                }
    return {first, last};
}

// Each set's forward row and the peers it names that are not registered
// yet, then the same for the inverse.
void registerRealFftRows()
{
    std::vector<std::string> registered;
    const auto add = [&registered](const std::string& name, std::pair<int, int> orders, auto run) {
        registered.push_back(name);
        benchmark::RegisterBenchmark(name.c_str(), run)
            ->DenseRange(orders.first, orders.second)
            ->Unit(benchmark::kNanosecond);
    };
    const auto addPeers = [&](const std::vector<Peer>& peers) {
        for (const Peer& peer : peers)
            for (const PeerBenchmark& candidate : kPeerBenchmarks)
                if (candidate.name == std::string(peer.benchmark) &&
                    std::find(registered.begin(), registered.end(), peer.benchmark) == registered.end())
                    add(peer.benchmark, peerOrders(peer.benchmark), candidate.run);
    };
    for (const RealFftBenchSet& set : realFftBenchSets())
    {
        const std::pair<int, int> orders = {set.minOrder, set.maxOrder};
        add(rowName("forward", set.kernels.name), orders,
            [&set](benchmark::State& state) { runKernelRealFft(state, set, set.kernels.realFft.forward); });
        addPeers(set.forwardPeers);
        add(rowName("inverse", set.kernels.name), orders,
            [&set](benchmark::State& state) { runKernelRealFft(state, set, set.kernels.realFft.inverse); });
        addPeers(set.inversePeers);
    }
}

// Whether the plan names an AVX codelet; the plan is destroyed. Each plan
// is printed before the next one is made (a fresh planner ends the plans of
// the one before).
bool namesAvxCodelet(fftwf_plan plan)
{
    char* text = fftwf_sprint_plan(plan);
    const bool avx = std::strstr(text, "avx") != nullptr;
    std::free(text);
    fftwf_destroy_plan(plan);
    return avx;
}

// Whether FFTW's r2c or c2r plan of order 10 names an AVX codelet, with the
// codelets asked for.
bool fftwPlansUseAvx(FftwCodelets codelets)
{
    const int n = 1024;
    float* real = fftwf_alloc_real(n);
    fftwf_complex* complex = fftwf_alloc_complex(n / 2 + 1);
    const bool r2c = namesAvxCodelet(planR2c(codelets, n, real, complex));
    const bool c2r = namesAvxCodelet(planC2r(codelets, n, complex, real, FFTW_PRESERVE_INPUT));
    fftwf_free(complex);
    fftwf_free(real);
    return r2c || c2r;
}

// ours / reference at an order, or "-" when either did not run.
std::string ratioText(const RatioReporter& reporter, const std::string& ours, const std::string& reference, int order)
{
    const double ratio = reporter.ratio(ours, reference, std::to_string(order));
    char text[16];
    std::snprintf(text, sizeof text, ratio > 0.0 ? "%.2f" : "-", ratio);
    return text;
}

// A set's table: per order, its forward row over each forward peer, then
// its inverse row over each inverse peer.
void printSetRatios(const RatioReporter& reporter, const RealFftBenchSet& set)
{
    const auto width = [](const Peer& peer) { return std::max(5, static_cast<int>(std::strlen(peer.title))); };
    std::printf("\n%s\n  order              forward:", set.heading);
    for (const Peer& peer : set.forwardPeers)
        std::printf(" %*s", width(peer), peer.title);
    std::printf("    inverse:");
    for (const Peer& peer : set.inversePeers)
        std::printf(" %*s", width(peer), peer.title);
    std::printf("\n");
    for (int order = set.minOrder; order <= set.maxOrder; ++order)
    {
        std::printf("  %2d (N = %7d)          ", order, 1 << order);
        for (const Peer& peer : set.forwardPeers)
            std::printf(" %*s", width(peer),
                        ratioText(reporter, rowName("forward", set.kernels.name), peer.benchmark, order).c_str());
        std::printf("            ");
        for (const Peer& peer : set.inversePeers)
            std::printf(" %*s", width(peer),
                        ratioText(reporter, rowName("inverse", set.kernels.name), peer.benchmark, order).c_str());
        std::printf("\n");
    }
}

void printRatios(const RatioReporter& reporter)
{
    std::printf("\nforward FFT time, ours / FFTW (r2c, FFTW_MEASURE):\n");
    for (int order = kMinOrder; order <= kMaxOrder; ++order)
    {
        const double ratio = reporter.ratio("BM_CorvfFftForward", "BM_FftwForward", std::to_string(order));
        if (ratio > 0.0)
            std::printf("  order %2d (N = %5d): %.2f\n", order, 1 << order, ratio);
    }

    std::printf("\nFFTW's plans of order 10 name an AVX codelet: SSE2-limited %s, unrestricted %s\n",
                fftwPlansUseAvx(FftwCodelets::sse2) ? "yes (the limit failed)" : "no",
                fftwPlansUseAvx(FftwCodelets::unrestricted) ? "yes" : "no");
    for (const RealFftBenchSet& set : realFftBenchSets())
        printSetRatios(reporter, set);
}
} // namespace

int main(int argc, char** argv)
{
    initVectorOps(-1); // the FFT class of the best level this processor offers
    registerRealFftRows();
    return runBenchmarksWithRatios(argc, argv, printRatios);
}
