/*
 * Fills the scaling fields and the sine and split-step tables of a real-FFT set-up. The split
 * tables take their angles from a finished sine table through SineReader, so that table must be
 * built first and be at least as fine as the transform. Long transforms store fine and coarse
 * angles whose sums cover the quarter circle.
 */
#include "kernels/common/FftTableBuilders.h"

#include <xmmintrin.h>

#include <cmath>
#include <cstdint>
#include <numbers>

namespace
{
constexpr std::int64_t kFinePairs = 1024;

// The angle k of the split-step tables' entry e: pairs stored high first.
std::int64_t splitTableAngle(std::int64_t e)
{
    // Entries 0, 1, 2, 3 give angles 2, 1, 4, 3; the pair count must be even, or the last entry
    // would pass the final angle.
    return (e & 1) == 0 ? e + 2 : e;
}
} // namespace

bool isScalingFlag(int iFlag)
{
    return iFlag == fftScaleForward || iFlag == fftScaleInverse || iFlag == fftScaleBothSqrt || iFlag == fftScaleNone;
}

KernelStatus writeRecordScaling(RealFftTables* record, int order, int iFlag)
{
    const float n = static_cast<float>(std::int64_t{1} << order);
    switch (iFlag)
    {
    case fftScaleNone: break;
    case fftScaleForward:
        record->iScaleForward = 1;
        record->fScale = 1.0f / n;
        break;
    case fftScaleInverse:
        record->iScaleInverse = 1;
        record->fScale = 1.0f / n;
        break;
    case fftScaleBothSqrt:
    {
        record->iScaleForward = 1;
        record->iScaleInverse = 1;
        const float r = _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(n)));
        // The Newton step r * (3 - n * r * r) / 2 with both signs turned; regrouping the products
        // could change the rounding.
        record->fScale = (r * ((n * r) * r - 3.0f)) * -0.5f;
        break;
    }
    default: return kernelBadFftFlag;
    }
    return kernelOk;
}

void buildQuarterSineTable(int order, float* p)
{
    const std::int64_t n = std::int64_t{1} << order;
    const double twoPi = 2.0 * std::numbers::pi;
    for (std::int64_t k = 0; k <= n / 4; ++k)
    {
        // For n = 16, k = 3 is the cosine of step 1; the last entry is cos(0), exactly 1.
        const double value = k <= n / 8 ? std::sin(twoPi * static_cast<double>(k) / static_cast<double>(n))
                                        : std::cos(twoPi * static_cast<double>(n / 4 - k) / static_cast<double>(n));
        p[k] = static_cast<float>(value);
    }
}

std::int64_t splitTablePairs(int order, int twoLevelOrder)
{
    const std::int64_t n = std::int64_t{1} << order;
    // At order 13 with a two-level order of 13, this gives 1024 + 2 pairs instead of 2048.
    return order < twoLevelOrder ? n / 4 : kFinePairs + n / 4096;
}

float* buildSplitTwiddles(SplitTable table, int order, int twoLevelOrder, const float* sine, int sineOrder, float* p)
{
    const SineReader reader(sine, sineOrder);
    // Needs sineOrder >= order; order 8 on a sine table of order 10 reads every fourth step.
    const int stride = 1 << (sineOrder - order); // table steps per angle step 2 pi / N
    const std::int64_t pairs = splitTablePairs(order, twoLevelOrder);
    float* out = p;
    if (order < twoLevelOrder)
    {
        for (std::int64_t e = 0; e < pairs; ++e)
        {
            float c = 0.0f;
            float s = 0.0f;
            reader.read(splitTableAngle(e) * stride, c, s);
            if (table == SplitTable::forward)
            {
                out[0] = 0.5f * c;
                out[1] = static_cast<float>(0.5 - 0.5 * static_cast<double>(s));
            }
            else
            {
                out[0] = c;
                out[1] = SineReader::negate(s);
            }
            out += 2;
        }
    }
    else
    {
        for (std::int64_t e = 0; e < pairs; ++e)
        {
            // Coarse entries start at angle 0, the pair (1, 0), and advance by 1024.
            const std::int64_t angle = e < kFinePairs ? splitTableAngle(e) : kFinePairs * (e - kFinePairs);
            float c = 0.0f;
            float s = 0.0f;
            reader.read(angle * stride, c, s);
            out[0] = c;
            out[1] = SineReader::negate(s);
            out += 2;
        }
    }
    return alignUp32(out);
}
