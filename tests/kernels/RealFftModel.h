#pragma once

#include "tests/kernels/RealFftTestSupport.h"

#include <cstdint>
#include <vector>

// The arithmetic of the radix complex FFT and of the split steps, one value
// at a time in natural positions, with the operations in the order the
// kernels are defined with (every product rounded before it is added): the
// AVX kernels must give these bits whatever their blocks, chunks and lanes.
namespace realFftModel
{
struct Value
{
    float re;
    float im;
};

inline Value operator+(Value a, Value b)
{
    return {a.re + b.re, a.im + b.im};
}

inline Value operator-(Value a, Value b)
{
    return {a.re - b.re, a.im - b.im};
}

// x times the stored (c, d) = (cos, -sin), or its conjugate for the inverse.
inline Value turn(Value x, float c, float d, bool inverse)
{
    return inverse ? Value{x.re * c + x.im * d, x.im * c - x.re * d} : Value{x.re * c - x.im * d, x.re * d + x.im * c};
}

// p - i q forward, p + i q inverse.
inline Value minusI(Value p, Value q, bool inverse)
{
    return inverse ? Value{p.re - q.im, p.im + q.re} : Value{p.re + q.im, p.im - q.re};
}

inline void radix4(Value& x0, Value& x1, Value& x2, Value& x3, bool inverse)
{
    const Value sum02 = x0 + x2;
    const Value diff02 = x0 - x2;
    const Value sum13 = x1 + x3;
    const Value diff13 = x1 - x3;
    x0 = sum02 + sum13;
    x2 = sum02 - sum13;
    x1 = minusI(diff02, diff13, inverse);
    x3 = minusI(diff02, diff13, !inverse);
}

// Even and odd halves, the odd ones turned by the eighth roots with the
// factor 0x3F3504F4.
inline void radix8(Value (&x)[8], bool inverse)
{
    constexpr float r = 0x1.6a09e8p-1f;
    radix4(x[0], x[2], x[4], x[6], inverse);
    radix4(x[1], x[3], x[5], x[7], inverse);
    const Value o1 = x[3];
    const Value o3 = x[7];
    const Value turned1 =
        inverse ? Value{(o1.re - o1.im) * r, (o1.re + o1.im) * r} : Value{(o1.re + o1.im) * r, (o1.im - o1.re) * r};
    const Value turned3 =
        inverse ? Value{(o3.re + o3.im) * -r, (o3.re - o3.im) * r} : Value{(o3.im - o3.re) * r, (o3.re + o3.im) * -r};
    const Value e[4] = {x[0], x[2], x[4], x[6]};
    const Value o0 = x[1];
    const Value o2 = x[5];
    x[0] = e[0] + o0;
    x[4] = e[0] - o0;
    x[1] = e[1] + turned1;
    x[5] = e[1] - turned1;
    x[2] = minusI(e[2], o2, inverse);
    x[6] = minusI(e[2], o2, !inverse);
    x[3] = e[3] + turned3;
    x[7] = e[3] - turned3;
}

inline std::int64_t reverseBits(std::int64_t value, int bits)
{
    std::int64_t r = 0;
    for (int b = 0; b < bits; ++b)
        r |= ((value >> b) & 1) << (bits - 1 - b);
    return r;
}

// The DFT of 2^m interleaved values through the passes of the radix FFT,
// reading the twiddle table as it is laid out.
inline std::vector<float> radixFft(const std::vector<float>& in, int m, const float* twiddles, bool inverse)
{
    const std::int64_t points = std::int64_t{1} << m;
    std::vector<Value> a(static_cast<std::size_t>(points));
    const auto input = [&](std::int64_t i) { return Value{in[2 * i], in[2 * i + 1]}; };
    for (std::int64_t g = 0; g < points / 4; ++g)
    {
        const std::int64_t h = reverseBits(g, m - 2);
        Value x[4] = {input(h), input(h + points / 4), input(h + points / 2), input(h + 3 * points / 4)};
        radix4(x[0], x[1], x[2], x[3], inverse);
        for (int q = 0; q < 4; ++q)
            a[4 * g + q] = x[q];
    }
    std::int64_t section = 0;
    for (const auto& [radix, s] : realFftTest::radixPassPlan(m))
    {
        const int legBits = radix == 8 ? 3 : 2;
        const std::int64_t block = s == 4 ? 4 : 8;
        for (std::int64_t group = 0; group < points; group += radix * s)
            for (std::int64_t k = 0; k < s; ++k)
            {
                Value x[8];
                for (int leg = 0; leg < radix; ++leg)
                    x[reverseBits(leg, legBits)] = a[group + leg * s + k];
                for (int j = 1; j < radix; ++j)
                {
                    const std::int64_t at = section + ((k / block) * (radix - 1) + (j - 1)) * 2 * block + k % block;
                    x[j] = turn(x[j], twiddles[at], twiddles[at + block], inverse);
                }
                if (radix == 8)
                    radix8(x, inverse);
                else
                    radix4(x[0], x[1], x[2], x[3], inverse);
                for (int q = 0; q < radix; ++q)
                    a[group + q * s + k] = x[q];
            }
        section += 2 * (radix - 1) * s;
    }
    std::vector<float> out(2 * a.size());
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        out[2 * i] = a[i].re;
        out[2 * i + 1] = a[i].im;
    }
    return out;
}

