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
#include "dsp/base/MathConstants.h"
#include "dsp/fft/CorvfFFT_If.h"
#include "dsp/fft/GenericRealFft.h"
#include "dsp/platform/CpuLevel.h"
#include "dsp/vectorops/VectorOps.h"
#include "kernels/avx/Kernels.h"

#include "bench/RatioReporter.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{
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
    const fftwf_plan plan = fftwf_plan_dft_r2c_1d(n, buffer, spectrum, FFTW_MEASURE);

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

// A record of the AVX set with its three buffers, 32-byte aligned as the
// foundation allocates them.
class AvxRealFft
{
public:
    explicit AvxRealFft(int order)
    {
        int tables = 0;
        int init = 0;
        int work = 0;
        m_ok = detectCpuLevel(kCpuLevelAvx) == kCpuLevelAvx &&
               realFftQuerySizes_avx(order, fftScaleNone, 1, &tables, &init, &work) == kernelOk;
        if (!m_ok)
            return;
        m_tables = static_cast<std::uint8_t*>(allocAligned(tables, 32));
        m_init = static_cast<std::uint8_t*>(allocAligned(init, 32));
        m_work = static_cast<std::uint8_t*>(allocAligned(work, 32));
        m_ok = realFftSetup_avx(&m_record, order, fftScaleNone, 1, m_tables, m_init) == kernelOk;
    }

    ~AvxRealFft()
    {
        freeAligned(m_work);
        freeAligned(m_init);
        freeAligned(m_tables);
    }

    AvxRealFft(const AvxRealFft&) = delete;
    AvxRealFft& operator=(const AvxRealFft&) = delete;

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

// One transform of the AVX set, forward or inverse, on noise.
void runAvxRealFft(benchmark::State& state,
                   KernelStatus (*transform)(const float*, float*, const RealFftTables*, std::uint8_t*))
{
    const int n = 1 << state.range(0);
    const AvxRealFft fft(static_cast<int>(state.range(0)));
    if (!fft.ok())
    {
        state.SkipWithError("no AVX level or set-up failed");
        return;
    }
    float* in = allocAlignedFloats(n, 32);
    float* out = allocAlignedFloats(n, 32);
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
    runAvxRealFft(state, realFftForward_avx);
}

void BM_AvxRealInverse(benchmark::State& state)
{
    runAvxRealFft(state, realFftInverse_avx);
}

void BM_FftwR2c(benchmark::State& state)
{
    const int n = 1 << state.range(0);
    float* in = fftwf_alloc_real(static_cast<std::size_t>(n));
    fftwf_complex* out = fftwf_alloc_complex(static_cast<std::size_t>(n / 2 + 1));
    const fftwf_plan plan = fftwf_plan_dft_r2c_1d(n, in, out, FFTW_MEASURE);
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
    const fftwf_plan plan = fftwf_plan_dft_c2r_1d(n, in, out, FFTW_MEASURE);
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
}
} // namespace

int main(int argc, char** argv)
{
    initVectorOps(-1); // the FFT class of the best level this processor offers
    return runBenchmarksWithRatios(argc, argv, printRatios);
}
