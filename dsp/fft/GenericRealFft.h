#pragma once

// The portable single-precision real FFT behind CorvfFFTGen, for N = 2^m >= 4
// floats. The N real samples are taken as N/2 complex values (even samples
// real, odd samples imaginary), transformed by a radix-4 decimation-in-time
// complex FFT on separate real and imaginary arrays, and split into the real
// spectrum by one post-processing pass. Every table and work array is made by
// init, so the transforms never allocate; an object serves one thread at a
// time.
class CGenericRealFft
{
public:
    CGenericRealFft() = default;
    CGenericRealFft(const CGenericRealFft&) = delete;
    CGenericRealFft& operator=(const CGenericRealFft&) = delete;
    ~CGenericRealFft();

    // Allocates and fills the tables for fftLength = 2^m >= 4; raises
    // std::bad_alloc, after which the destructor frees what was made.
    void init(int fftLength);

    // N samples in, packed spectrum [R0, R(N/2), R1, I1, ...] out with the
    // kernel e^(-i). in and out may be the same array.
    void forward(float* out, const float* in);

    // Packed spectrum in (left unchanged), the first count samples of N times
    // the signal out; count is even and at most N.
    void inverse(float* out, int count, const float* spectrum);

private:
    void complexTransform(const float* z);

    int m_half = 0;                  // complex points M = N/2
    int m_firstRadix = 0;            // points of the first pass: 2 (N = 4), 4 or 8
    int* m_firstOffsets = nullptr;   // bit-reversed start of each first-pass group
    float* m_twiddles = nullptr;     // per radix-4 pass: u, u^2, u^3 as 3 x (re[h], im[h])
    float* m_realTwiddles = nullptr; // e^(-2 pi i k / N) for k < M/2, as re[M/2], im[M/2]
    float* m_re = nullptr;           // M values each: the complex FFT's work area
    float* m_im = nullptr;
    float* m_scratch = nullptr; // N floats: the inverse's pre-processed spectrum
};
