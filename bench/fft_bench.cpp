// Forward real FFT of the sizes the system uses (orders 9 to 14, Hann
// window), made through the vector-operation table, against FFTW's single-precision
// real-to-complex transform. After the table, the ratio of our time to
// FFTW's is printed per order (below 1: faster than FFTW).
//
// Then the raw transforms, without window: the AVX set's real FFT of orders
// 2 to 22 (flag 8, hint 1, a work buffer given, out of place), forward and
// inverse, against FFTW's r2c and c2r and against the portable transform.
// Orders 2 to 7 run the handler tables' codelets, 8 to 19 the radix FFT, 20
// to 22 the cache-organised large-order FFT.
//
// Then the SSE4 set's real FFT of orders 5 to 18, called as CorvfFFTSSE4
// calls it (16-byte aligned buffers, the work buffer given, out of place),
// against FFTW limited to its SSE2 codelets (the peer of the same vector
// width), FFTW unrestricted and FFTW_NO_SIMD (c2r with FFTW_PRESERVE_INPUT,
// out of place, FFTW_MEASURE), the portable transform and the AVX set.
// Last the SSE3 set's real FFT of orders 5 to 17 (SSE2 code, the transform
// of levels 4 and 3), called the same way, against the same peers and the
// SSE4 set.
// FFTW picks its codelets when a planner is made, asking
// fftwf_have_simd_avx() through its PLT: this program defines that function,
// answering no while the SSE2-limited plans are made, and every plan starts
// from a fresh planner (fftwf_cleanup) so that the answer holds for it.
#include "dsp/base/MathConstants.h"
#include "dsp/fft/CorvfFFT_If.h"
#include "dsp/fft/GenericRealFft.h"
#include "dsp/platform/CpuLevel.h"
#include "dsp/platform/CpuProbes.h"
#include "dsp/vectorops/VectorOps.h"
#include "kernels/avx/Kernels.h"
#include "kernels/sse3/Kernels.h"
#include "kernels/sse4/Kernels.h"

#include "bench/RatioReporter.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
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
    return makeFftwPlan(codelets, [&](unsigned flags) {
        return fftwf_plan_dft_r2c_1d(n, in, out, FFTW_MEASURE | flags);
    });
}

