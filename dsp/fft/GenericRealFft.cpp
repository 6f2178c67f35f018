#include "dsp/fft/GenericRealFft.h"

#include "dsp/base/MathConstants.h"
#include "dsp/platform/AlignedMemory.h"

#include <bit>
#include <cmath>

namespace
{
// Vector loads of the work rows and tables then never straddle a cache line.
constexpr int kTableAlignment = 32;
constexpr float kSqrtHalf = 0.70710678f;

int log2Of(int n)
{
    return std::countr_zero(static_cast<unsigned>(n));
}

int reverseBits(int value, int bits)
{
    int r = 0;
    for (int b = 0; b < bits; ++b)
    {
        r = (r << 1) | (value & 1);
        value >>= 1;
    }
    return r;
}

// The first pass reads the input in bit-reversed order and replaces the
// separate permutation: group g of the output holds the DFT of the points
// z[offsets[g] + n x stride] for n below the radix (kernel e^(-i)), which is
// what the first passes of a decimation-in-time FFT on bit-reversed data give.
// z is interleaved (re, im); the output goes to separate rows.

void firstPass2(float* re, float* im, const float* z)
{
    re[0] = z[0] + z[2];
    im[0] = z[1] + z[3];
    re[1] = z[0] - z[2];
    im[1] = z[1] - z[3];
}

void firstPass4(float* __restrict re, float* __restrict im, const float* __restrict z, const int* __restrict offsets,
                int groups)
{
    const int stride = 2 * groups; // in floats
    for (int g = 0; g < groups; ++g)
    {
        const float* x = z + 2 * offsets[g];
        const float s02r = x[0] + x[2 * stride], s02i = x[1] + x[2 * stride + 1];
        const float d02r = x[0] - x[2 * stride], d02i = x[1] - x[2 * stride + 1];
        const float s13r = x[stride] + x[3 * stride], s13i = x[stride + 1] + x[3 * stride + 1];
        const float d13r = x[stride] - x[3 * stride], d13i = x[stride + 1] - x[3 * stride + 1];
        float* r = re + 4 * g;
        float* i = im + 4 * g;
        r[0] = s02r + s13r;
        i[0] = s02i + s13i;
        r[1] = d02r + d13i;
        i[1] = d02i - d13r;
        r[2] = s02r - s13r;
        i[2] = s02i - s13i;
        r[3] = d02r - d13i;
        i[3] = d02i + d13r;
    }
}

void firstPass8(float* __restrict re, float* __restrict im, const float* __restrict z, const int* __restrict offsets,
                int groups)
{
    const int stride = 2 * groups; // in floats
    for (int g = 0; g < groups; ++g)
    {
        const float* x = z + 2 * offsets[g];
        const float xr[8] = {x[0],          x[stride],     x[2 * stride], x[3 * stride],
                             x[4 * stride], x[5 * stride], x[6 * stride], x[7 * stride]};
        const float xi[8] = {x[1],
                             x[stride + 1],
                             x[2 * stride + 1],
                             x[3 * stride + 1],
                             x[4 * stride + 1],
                             x[5 * stride + 1],
                             x[6 * stride + 1],
                             x[7 * stride + 1]};

        // Four-point DFTs of the even points (e) and the odd points (o).
        const float ea_r = xr[0] + xr[4], ea_i = xi[0] + xi[4], eb_r = xr[0] - xr[4], eb_i = xi[0] - xi[4];
        const float ec_r = xr[2] + xr[6], ec_i = xi[2] + xi[6], ed_r = xr[2] - xr[6], ed_i = xi[2] - xi[6];
        const float e0r = ea_r + ec_r, e0i = ea_i + ec_i, e2r = ea_r - ec_r, e2i = ea_i - ec_i;
        const float e1r = eb_r + ed_i, e1i = eb_i - ed_r, e3r = eb_r - ed_i, e3i = eb_i + ed_r;

        const float oa_r = xr[1] + xr[5], oa_i = xi[1] + xi[5], ob_r = xr[1] - xr[5], ob_i = xi[1] - xi[5];
        const float oc_r = xr[3] + xr[7], oc_i = xi[3] + xi[7], od_r = xr[3] - xr[7], od_i = xi[3] - xi[7];
        const float o0r = oa_r + oc_r, o0i = oa_i + oc_i, o2r = oa_r - oc_r, o2i = oa_i - oc_i;
        const float o1r = ob_r + od_i, o1i = ob_i - od_r, o3r = ob_r - od_i, o3i = ob_i + od_r;

        // Odd halves turned by e^(-i pi t / 4), t = 1, 2, 3.
        const float t1r = kSqrtHalf * (o1r + o1i), t1i = kSqrtHalf * (o1i - o1r);
        const float t2r = o2i, t2i = -o2r;
        const float t3r = kSqrtHalf * (o3i - o3r), t3i = -kSqrtHalf * (o3r + o3i);

        float* r = re + 8 * g;
        float* i = im + 8 * g;
        r[0] = e0r + o0r;
        i[0] = e0i + o0i;
        r[4] = e0r - o0r;
        i[4] = e0i - o0i;
        r[1] = e1r + t1r;
        i[1] = e1i + t1i;
        r[5] = e1r - t1r;
        i[5] = e1i - t1i;
        r[2] = e2r + t2r;
        i[2] = e2i + t2i;
        r[6] = e2r - t2r;
        i[6] = e2i - t2i;
        r[3] = e3r + t3r;
        i[3] = e3i + t3i;
        r[7] = e3r - t3r;
        i[7] = e3i - t3i;
    }
}

// Combines four neighbouring DFTs of h points (the quarters 0..3 of a block
// of 4h) into one DFT of 4h points. Because the data started in bit-reversed
// order, quarter 1 holds the sub-sequence that starts two steps in and
// quarter 2 the one that starts one step in, so quarter 1 takes u^2 and
// quarter 2 takes u, with u = e^(-2 pi i j / 4h). h is a multiple of 4; the
// inner loop of exactly four lets the compiler turn each group into vector
// operations, which it does not do for a loop of unknown length at -O2.
void radix4Block(float* __restrict r0, float* __restrict i0, float* __restrict r1, float* __restrict i1,
                 float* __restrict r2, float* __restrict i2, float* __restrict r3, float* __restrict i3,
                 const float* __restrict w, int h)
{
    const float* w1r = w;
    const float* w1i = w + h;
    const float* w2r = w + 2 * h;
    const float* w2i = w + 3 * h;
    const float* w3r = w + 4 * h;
    const float* w3i = w + 5 * h;
    for (int j0 = 0; j0 < h; j0 += 4)
    {
        for (int j = j0; j < j0 + 4; ++j)
        {
            const float ar = r0[j], ai = i0[j];
            const float br = r1[j] * w2r[j] - i1[j] * w2i[j], bi = r1[j] * w2i[j] + i1[j] * w2r[j];
            const float cr = r2[j] * w1r[j] - i2[j] * w1i[j], ci = r2[j] * w1i[j] + i2[j] * w1r[j];
            const float dr = r3[j] * w3r[j] - i3[j] * w3i[j], di = r3[j] * w3i[j] + i3[j] * w3r[j];
            const float s0r = ar + br, s0i = ai + bi, d0r = ar - br, d0i = ai - bi;
            const float s1r = cr + dr, s1i = ci + di, d1r = cr - dr, d1i = ci - di;
            r0[j] = s0r + s1r;
            i0[j] = s0i + s1i;
            r2[j] = s0r - s1r;
            i2[j] = s0i - s1i;
            r1[j] = d0r + d1i;
            i1[j] = d0i - d1r;
            r3[j] = d0r - d1i;
            i3[j] = d0i + d1r;
        }
    }
}

void radix4Pass(float* re, float* im, const float* w, int h, int points)
{
    for (int base = 0; base < points; base += 4 * h)
    {
        float* r = re + base;
        float* i = im + base;
        radix4Block(r, i, r + h, i + h, r + 2 * h, i + 2 * h, r + 3 * h, i + 3 * h, w, h);
    }
}
} // namespace

