#pragma once

#include "kernels/common/KernelStatus.h"
#include "kernels/common/RealFftTables.h"

#include <cstdint>

// What the real-FFT set-ups of the sets build alike: the scaling fields of
// the record, the quarter-wave sine table of an order, the split steps' tables (one-level below the set's
// two-level order, two-level from it) and the reading of any angle from a
// sine table. Built for baseline x86-64; the helpers below have internal
// linkage so that an ISA object may include this header too.

namespace
{
inline std::int64_t roundUp32(std::int64_t bytes)
{
    return (bytes + 31) & ~std::int64_t{31};
}

template <typename T>
T* alignUp32(T* p)
{
    const auto address = reinterpret_cast<std::uintptr_t>(p);
    return reinterpret_cast<T*>(reinterpret_cast<std::uint8_t*>(p) + ((32 - (address & 31)) & 31));
}

// The quarter-wave sine table s of resolution 2^order, read at any angle.
// Negative values are formed as 0 - x, so that no table holds a -0.
class SineReader
{
public:
    SineReader(const float* sine, int order) : m_sine(sine), m_quarter(std::int64_t{1} << (order - 2)) {}

    // cos and sin of 2 pi t / 2^order for 0 <= t < 2^order, folded into the
    // first quadrant; each quadrant includes its upper end.
    void read(std::int64_t t, float& c, float& s) const
    {
        if (t <= m_quarter)
        {
            c = m_sine[m_quarter - t];
            s = m_sine[t];
        }
        else if (t <= 2 * m_quarter)
        {
            const std::int64_t u = t - m_quarter;
            c = negate(m_sine[u]);
            s = m_sine[m_quarter - u];
        }
        else if (t <= 3 * m_quarter)
        {
            const std::int64_t u = t - 2 * m_quarter;
            c = negate(m_sine[m_quarter - u]);
            s = negate(m_sine[u]);
        }
        else
        {
            const std::int64_t u = t - 3 * m_quarter;
            c = m_sine[u];
            s = negate(m_sine[m_quarter - u]);
        }
    }

    static float negate(float x) { return 0.0f - x; }

private:
    const float* m_sine;
    std::int64_t m_quarter;
};
} // namespace

// Whether iFlag is one of the FftScaling values.
bool isScalingFlag(int iFlag);

// The scaling fields of a record of order (its header cleared before) for
// iFlag: fScale 1/N for fftScaleForward and fftScaleInverse, the processor's
// reciprocal-square-root estimate of N refined by one Newton step in single
// precision for fftScaleBothSqrt, 0 for fftScaleNone. kernelBadFftFlag,
// nothing written, for any other flag.
KernelStatus writeRecordScaling(RealFftTables* record, int order, int iFlag);

// sin(2 pi k / N) for k = 0..N/4 (N = 2^order) into p, from the C runtime's
// double sin up to N/8 and its cos of the complementary angle above, each
// rounded to float once.
void buildQuarterSineTable(int order, float* p);

// Pairs in a split-step table below twoLevelOrder (N/4) and from it (1024
// fine and N/4096 coarse pairs).
std::int64_t splitTablePairs(int order, int twoLevelOrder);

enum class SplitTable
{
    forward,
    inverse,
};

// A split step's table for N = 2^order from the sine table of resolution
// 2^sineOrder. Below twoLevelOrder the N/4 pairs of 2 pi k / N, k = 1..N/4,
// stored two by two high first (k = 2, 1, 4, 3, ...): forward (0.5 cos,
// 0.5 - 0.5 sin), the second formed in double from the float sine and
// rounded once; inverse (cos, -sin). From twoLevelOrder, both directions: 1024
// fine pairs (cos, -sin) for k = 1..1024 in the same order, then N/4096
// coarse pairs (cos, -sin)(2 pi 1024 j / N). Returns the next 32-byte
// boundary.
float* buildSplitTwiddles(SplitTable table, int order, int twoLevelOrder, const float* sine, int sineOrder, float* p);
