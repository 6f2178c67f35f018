#pragma once

#include "kernels/avx/Kernels.h"
#include "kernels/common/FftSharedTables.h"
#include "kernels/common/RealFftTables.h"
#include "tests/support/FftReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <random>
#include <utility>
#include <vector>

// What the real-FFT kernel tests share: a record set up in memory of the
// queried sizes, the radix tables of any complex order built as the set-up
// builds them, 32-byte aligned float storage, double-precision complex
// oracles and the error measure the bounds are stated in.
namespace realFftTest
{
using Complex = std::complex<double>;

// count floats at a 32-byte boundary plus offsetBytes (a multiple of 4).
class AlignedFloats
{
public:
    explicit AlignedFloats(std::size_t count, std::size_t offsetBytes = 0)
        : m_storage(count * sizeof(float) + 64 + offsetBytes)
    {
        const auto address = reinterpret_cast<std::uintptr_t>(m_storage.data());
        m_data = reinterpret_cast<float*>(m_storage.data() + ((32 - (address & 31)) & 31) + offsetBytes);
        m_count = count;
    }

    float* data() const { return m_data; }
    std::size_t size() const { return m_count; }
    float& operator[](std::size_t i) { return m_data[i]; }
    float operator[](std::size_t i) const { return m_data[i]; }

    void assign(const std::vector<float>& values) { std::memcpy(m_data, values.data(), m_count * sizeof(float)); }
    std::vector<float> values() const { return std::vector<float>(m_data, m_data + m_count); }

private:
    std::vector<std::uint8_t> m_storage;
    float* m_data = nullptr;
    std::size_t m_count = 0;
};

// A record of a set's set-up (realFftSetup_avx unless named) in memory of
// exactly the queried sizes.
class Record
{
public:
    using QuerySizes = KernelStatus (*)(int iOrder, int iFlag, int iHint, int* piTablesBytes, int* piInitBytes,
                                        int* piWorkBytes);
    using Setup = KernelStatus (*)(RealFftTables** ppTables, int iOrder, int iFlag, int iHint, std::uint8_t* pTablesMem,
                                   std::uint8_t* pInitMem);

    explicit Record(int order, int flag = fftScaleNone) : Record(realFftQuerySizes_avx, realFftSetup_avx, order, flag)
    {
    }

    Record(QuerySizes querySizes, Setup setup, int order, int flag = fftScaleNone)
    {
        int tables = 0;
        int init = 0;
        int work = 0;
        status = querySizes(order, flag, 1, &tables, &init, &work);
        if (status != kernelOk)
            return;
        m_tables.resize(static_cast<std::size_t>(tables));
        m_init.resize(static_cast<std::size_t>(init));
        workBytes = work;
        status = setup(&m_record, order, flag, 1, m_tables.data(), init > 0 ? m_init.data() : nullptr);
    }

    KernelStatus status = kernelOk;
    int workBytes = 0; // the queried count: iWorkBytes + 32

    const RealFftTables* get() const { return m_record; }

private:
    RealFftTables* m_record = nullptr;
    std::vector<std::uint8_t> m_tables;
    std::vector<std::uint8_t> m_init;
};

// The sine table of the set-up for a real order: quarterSineTable up to
// order 10, else built (the table order comes with it).
struct SineTable
{
    explicit SineTable(int order) : values(order > 10 ? (std::size_t{1} << order) / 4 + 1 + 8 : 0)
    {
        if (order <= 10)
        {
            sine = quarterSineTable;
            sineOrder = 10;
        }
        else
        {
            auto address = reinterpret_cast<std::uintptr_t>(values.data());
            float* p = values.data() + ((32 - (address & 31)) & 31) / 4;
            buildQuarterSineTable_avx(order, p);
            sine = p;
            sineOrder = order;
        }
    }

    std::vector<float> values;
    const float* sine = nullptr;
    int sineOrder = 10;
};

// The bit-reversal index and radix twiddles of the complex FFT of 2^m
// points, built as the set-up of real order m + 1 builds them.
struct RadixTables
{
    explicit RadixTables(int m)
        : sineTable(m + 1), index((std::size_t{1} << (m - 2)) + 1), twiddles(std::size_t{2} << m)
    {
        buildBitReversalIndex(m, index.data());
        buildRadixTwiddles_avx(m, sineTable.sine, sineTable.sineOrder, twiddles.data());
    }

    SineTable sineTable;
    std::vector<std::int32_t> index;
    AlignedFloats twiddles;
};

// The DFT of interleaved complex floats, in double: e^(sign 2 pi i n k / M).
inline std::vector<Complex> complexDft(const std::vector<float>& interleaved, int sign)
{
    std::vector<Complex> a(interleaved.size() / 2);
    for (std::size_t i = 0; i < a.size(); ++i)
        a[i] = {interleaved[2 * i], interleaved[2 * i + 1]};
    return fftReference::fastComplexDft(std::move(a), sign);
}

inline std::vector<double> interleave(const std::vector<Complex>& values)
{
    std::vector<double> out(2 * values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
    {
        out[2 * i] = values[i].real();
        out[2 * i + 1] = values[i].imag();
    }
    return out;
}

// The packed spectrum of x, in double.
inline std::vector<double> referenceSpectrum(const std::vector<float>& x)
{
    return fftReference::pack(fftReference::fastDft(std::vector<double>(x.begin(), x.end())));
}

// x times factor, in double.
inline std::vector<double> scaled(const std::vector<float>& x, double factor)
{
    std::vector<double> out(x.begin(), x.end());
    for (double& v : out)
        v *= factor;
    return out;
}

using fftReference::relativeDistance;

// The bound of every transform test: 5 units of 2^-24 per radix-2 stage.
inline double errorBound(int log2Points)
{
    return 5.0 * std::ldexp(1.0, -24) * log2Points;
}

inline std::vector<float> randomValues(std::size_t count, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<float> values(count);
    for (float& v : values)
        v = dist(rng);
    return values;
}

// The passes of the radix complex FFT of 2^m points after the first, as
// (radix, sub-transform length), read off its table of passes.
inline std::vector<std::pair<int, std::int64_t>> radixPassPlan(int m)
{
    std::vector<std::pair<int, std::int64_t>> plan = {{4, 4}};
    const std::vector<int> radices = [m]() -> std::vector<int> {
        switch (m)
        {
        case 6: return {4};
        case 7: return {8};
        case 8: return {4, 4};
        case 9: return {8, 4};
        case 10: return {8, 8};
        case 11: return {8, 4, 4};
        default: break;
        }
        std::vector<int> r = (m & 1) != 0 ? std::vector<int>{8} : std::vector<int>{};
        for (int bits = (m & 1) != 0 ? 7 : 4; bits < m; bits += 2)
            r.push_back(4);
        return r;
    }();
    std::int64_t length = 16;
    for (int radix : radices)
    {
        plan.push_back({radix, length});
        length *= radix;
    }
    EXPECT_EQ(length, std::int64_t{1} << m);
    return plan;
}

inline bool sameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}
} // namespace realFftTest