// The table pair of angle k (1..N/4) of a one-level split table, or of fine
// angle k (1..1024) of a two-level one: stored two by two high first (k = 2,
// 1, 4, 3, ...), as pairs, or in groups of four angles whose four first
// values precede their four second values (grouped).
inline Value tablePair(const float* table, std::int64_t k, bool grouped = false)
{
    if (grouped)
    {
        const std::int64_t group = (k - 1) / 4;
        const std::int64_t lane = ((k - 1) % 4) ^ 1;
        return {table[8 * group + lane], table[8 * group + 4 + lane]};
    }
    const std::int64_t entry = (k & 1) == 0 ? k - 2 : k;
    return {table[2 * entry], table[2 * entry + 1]};
}

// W^k of a two-level table: coarse pair (k - 1) / 1024 times the fine pair.
inline Value twoLevelPair(const float* table, std::int64_t k, bool grouped = false)
{
    const std::int64_t j = (k - 1) / 1024;
    const Value fine = tablePair(table, k - 1024 * j, grouped);
    const Value coarse = {table[2 * (1024 + j)], table[2 * (1024 + j) + 1]};
    return {coarse.re * fine.re - coarse.im * fine.im, coarse.re * fine.im + coarse.im * fine.re};
}

// The AVX set's first two-level size; the SSE4 set's is 2^20.
constexpr std::int64_t kTwoLevelPoints = std::int64_t{1} << 18;

// The forward split step on slots 1..M-1 of data (M complex values), with
// the two-level table from twoLevelPoints.
inline std::vector<float> postProcess(const std::vector<float>& data, const float* table,
                                      std::int64_t twoLevelPoints = kTwoLevelPoints, bool grouped = false)
{
    const std::int64_t points = static_cast<std::int64_t>(data.size() / 2);
    std::vector<float> out = data;
    const auto at = [&](std::int64_t i) { return Value{data[2 * i], data[2 * i + 1]}; };
    for (std::int64_t k = 1; k <= points / 2; ++k)
    {
        const Value f = at(k);
        const Value g = at(points - k);
        Value front;
        Value back;
        if (points < twoLevelPoints)
        {
            const Value pair = tablePair(table, k, grouped);
            const float a = pair.re;
            const float b = pair.im;
            const Value d = {f.re - g.re, f.im + g.im};
            const Value c = {b * d.re + a * d.im, b * d.im - a * d.re};
            front = {g.re + c.re, -g.im + c.im};
            back = {f.re - c.re, -f.im + c.im};
        }
        else
        {
            const Value t = twoLevelPair(table, k, grouped);
            const Value fh = {f.re * 0.5f, f.im * 0.5f};
            const Value gh = {g.re * 0.5f, g.im * 0.5f};
            const Value s = {fh.re + gh.re, fh.im - gh.im};
            const Value d = {fh.re - gh.re, fh.im + gh.im};
            const Value u = {t.re * d.im + t.im * d.re, t.im * d.im - t.re * d.re};
            front = s + u;
            const Value diff = s - u;
            back = {diff.re, -diff.im};
        }
        out[2 * k] = front.re;
        out[2 * k + 1] = front.im;
        out[2 * (points - k)] = back.re;
        out[2 * (points - k) + 1] = back.im;
    }
    return out;
}

// The inverse split step: slots 1..M-1 from the packed spectrum, slot 0 of
// dst kept.
inline std::vector<float> preProcess(const std::vector<float>& spectrum, std::vector<float> dst, const float* table,
                                     std::int64_t twoLevelPoints = kTwoLevelPoints, bool grouped = false)
{
    const std::int64_t points = static_cast<std::int64_t>(spectrum.size() / 2);
    const auto at = [&](std::int64_t i) { return Value{spectrum[2 * i], spectrum[2 * i + 1]}; };
    for (std::int64_t k = 1; k <= points / 2; ++k)
    {
        const Value f = at(k);
        const Value g = at(points - k);
        const Value w = points < twoLevelPoints ? tablePair(table, k, grouped) : twoLevelPair(table, k, grouped);
        const float c = w.re;
        const float s = w.im;
        const Value sum = {f.re + g.re, f.im - g.im};
        const Value d = {f.re - g.re, f.im + g.im};
        const Value v = {s * d.re - c * d.im, s * d.im + c * d.re};
        const Value front = sum + v;
        const Value diff = sum - v;
        dst[2 * k] = front.re;
        dst[2 * k + 1] = front.im;
        dst[2 * (points - k)] = diff.re;
        dst[2 * (points - k) + 1] = -diff.im;
    }
    return dst;
}
} // namespace realFftModel
