#pragma once

#include <fftw3.h>

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// FFTW as the oracle of the large-order FFT tests: in double precision
// (FFTW_ESTIMATE) up to a few million points, in single precision, in place
// on a copy, where double arrays would not fit beside the data; and the
// error measure the bounds are stated in.
namespace fftwReference
{
// The packed spectrum [R0, R(N/2), R1, I1, ...] of the n samples x, in
// double.
inline std::vector<double> packedSpectrum(const float* x, std::size_t n)
{
    double* in = fftw_alloc_real(n);
    fftw_complex* out = fftw_alloc_complex(n / 2 + 1);
    const fftw_plan plan = fftw_plan_dft_r2c_1d(static_cast<int>(n), in, out, FFTW_ESTIMATE);
    for (std::size_t i = 0; i < n; ++i)
        in[i] = x[i];
    fftw_execute(plan);
    std::vector<double> packed(n);
    packed[0] = out[0][0];
    packed[1] = out[n / 2][0];
    for (std::size_t k = 1; k < n / 2; ++k)
    {
        packed[2 * k] = out[k][0];
        packed[2 * k + 1] = out[k][1];
    }
    fftw_destroy_plan(plan);
    fftw_free(out);
    fftw_free(in);
    return packed;
}

// sum_n z[n] e^(sign 2 pi i n k / M) of M interleaved values, interleaved,
// in double.
inline std::vector<double> complexDft(const float* interleaved, std::size_t points, int sign)
{
    fftw_complex* data = fftw_alloc_complex(points);
    const fftw_plan plan =
        fftw_plan_dft_1d(static_cast<int>(points), data, data, sign < 0 ? FFTW_FORWARD : FFTW_BACKWARD, FFTW_ESTIMATE);
    for (std::size_t i = 0; i < points; ++i)
    {
        data[i][0] = interleaved[2 * i];
        data[i][1] = interleaved[2 * i + 1];
    }
    fftw_execute(plan);
    std::vector<double> out(2 * points);
    std::memcpy(out.data(), data, out.size() * sizeof(double));
    fftw_destroy_plan(plan);
    fftw_free(data);
    return out;
}

// The packed spectrum of the n samples x in single precision, computed in
// place on a copy in data (n + 2 floats, 16-byte aligned; the first n of
// them become the spectrum).
inline void packedSpectrumSingle(const float* x, std::size_t n, float* data)
{
    std::memcpy(data, x, n * sizeof(float));
    const fftwf_plan plan =
        fftwf_plan_dft_r2c_1d(static_cast<int>(n), data, reinterpret_cast<fftwf_complex*>(data), FFTW_ESTIMATE);
    fftwf_execute(plan);
    fftwf_destroy_plan(plan);
    data[1] = data[n]; // R(N/2) in the place of the zero I0
}

// got against want, floats counts of them read as complex pairs: the
// relative RMS error at most bound, and no pair further from its reference
// than ten times the bound times the RMS magnitude of the reference pairs.
// want[i] times scale is the reference.
template <typename Want>
::testing::AssertionResult withinBound(const float* got, const Want* want, std::size_t floats, double bound,
                                       double scale = 1.0)
{
    double error = 0.0;
    double energy = 0.0;
    double worst = 0.0;
    std::size_t worstPair = 0;
    for (std::size_t i = 0; i < floats; i += 2)
    {
        const double wantRe = static_cast<double>(want[i]) * scale;
        const double wantIm = static_cast<double>(want[i + 1]) * scale;
        const double dRe = static_cast<double>(got[i]) - wantRe;
        const double dIm = static_cast<double>(got[i + 1]) - wantIm;
        const double pairError = dRe * dRe + dIm * dIm;
        error += pairError;
        energy += wantRe * wantRe + wantIm * wantIm;
        if (!(pairError <= worst)) // a NaN is the worst
        {
            worst = pairError;
            worstPair = i / 2;
        }
    }
    const double relative = std::sqrt(error / energy);
    const double rmsMagnitude = std::sqrt(energy / static_cast<double>(floats / 2));
    const double worstRelative = std::sqrt(worst) / rmsMagnitude;
    if (relative <= bound && worstRelative <= 10.0 * bound)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "relative RMS error " << relative << ", worst pair " << worstPair
                                         << " off by " << worstRelative << " RMS magnitudes; bound " << bound;
}

template <typename Want>
::testing::AssertionResult withinBound(const std::vector<float>& got, const std::vector<Want>& want, double bound,
                                       double scale = 1.0)
{
    if (got.size() != want.size())
        return ::testing::AssertionFailure() << got.size() << " values against " << want.size();
    return withinBound(got.data(), want.data(), got.size(), bound, scale);
}
} // namespace fftwReference