fftwf_plan planC2r(FftwCodelets codelets, int n, fftwf_complex* in, float* out, unsigned extraFlags)
{
    return makeFftwPlan(codelets, [&](unsigned flags) {
        return fftwf_plan_dft_c2r_1d(n, in, out, FFTW_MEASURE | extraFlags | flags);
    });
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

constexpr int kMinAvxOrder = 2;
constexpr int kMaxAvxOrder = 22;

// The entry points of a kernel set's real FFT, the level it needs and the
// alignment its FFT object gives the buffers.
struct AvxSet
{
    static constexpr auto querySizes = &realFftQuerySizes_avx;
    static constexpr auto setup = &realFftSetup_avx;
    static constexpr CpuLevel kLevel = kCpuLevelAvx;
    static constexpr int kAlignment = 32;
};

struct Sse4Set
{
    static constexpr auto querySizes = &realFftQuerySizes_sse4;
    static constexpr auto setup = &realFftSetup_sse4;
    static constexpr CpuLevel kLevel = kCpuLevelSse4;
    static constexpr int kAlignment = 16;
};

// Level 4's; level 3 runs the same code.
struct Sse3Set
{
    static constexpr auto querySizes = &realFftQuerySizes_sse3;
    static constexpr auto setup = &realFftSetup_sse3;
    static constexpr CpuLevel kLevel = kCpuLevelSse3;
    static constexpr int kAlignment = 16;
};

// A record of a set with its three buffers, aligned as the foundation
// allocates them.
template <typename Set>
class KernelRealFft
{
public:
    explicit KernelRealFft(int order)
    {
        int tables = 0;
        int init = 0;
        int work = 0;
        m_ok = detectCpuLevel(Set::kLevel) == Set::kLevel &&
               Set::querySizes(order, fftScaleNone, 1, &tables, &init, &work) == kernelOk;
        if (!m_ok)
            return;
        m_tables = static_cast<std::uint8_t*>(allocAligned(tables, Set::kAlignment));
        m_init = static_cast<std::uint8_t*>(allocAligned(init, Set::kAlignment));
        m_work = static_cast<std::uint8_t*>(allocAligned(work, Set::kAlignment));
        m_ok = Set::setup(&m_record, order, fftScaleNone, 1, m_tables, m_init) == kernelOk;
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
template <typename Set>
void runKernelRealFft(benchmark::State& state,
                      KernelStatus (*transform)(const float*, float*, const RealFftTables*, std::uint8_t*))
{
    const int n = 1 << state.range(0);
    const KernelRealFft<Set> fft(static_cast<int>(state.range(0)));
    if (!fft.ok())
    {
        state.SkipWithError("the processor lacks the set's level, or its set-up failed");
        return;
    }
    float* in = allocAlignedFloats(n, Set::kAlignment);
    float* out = allocAlignedFloats(n, Set::kAlignment);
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

void BM_AvxRealForward(benchmark::State& state)
{
    runKernelRealFft<AvxSet>(state, realFftForward_avx);
}

void BM_AvxRealInverse(benchmark::State& state)
{
    runKernelRealFft<AvxSet>(state, realFftInverse_avx);
}

void BM_FftwR2c(benchmark::State& state)
{
    const int n = 1 << state.range(0);
    float* in = fftwf_alloc_real(static_cast<std::size_t>(n));
    fftwf_complex* out = fftwf_alloc_complex(static_cast<std::size_t>(n / 2 + 1));
    const fftwf_plan plan = planR2c(FftwCodelets::unrestricted, n, in, out);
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

// The c2r transform destroys its input: a fresh copy before every call.
void BM_FftwC2r(benchmark::State& state)
{
    const int n = 1 << state.range(0);
    fftwf_complex* in = fftwf_alloc_complex(static_cast<std::size_t>(n / 2 + 1));
    float* out = fftwf_alloc_real(static_cast<std::size_t>(n));
    const fftwf_plan plan = planC2r(FftwCodelets::unrestricted, n, in, out, 0u);
    std::vector<float> spectrum = noise(n + 2);
    spectrum[1] = 0.0f;
    spectrum[static_cast<std::size_t>(n) + 1] = 0.0f;
    for (auto _ : state)
    {
        std::memcpy(in, spectrum.data(), sizeof(float) * spectrum.size());
        fftwf_execute(plan);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    fftwf_destroy_plan(plan);
    fftwf_free(out);
    fftwf_free(in);
}

void BM_PortableRealForward(benchmark::State& state)
{
    const int n = 1 << state.range(0);
    CGenericRealFft fft;
    fft.init(n);
    const std::vector<float> x = noise(n);
    float* out = allocAlignedFloats(n, 32);
    for (auto _ : state)
    {
        fft.forward(out, x.data());
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    freeAligned(out);
}

void BM_PortableRealInverse(benchmark::State& state)
{
    const int n = 1 << state.range(0);
    CGenericRealFft fft;
    fft.init(n);
    const std::vector<float> x = noise(n);
    float* out = allocAlignedFloats(n, 32);
    for (auto _ : state)
    {
        fft.inverse(out, n, x.data());
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    freeAligned(out);
}

BENCHMARK(BM_AvxRealForward)->DenseRange(kMinAvxOrder, kMaxAvxOrder)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_FftwR2c)->DenseRange(kMinAvxOrder, kMaxAvxOrder)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_PortableRealForward)->DenseRange(kMinAvxOrder, kMaxAvxOrder)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_AvxRealInverse)->DenseRange(kMinAvxOrder, kMaxAvxOrder)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_FftwC2r)->DenseRange(kMinAvxOrder, kMaxAvxOrder)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_PortableRealInverse)->DenseRange(kMinAvxOrder, kMaxAvxOrder)->Unit(benchmark::kNanosecond);

constexpr int kMinSse4Order = 5;
constexpr int kMaxSse4Order = 18;

void BM_Sse4RealForward(benchmark::State& state)
{
    runKernelRealFft<Sse4Set>(state, realFftForward_sse4);
}

void BM_Sse4RealInverse(benchmark::State& state)
{
    runKernelRealFft<Sse4Set>(state, realFftInverse_sse4);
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

// Out of place, keeping its input: no copy needed between calls.
void runFftwC2rPreserving(benchmark::State& state, FftwCodelets codelets)
{
    const int n = 1 << state.range(0);
    fftwf_complex* in = fftwf_alloc_complex(static_cast<std::size_t>(n / 2 + 1));
    float* out = fftwf_alloc_real(static_cast<std::size_t>(n));
    const fftwf_plan plan = planC2r(codelets, n, in, out, FFTW_PRESERVE_INPUT);
    std::vector<float> spectrum = noise(n + 2);
    spectrum[1] = 0.0f;
    spectrum[static_cast<std::size_t>(n) + 1] = 0.0f;
    std::memcpy(in, spectrum.data(), sizeof(float) * spectrum.size());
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

void BM_FftwSse2R2c(benchmark::State& state)
{
    runFftwR2c(state, FftwCodelets::sse2);
}

void BM_FftwSse2C2r(benchmark::State& state)
{
    runFftwC2rPreserving(state, FftwCodelets::sse2);
}

void BM_FftwNoSimdR2c(benchmark::State& state)
{
    runFftwR2c(state, FftwCodelets::noSimd);
}

void BM_FftwNoSimdC2r(benchmark::State& state)
{
    runFftwC2rPreserving(state, FftwCodelets::noSimd);
}

void BM_FftwPreservingC2r(benchmark::State& state)
{
    runFftwC2rPreserving(state, FftwCodelets::unrestricted);
}

BENCHMARK(BM_Sse4RealForward)->DenseRange(kMinSse4Order, kMaxSse4Order)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_FftwSse2R2c)->DenseRange(kMinSse4Order, kMaxSse4Order)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_FftwNoSimdR2c)->DenseRange(kMinSse4Order, kMaxSse4Order)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_Sse4RealInverse)->DenseRange(kMinSse4Order, kMaxSse4Order)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_FftwSse2C2r)->DenseRange(kMinSse4Order, kMaxSse4Order)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_FftwNoSimdC2r)->DenseRange(kMinSse4Order, kMaxSse4Order)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_FftwPreservingC2r)->DenseRange(kMinSse4Order, kMaxSse4Order)->Unit(benchmark::kNanosecond);