CGenericRealFft::~CGenericRealFft()
{
    freeAligned(m_firstOffsets);
    freeAligned(m_twiddles);
    freeAligned(m_realTwiddles);
    freeAligned(m_re);
    freeAligned(m_im);
    freeAligned(m_scratch);
}

void CGenericRealFft::init(int fftLength)
{
    const int m = fftLength / 2;
    const int levels = log2Of(m);
    m_half = m;
    // The passes after the first are all radix 4, so the first one takes the
    // odd level when there is one.
    m_firstRadix = m == 2 ? 2 : (levels % 2 == 0 ? 4 : 8);

    const int groups = m / m_firstRadix;
    const int groupBits = levels - log2Of(m_firstRadix);
    m_firstOffsets = static_cast<int*>(allocAligned(groups * static_cast<int>(sizeof(int)), kTableAlignment));
    for (int g = 0; g < groups; ++g)
        m_firstOffsets[g] = reverseBits(g, groupBits);

    int twiddleCount = 0;
    for (int h = m_firstRadix; 4 * h <= m; h *= 4)
        twiddleCount += 6 * h;
    m_twiddles = allocAlignedFloats(twiddleCount, kTableAlignment);
    float* w = m_twiddles;
    for (int h = m_firstRadix; 4 * h <= m; h *= 4)
    {
        for (int j = 0; j < h; ++j)
        {
            for (int power = 1; power <= 3; ++power)
            {
                const double angle = -kTwoPiDouble * power * j / (4.0 * h);
                w[(2 * power - 2) * h + j] = static_cast<float>(std::cos(angle));
                w[(2 * power - 1) * h + j] = static_cast<float>(std::sin(angle));
            }
        }
        w += 6 * h;
    }

    const int quarter = m / 2;
    m_realTwiddles = allocAlignedFloats(2 * quarter, kTableAlignment);
    for (int k = 0; k < quarter; ++k)
    {
        const double angle = -kTwoPiDouble * k / fftLength;
        m_realTwiddles[k] = static_cast<float>(std::cos(angle));
        m_realTwiddles[quarter + k] = static_cast<float>(std::sin(angle));
    }

    m_re = allocAlignedFloats(m, kTableAlignment);
    m_im = allocAlignedFloats(m, kTableAlignment);
    m_scratch = allocAlignedFloats(fftLength, kTableAlignment);
}

