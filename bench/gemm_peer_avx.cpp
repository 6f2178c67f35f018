// The network's peer for whole_analysis_bench: Eigen's matrix product built
// for AVX without fused multiply-add (the instructions the network's own
// kernel may use), timed on the products the network makes, and this
// processor's clock and peak rate of AVX multiplies and adds. A program of
// its own: Eigen's templates built with -mavx must not meet the library's
// portable build of them in one program.
//
//   gemm_peer_avx < shapes
//
// Reads one product shape a line, "rows depth cols inStride count", and
// prints "seconds S" (the calling thread's processor time of all the
// products), "clock HZ" and "peak FLOPS" (multiplies and adds a second).

#include <Eigen/Core>

#include <immintrin.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include <time.h>

namespace
{
using RowMatrix = Eigen::Matrix<float, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// count products of rows x depth (rows inStride apart) by depth x cols.
double timeProducts(long rows, long depth, long cols, long inStride, long count)
{
    std::mt19937 random(3);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    std::vector<float> in(static_cast<std::size_t>((rows - 1) * inStride + depth));
    std::vector<float> weights(static_cast<std::size_t>(depth * cols));
    std::vector<float> out(static_cast<std::size_t>(rows * cols));
    for (float& v : in)
        v = uniform(random);
    for (float& v : weights)
        v = uniform(random);
    using Rows = Eigen::Map<const RowMatrix, Eigen::Unaligned, Eigen::OuterStride<>>;
    const Rows left(in.data(), rows, depth, Eigen::OuterStride<>(inStride));
    const Eigen::Map<const RowMatrix> right(weights.data(), depth, cols);
    Eigen::Map<RowMatrix> products(out.data(), rows, cols);
    const double start = threadCpuSeconds();
    for (long i = 0; i < count; ++i)
    {
        products.noalias() = left * right;
        asm volatile("" : : "r"(out.data()) : "memory");
    }
    return threadCpuSeconds() - start;
}

// Ten dependent integer additions a turn, one a cycle.
double measureClock()
{
    constexpr long kTurns = 20'000'000;
    std::uint64_t x = 0;
    const double start = threadCpuSeconds();
    for (long i = 0; i < kTurns; ++i)
        asm volatile("add $1, %0\n\tadd $1, %0\n\tadd $1, %0\n\tadd $1, %0\n\tadd $1, %0\n\t"
                     "add $1, %0\n\tadd $1, %0\n\tadd $1, %0\n\tadd $1, %0\n\tadd $1, %0"
                     : "+r"(x));
    return 10.0 * kTurns / (threadCpuSeconds() - start);
}

// Seven independent chains of AVX multiplies and seven of additions: as
// many of both as the processor starts a second.
double measurePeak()
{
    constexpr long kTurns = 20'000'000;
    // Hidden from the compiler, which would take x * 1 for x.
    __m256 factor = _mm256_set1_ps(1.0f);
    __m256 term = _mm256_set1_ps(0.0f);
    asm volatile("" : "+x"(factor), "+x"(term));
    __m256 m[7];
    __m256 a[7];
    for (int j = 0; j < 7; ++j)
        m[j] = a[j] = _mm256_set1_ps(static_cast<float>(j));
    const double start = threadCpuSeconds();
    for (long i = 0; i < kTurns; ++i)
    {
#pragma GCC unroll 7
        for (int j = 0; j < 7; ++j)
        {
            m[j] = _mm256_mul_ps(m[j], factor);
            a[j] = _mm256_add_ps(a[j], term);
        }
    }
    const double seconds = threadCpuSeconds() - start;
    float sink = 0.0f;
    for (int j = 0; j < 7; ++j)
        sink += _mm256_cvtss_f32(m[j]) + _mm256_cvtss_f32(a[j]);
    asm volatile("" : : "x"(sink));
    return 7.0 * 2.0 * 8.0 * kTurns / seconds;
}
} // namespace

int main()
{
    double seconds = 0.0;
    long rows = 0, depth = 0, cols = 0, inStride = 0, count = 0;
    while (std::scanf("%ld %ld %ld %ld %ld", &rows, &depth, &cols, &inStride, &count) == 5)
        if (rows > 0 && depth > 0 && cols > 0 && inStride > 0 && count > 0)
            seconds += timeProducts(rows, depth, cols, inStride, count);
    std::printf("seconds %.9f\nclock %.0f\npeak %.0f\n", seconds, measureClock(), measurePeak());
    return 0;
}