// Within the SSE4 rows' orders, so that every peer ran.
constexpr int kMinSse3Order = 5;
constexpr int kMaxSse3Order = 17;

void BM_Sse3RealForward(benchmark::State& state)
{
    runKernelRealFft<Sse3Set>(state, realFftForward_sse3);
}

void BM_Sse3RealInverse(benchmark::State& state)
{
    runKernelRealFft<Sse3Set>(state, realFftInverse_sse3);
}

BENCHMARK(BM_Sse3RealForward)->DenseRange(kMinSse3Order, kMaxSse3Order)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_Sse3RealInverse)->DenseRange(kMinSse3Order, kMaxSse3Order)->Unit(benchmark::kNanosecond);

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
std::string ratioText(const RatioReporter& reporter, const char* ours, const char* reference, int order)
{
    const double ratio = reporter.ratio(ours, reference, std::to_string(order));
    char text[16];
    std::snprintf(text, sizeof text, ratio > 0.0 ? "%.2f" : "-", ratio);
    return text;
}

void printSse4Ratios(const RatioReporter& reporter)
{
    std::printf("\nFFTW's plans of order 10 name an AVX codelet: SSE2-limited %s, unrestricted %s\n",
                fftwPlansUseAvx(FftwCodelets::sse2) ? "yes (the limit failed)" : "no",
                fftwPlansUseAvx(FftwCodelets::unrestricted) ? "yes" : "no");
    std::printf("\nraw real FFT time, SSE4 set / peer (goals: FFTW SSE2 <= 1.3 at orders 9-13, portable <= 0.8 at "
                "9-14):\n");
    std::printf("  order        forward: SSE2  FFTW  no-SIMD  portable  AVX    inverse: SSE2  FFTW  no-SIMD  "
                "portable  AVX\n");
    for (int order = kMinSse4Order; order <= kMaxSse4Order; ++order)
    {
        std::printf("  %2d (N = %6d)     %5s %5s  %7s  %8s %5s           %5s %5s  %7s  %8s %5s\n", order, 1 << order,
                    ratioText(reporter, "BM_Sse4RealForward", "BM_FftwSse2R2c", order).c_str(),
                    ratioText(reporter, "BM_Sse4RealForward", "BM_FftwR2c", order).c_str(),
                    ratioText(reporter, "BM_Sse4RealForward", "BM_FftwNoSimdR2c", order).c_str(),
                    ratioText(reporter, "BM_Sse4RealForward", "BM_PortableRealForward", order).c_str(),
                    ratioText(reporter, "BM_Sse4RealForward", "BM_AvxRealForward", order).c_str(),
                    ratioText(reporter, "BM_Sse4RealInverse", "BM_FftwSse2C2r", order).c_str(),
                    ratioText(reporter, "BM_Sse4RealInverse", "BM_FftwPreservingC2r", order).c_str(),
                    ratioText(reporter, "BM_Sse4RealInverse", "BM_FftwNoSimdC2r", order).c_str(),
                    ratioText(reporter, "BM_Sse4RealInverse", "BM_PortableRealInverse", order).c_str(),
                    ratioText(reporter, "BM_Sse4RealInverse", "BM_AvxRealInverse", order).c_str());
    }
}