// The complex DFT of the M interleaved values z into m_re and m_im.
void CGenericRealFft::complexTransform(const float* z)
{
    const int m = m_half;
    if (m_firstRadix == 2)
        firstPass2(m_re, m_im, z);
    else if (m_firstRadix == 4)
        firstPass4(m_re, m_im, z, m_firstOffsets, m / 4);
    else
        firstPass8(m_re, m_im, z, m_firstOffsets, m / 8);

    const float* w = m_twiddles;
    for (int h = m_firstRadix; 4 * h <= m; h *= 4)
    {
        radix4Pass(m_re, m_im, w, h, m);
        w += 6 * h;
    }
}

// With z[n] = x[2n] + i x[2n+1] and Z its M-point DFT, the spectrum is
// X[k] = E + W^k O with E = (Z[k] + conj Z[M-k]) / 2, O = (Z[k] - conj Z[M-k]) / 2i
// and W = e^(-2 pi i / N); X[M-k] = conj(E - W^k O) comes from the same pair.
void CGenericRealFft::forward(float* out, const float* in)
{
    complexTransform(in);

    const int m = m_half;
    const int quarter = m / 2;
    const float* zr = m_re;
    const float* zi = m_im;
    const float* wr = m_realTwiddles;
    const float* wi = m_realTwiddles + quarter;

    out[0] = zr[0] + zi[0];
    out[1] = zr[0] - zi[0];
    for (int k = 1; k < quarter; ++k)
    {
        const int j = m - k;
        const float er = 0.5f * (zr[k] + zr[j]);
        const float ei = 0.5f * (zi[k] - zi[j]);
        const float orr = 0.5f * (zi[k] + zi[j]);
        const float oi = 0.5f * (zr[j] - zr[k]);
        const float tr = wr[k] * orr - wi[k] * oi;
        const float ti = wr[k] * oi + wi[k] * orr;
        out[2 * k] = er + tr;
        out[2 * k + 1] = ei + ti;
        out[2 * j] = er - tr;
        out[2 * j + 1] = ti - ei;
    }
    out[m] = zr[quarter];
    out[m + 1] = -zi[quarter];
}

// Rebuilds 2 Z[k] from the pairs X[k], X[M-k] (the forward relation solved
// for Z) and runs the forward complex FFT on its conjugate, which gives the
// conjugate of the unnormalised inverse: N x, with the odd samples negated.
void CGenericRealFft::inverse(float* out, int count, const float* spectrum)
{
    const int m = m_half;
    const int quarter = m / 2;
    const float* wr = m_realTwiddles;
    const float* wi = m_realTwiddles + quarter;
    float* v = m_scratch;

    v[0] = spectrum[0] + spectrum[1];
    v[1] = spectrum[1] - spectrum[0];
    for (int k = 1; k < quarter; ++k)
    {
        const int j = m - k;
        const float xr = spectrum[2 * k], xi = spectrum[2 * k + 1];
        const float yr = spectrum[2 * j], yi = spectrum[2 * j + 1];
        const float er = xr + yr, ei = xi - yi;
        const float dr = xr - yr, di = xi + yi;
        const float orr = dr * wr[k] + di * wi[k];
        const float oi = di * wr[k] - dr * wi[k];
        v[2 * k] = er - oi;
        v[2 * k + 1] = -(ei + orr);
        v[2 * j] = er + oi;
        v[2 * j + 1] = ei - orr;
    }
    v[m] = 2.0f * spectrum[m];
    v[m + 1] = 2.0f * spectrum[m + 1];

    complexTransform(v);

    for (int n = 0; n < count / 2; ++n)
    {
        out[2 * n] = m_re[n];
        out[2 * n + 1] = -m_im[n];
    }
}
