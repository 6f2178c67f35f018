#pragma once

#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <random>
#include <vector>

// Double-precision oracles for the real FFT tests of every level (the
// portable transform and the kernel sets').
namespace fftReference
{
using Complex = std::complex<double>;

// The textbook DFT X[k] = sum x[n] e^(-2 pi i n k / N), for checking the fast
// reference on small sizes.
inline std::vector<Complex> naiveDft(const std::vector<double>& x)
{
    const std::size_t n = x.size();
    std::vector<Complex> out(n);
    for (std::size_t k = 0; k < n; ++k)
    {
        Complex sum = 0.0;
        for (std::size_t t = 0; t < n; ++t)
            sum += x[t] *
                   std::polar(1.0, -2.0 * std::numbers::pi * static_cast<double>((t * k) % n) / static_cast<double>(n));
        out[k] = sum;
    }
    return out;
}

// A plain iterative radix-2 FFT in double precision with every twiddle
// computed directly: e^(sign 2 pi i n k / N); the size is a power of two.
inline std::vector<Complex> fastComplexDft(std::vector<Complex> a, int sign = -1)
{
    const std::size_t n = a.size();
    for (std::size_t i = 1, j = 0; i < n; ++i)
    {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j |= bit;
        if (i < j)
            std::swap(a[i], a[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1)
    {
        for (std::size_t i = 0; i < n; i += len)
        {
            for (std::size_t k = 0; k < len / 2; ++k)
            {
                const Complex w =
                    std::polar(1.0, sign * 2.0 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(len));
                const Complex u = a[i + k];
                const Complex v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
    return a;
}

// The DFT of a real signal, by the fast transform.
inline std::vector<Complex> fastDft(const std::vector<double>& x)
{
    return fastComplexDft(std::vector<Complex>(x.begin(), x.end()));
}

// [R0, R(N/2), R1, I1, ..., R(N/2-1), I(N/2-1)]; one sample is its own
// spectrum, [R0].
inline std::vector<double> pack(const std::vector<Complex>& spectrum)
{
    const std::size_t n = spectrum.size();
    std::vector<double> packed(n);
    packed[0] = spectrum[0].real();
    if (n == 1)
        return packed;
    packed[1] = spectrum[n / 2].real();
    for (std::size_t k = 1; k < n / 2; ++k)
    {
        packed[2 * k] = spectrum[k].real();
        packed[2 * k + 1] = spectrum[k].imag();
    }
    return packed;
}

inline std::vector<float> randomSignal(std::size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<float> x(n);
    for (float& v : x)
        v = dist(rng);
    return x;
}

// ||got - want|| / ||want||, in double precision; want in float or double.
template <typename Want>
double relativeDistance(const std::vector<float>& got, const std::vector<Want>& want)
{
    double diff = 0.0;
    double reference = 0.0;
    for (std::size_t i = 0; i < want.size(); ++i)
    {
        const double d = static_cast<double>(got[i]) - want[i];
        diff += d * d;
        reference += static_cast<double>(want[i]) * want[i];
    }
    return std::sqrt(diff / reference);
}

inline double norm(const std::vector<double>& v)
{
    double sum = 0.0;
    for (double x : v)
        sum += x * x;
    return std::sqrt(sum);
}
} // namespace fftReference