void printSse3Ratios(const RatioReporter& reporter)
{
    std::printf("\nraw real FFT time, SSE3 set / peer (goals: FFTW SSE2 <= 1.3 at orders 9-13, portable <= 0.8 at "
                "9-14, SSE4 <= 1.15):\n");
    std::printf("  order        forward: SSE2  FFTW  no-SIMD  portable  SSE4   AVX    inverse: SSE2  FFTW  no-SIMD  "
                "portable  SSE4   AVX\n");
    for (int order = kMinSse3Order; order <= kMaxSse3Order; ++order)
    {
        std::printf("  %2d (N = %6d)     %5s %5s  %7s  %8s %5s %5s           %5s %5s  %7s  %8s %5s %5s\n", order,
                    1 << order, ratioText(reporter, "BM_Sse3RealForward", "BM_FftwSse2R2c", order).c_str(),
                    ratioText(reporter, "BM_Sse3RealForward", "BM_FftwR2c", order).c_str(),
                    ratioText(reporter, "BM_Sse3RealForward", "BM_FftwNoSimdR2c", order).c_str(),
                    ratioText(reporter, "BM_Sse3RealForward", "BM_PortableRealForward", order).c_str(),
                    ratioText(reporter, "BM_Sse3RealForward", "BM_Sse4RealForward", order).c_str(),
                    ratioText(reporter, "BM_Sse3RealForward", "BM_AvxRealForward", order).c_str(),
                    ratioText(reporter, "BM_Sse3RealInverse", "BM_FftwSse2C2r", order).c_str(),
                    ratioText(reporter, "BM_Sse3RealInverse", "BM_FftwPreservingC2r", order).c_str(),
                    ratioText(reporter, "BM_Sse3RealInverse", "BM_FftwNoSimdC2r", order).c_str(),
                    ratioText(reporter, "BM_Sse3RealInverse", "BM_PortableRealInverse", order).c_str(),
                    ratioText(reporter, "BM_Sse3RealInverse", "BM_Sse4RealInverse", order).c_str(),
                    ratioText(reporter, "BM_Sse3RealInverse", "BM_AvxRealInverse", order).c_str());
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

    std::printf("\nraw real FFT time, AVX set / FFTW (FFTW_MEASURE, out of place) and / portable:\n");
    std::printf("  order         forward: FFTW  portable   inverse: FFTW  portable\n");
    for (int order = kMinAvxOrder; order <= kMaxAvxOrder; ++order)
    {
        const std::string args = std::to_string(order);
        std::printf("  %2d (N = %7d)        %5.2f  %8.2f            %5.2f  %8.2f\n", order, 1 << order,
                    reporter.ratio("BM_AvxRealForward", "BM_FftwR2c", args),
                    reporter.ratio("BM_AvxRealForward", "BM_PortableRealForward", args),
                    reporter.ratio("BM_AvxRealInverse", "BM_FftwC2r", args),
                    reporter.ratio("BM_AvxRealInverse", "BM_PortableRealInverse", args));
    }
    printSse4Ratios(reporter);
    printSse3Ratios(reporter);
}
} // namespace

int main(int argc, char** argv)
{
    initVectorOps(-1); // the FFT class of the best level this processor offers
    return runBenchmarksWithRatios(argc, argv, printRatios);
}
