// Forward real FFT of the sizes the system uses (orders 9 to 14, Hann
// window), made through the vector-operation table, against FFTW's single-precision
// real-to-complex transform. After the table, the ratio of our time to
// FFTW's is printed per order (below 1: faster than FFTW).
#include "dsp/CorvfFFT_If.h"
#include "dsp/MathConstants.h"
#include "dsp/VectorOps.h"

#include "bench/RatioReporter.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <cstdio>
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

void printRatios(const RatioReporter& reporter)
{
    std::printf("\nforward FFT time, ours / FFTW (r2c, FFTW_MEASURE):\n");
    for (int order = kMinOrder; order <= kMaxOrder; ++order)
    {
        const double ratio = reporter.ratio("BM_CorvfFftForward", "BM_FftwForward", std::to_string(order));
        if (ratio > 0.0)
            std::printf("  order %2d (N = %5d): %.2f\n", order, 1 << order, ratio);
    }
}
} // namespace

int main(int argc, char** argv)
{
    initVectorOps(-1); // the FFT class of the best level this processor offers
    return runBenchmarksWithRatios(argc, argv, printRatios);
}
