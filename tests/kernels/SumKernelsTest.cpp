// Sums, means and standard deviations against models of their summation
// orders, written out element by element: each path's partials and folds
// decide the last bits.

#include "kernels/avx/Kernels.h"

#include "tests/kernels/ReductionTestSupport.h"
#include "tests/kernels/support/FloatBits.h"
#include "tests/kernels/support/KernelSets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace sumKernelsTest
{
namespace
{
using Values = std::vector<float>;

// Elements from a first element `offset` bytes past a 32-byte boundary to
// the next boundary of `grid` bytes.
std::size_t elementsToBoundary(std::size_t offset, std::size_t grid)
{
    // The outer remainder turns a full grid into 0 for an aligned start. Offset 20 lacks 12 bytes
    // to the next multiple of 32, so the result is 3. For offsets that are not multiples of 4 the
    // division truncates, and callers must not use the result there.
    return (grid - offset % grid) % grid / 4;
}

double orderedSum(const std::vector<double>& x)
{
    // Strictly left to right in one double; modelDoubleSum falls back to this order.
    double s = 0.0;
    for (double v : x)
        s += v;
    return s;
}

std::vector<double> widened(const Values& x)
{
    return {x.begin(), x.end()};
}

double modelDoubleSum(const Values& x, std::size_t offset)
{
    const std::size_t n = x.size();
    const std::size_t head = elementsToBoundary(offset, 32);
    // Off the float grid, or without one full group of eight after the head, there are no partials
    // at all, just one running sum.
    if (offset % 4 != 0 || n < head + 8)
        return orderedSum(widened(x));
    double partial[8] = {};
    // The head goes into partial 0 before the groups, so the first group is already rounded
    // against it.
    for (std::size_t i = 0; i < head; ++i)
        partial[0] += x[i];
    // The integer division drops the incomplete group: with n = 30 and a head of 3, end is 3 + 27
    // / 8 * 8 = 27 and three elements are left over.
    const std::size_t end = head + (n - head) / 8 * 8;
    for (std::size_t i = head; i < end; ++i)
        partial[(i - head) % 8] += x[i];
    double q[4];
    for (int j = 0; j < 4; ++j)
        q[j] = partial[j] + partial[j + 4];
    double total = (q[0] + q[2]) + (q[1] + q[3]);
    // The tail is added to the finished total one by one, not to the partials.
    for (std::size_t i = end; i < n; ++i)
        total += x[i];
    return total;
}

// The hint-1 scheme on a 4-byte aligned array, as a four-lane double total
// folded (D0 + D1) + (D2 + D3).
double modelBlockedSum(const Values& x, std::size_t offset)
{
    const std::size_t n = x.size();
    // The head is clamped, since a short array can end before the boundary; n - i would wrap
    // otherwise.
    const std::size_t head = std::min(elementsToBoundary(offset, 32), n);
    // Here the head is summed in float and widened once, unlike in modelDoubleSum.
    float headSum = 0.0f;
    for (std::size_t i = 0; i < head; ++i)
        headSum += x[i];
    double d[4] = {headSum, 0.0, 0.0, 0.0};
    // Eight float lanes go into four double lanes in two additions, the lower half first. Joining
    // the halves before the addition could round differently.
    const auto addVector = [&d](const float(&v)[8]) {
        for (int j = 0; j < 4; ++j)
            d[j] += v[j];
        for (int j = 0; j < 4; ++j)
            d[j] += v[j + 4];
    };
    std::size_t i = head;
    // The lambda advances the shared i, so each caller goes on where the groups stopped.
    const auto groups = [&](float(&a)[4][8], std::size_t end) {
        for (; end - i >= 32; i += 32)
            for (int j = 0; j < 4; ++j)
                for (int l = 0; l < 8; ++l)
                    a[j][l] += x[i + 8 * j + l];
    };
    // 8192 is 256 groups of 32, so i lands exactly on the block's end and no rest is left inside
    // the block. Each block starts from fresh zeros and is widened on its own.
    while (n - i >= 8192)
    {
        float a[4][8] = {};
        groups(a, i + 8192);
        float v[8];
        for (int l = 0; l < 8; ++l)
            v[l] = (a[0][l] + a[2][l]) + (a[1][l] + a[3][l]);
        addVector(v);
    }
    float a[4][8] = {};
    groups(a, n);
    float v1[8];
    float v2[8];
    for (int l = 0; l < 8; ++l)
    {
        // The last partial block stops halfway through the fold, because a group of 16 may still
        // have to go into the two halves before they are joined.
        v1[l] = a[0][l] + a[2][l];
        v2[l] = a[1][l] + a[3][l];
    }
    if (n - i >= 16)
    {
        for (int l = 0; l < 8; ++l)
        {
            v1[l] += x[i + l];
            v2[l] += x[i + 8 + l];
        }
        i += 16;
    }
    float v[8];
    for (int l = 0; l < 8; ++l)
        v[l] = v1[l] + v2[l];
    // Fewer than 16 elements remain, so each width is used at most once, and each starts again at
    // lane 0. A rest of 31 after the groups is thus taken as 16, 8, 4, 2 and 1.
    for (const std::size_t lanes : {8, 4, 2, 1})
    {
        if (n - i >= lanes)
        {
            for (std::size_t l = 0; l < lanes; ++l)
                v[l] += x[i + l];
            i += lanes;
        }
    }
    addVector(v);
    return (d[0] + d[1]) + (d[2] + d[3]);
}

double modelBlockedOrDouble(const Values& x, std::size_t offset)
{
    // Off the float grid the blocked kernel is expected to give the plain double sum, whatever the
    // length.
    return offset % 4 != 0 ? modelDoubleSum(x, offset) : modelBlockedSum(x, offset);
}

Values squaresInFloat(const Values& x)
{
    // The squares are rounded to float before they are summed. The array keeps its length, so the
    // head and blocks fall on the same indices as for the values.
    Values s(x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
        s[i] = x[i] * x[i];
    return s;
}

struct Moments
{
    double sum;
    double squares;
};

// Any hint but 1 on a 4-byte aligned array.
Moments modelDoubleMoments(const Values& x, std::size_t offset)
{
    const std::size_t n = x.size();
    // The head runs to a 16-byte boundary here, not to a 32-byte one as in the sum models.
    const std::size_t head = std::min(elementsToBoundary(offset, 16), n);
    double s[4][4] = {};
    double q[4][4] = {};
    // The value arrives as a double, so the square of a float is exact and only the addition
    // rounds.
    const auto add = [&](int j, int l, double v) {
        s[j][l] += v;
        q[j][l] += v * v;
    };
    for (std::size_t i = 0; i < head; ++i)
        add(0, 0, x[i]);
    std::size_t i = head;
    for (; n - i >= 16; i += 16)
        for (int j = 0; j < 4; ++j)
            for (int l = 0; l < 4; ++l)
                add(j, l, x[i + 4 * j + l]);
    // Eight remaining elements use accumulators 0 and 1; the smaller rests below use accumulator 0
    // alone.
    if (n - i >= 8)
    {
        for (int j = 0; j < 2; ++j)
            for (int l = 0; l < 4; ++l)
                add(j, l, x[i + 4 * j + l]);
        i += 8;
    }
    for (const std::size_t lanes : {4, 2, 1})
    {
        if (n - i >= lanes)
        {
            for (std::size_t l = 0; l < lanes; ++l)
                add(0, static_cast<int>(l), x[i + l]);
            i += lanes;
        }
    }
    const auto fold = [](const double(&v)[4][4]) {
        double lane[4];
        // The accumulators are joined as neighbours, (0 + 1) + (2 + 3), not crosswise as in
        // modelBlockedSum.
        for (int l = 0; l < 4; ++l)
            lane[l] = (v[0][l] + v[1][l]) + (v[2][l] + v[3][l]);
        return (lane[0] + lane[1]) + (lane[2] + lane[3]);
    };
    return {fold(s), fold(q)};
}

Moments modelMoments(const Values& x, std::size_t offset, int hint)
{
    // Off the float grid the hint has no effect: both sums run element by element in double.
    if (offset % 4 != 0)
    {
        Moments m{0.0, 0.0};
        for (float v : x)
        {
            m.sum += v;
            m.squares += static_cast<double>(v) * v;
        }
        return m;
    }
    if (hint == 1)
        return {modelBlockedSum(x, offset), modelBlockedSum(squaresInFloat(x), offset)};
    return modelDoubleMoments(x, offset);
}

float modelStdDev(const Values& x, std::size_t offset, int hint)
{
    const Moments m = modelMoments(x, offset, hint);
    const double n = static_cast<double>(x.size());
    const double numerator = n * m.squares - m.sum * m.sum;
    // NaN fails the comparison and yields 0. An infinite element ends there too, as infinity minus
    // infinity is NaN.
    return numerator > 0.0 ? static_cast<float>(std::sqrt(numerator / ((n - 1.0) * n))) : 0.0f;
}

std::vector<int> sumLengths()
{
    std::vector<int> lengths;
    for (int n = 1; n <= 70; ++n)
        lengths.push_back(n);
    // These lie around one block of 8192. 8197 with the head of 5 from offset 12 leaves exactly
    // one block; 40000 is four blocks and 7232.
    for (int n : {8191, 8192, 8193, 8197, 40000})
        lengths.push_back(n);
    return lengths;
}

// Every set's means and standard deviations: known results, and the
// rounding an unaligned array may change.
class Sum : public KernelSetTest
{
};

// The AVX set's summation orders, which decide the last bits.
class SumAvx : public AvxKernelTest
{
};

TEST_F(SumAvx, BothSumsFollowTheirPartialsAndFoldsAtEveryOffset)
{
    std::mt19937 rng(42);
    for (int n : sumLengths())
    {
        const Values x = uniformFloats(rng, static_cast<std::size_t>(n));
        for (std::size_t offset : allOffsets())
        {
            SCOPED_TRACE(testing::Message() << "length " << n << ", offset " << offset);
            const GuardedBuffer buffer = placedCopy(x, offset);
            const float* p = buffer.as<float>();
            double doubleSum = -1.0;
            double blockedSum = -1.0;
            sumDoubleKernel_avx(p, n, &doubleSum);
            sumBlockedKernel_avx(p, n, &blockedSum);
            ASSERT_EQ(doubleSum, modelDoubleSum(x, offset));
            ASSERT_EQ(blockedSum, modelBlockedOrDouble(x, offset));

            // The dispatcher rounds to float; the mean divides that in double.
            const float blocked = static_cast<float>(modelBlockedOrDouble(x, offset));
            ASSERT_EQ(sumKernel_avx(p, n, 1), static_cast<double>(blocked));
            // doubleSum has just been checked against its model, so it can serve as the expected
            // value.
            ASSERT_EQ(sumKernel_avx(p, n, 0), static_cast<double>(static_cast<float>(doubleSum)));
            float mean = 0.0f;
            ASSERT_EQ(computeMean_avx(p, n, &mean, 1), kernelOk);
            // The division is done in double on the sum already rounded to float, and its result
            // is rounded once more.
            ASSERT_EQ(floatBits(mean), floatBits(static_cast<float>(blocked / static_cast<double>(n))));
            ASSERT_TRUE(buffer.guardsIntact());
        }
    }
}

TEST_P(Sum, MeansOfKnownArrays)
{
    const SumFamily& ops = set().sum;
    for (int hint : {1, 0})
    {
        SCOPED_TRACE(hint);
        for (std::size_t offset : {0u, 4u, 12u, 2u})
        {
            float mean = 0.0f;
            const GuardedBuffer four = placedCopy(Values{1.0f, 2.0f, 3.0f, 4.0f}, offset);
            EXPECT_EQ(ops.computeMean(four.as<float>(), 4, &mean, hint), kernelOk);
            EXPECT_EQ(mean, 2.5f);
            const GuardedBuffer one = placedCopy(Values{-3.75f}, offset);
            EXPECT_EQ(ops.computeMean(one.as<float>(), 1, &mean, hint), kernelOk);
            EXPECT_EQ(mean, -3.75f);
        }
        // The sum is rounded to float before the division: 2^24 / (2^24 + 1).
        const Values ones((1u << 24) + 1, 1.0f);
        float mean = 0.0f;
        EXPECT_EQ(ops.computeMean(ones.data(), static_cast<int>(ones.size()), &mean, hint), kernelOk);
        EXPECT_EQ(floatBits(mean), 0x3F7FFFFFu); // 0.99999994
    }
}

TEST_P(Sum, StandardDeviationsOfKnownArrays)
{
    const SumFamily& ops = set().sum;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        Values x;
        float expected;
    };
    // The first row has sums 40 and 232, so 256 / 56 = 32 / 7. For 1 and 2 the numerator is 2 * 5
    // - 9 = 1 and the divisor 2. The NaN and infinity rows must all end as 0.
    const Case cases[] = {
        {{2, 4, 4, 4, 5, 5, 7, 9}, static_cast<float>(std::sqrt(32.0 / 7.0))}, // 2.13809
        {{1, 2}, 0.70710677f},
        {{3.3f, 3.3f}, 0.0f},
        {{1, nan, 3, 4}, 0.0f},
        {{1, 2, inf, 4, 5}, 0.0f},
        {{1, 2, -inf}, 0.0f},
    };
    for (const Case& c : cases)
    {
        for (int hint : {1, 0})
        {
            for (std::size_t offset : {0u, 4u, 28u, 1u})
            {
                SCOPED_TRACE(testing::Message() << "first " << c.x[0] << ", hint " << hint << ", offset " << offset);
                const GuardedBuffer buffer = placedCopy(c.x, offset);
                float result = -1.0f;
                EXPECT_EQ(ops.computeStdDev(buffer.as<float>(), static_cast<int>(c.x.size()), &result, hint), kernelOk);
                EXPECT_EQ(floatBits(result), floatBits(c.expected));
            }
        }
    }
}

TEST_F(SumAvx, StandardDeviationFollowsItsSchemeForEachHint)
{
    std::mt19937 rng(7);
    std::vector<int> lengths;
    // The lengths start at 2 because the divisor is zero for one element, so sumLengths cannot be
    // used here.
    for (int n = 2; n <= 70; ++n)
        lengths.push_back(n);
    for (int n : {8191, 8192, 8193, 8197, 20000})
        lengths.push_back(n);
    for (int n : lengths)
    {
        // A mean away from zero, so that the sums' rounding shows.
        const Values x = uniformFloats(rng, static_cast<std::size_t>(n), 1.0f, 9.0f);
        for (std::size_t offset : allOffsets())
        {
            const GuardedBuffer buffer = placedCopy(x, offset);
            // Hint 2 must give the same bits as 0: the model treats anything but 1 alike.
            for (int hint : {1, 0, 2})
            {
                SCOPED_TRACE(testing::Message() << "length " << n << ", offset " << offset << ", hint " << hint);
                float written = -1.0f;
                const float returned = stdDevFloat_avx(buffer.as<float>(), n, &written, hint);
                ASSERT_EQ(floatBits(written), floatBits(modelStdDev(x, offset, hint)));
                // The kernel both writes and returns the result, and the two must agree bit for
                // bit.
                ASSERT_EQ(floatBits(returned), floatBits(written));
            }
        }
    }
}

TEST_P(Sum, StandardDeviationOffTheGridIsWithinRoundingOfAnAlignedCopy)
{
    const SumFamily& ops = set().sum;
    std::mt19937 rng(11);
    for (int n : {2, 9, 33, 1000, 8197})
    {
        const Values x = uniformFloats(rng, static_cast<std::size_t>(n), -2.0f, 6.0f);
        const GuardedBuffer aligned = placedCopy(x, 0);
        float expected = 0.0f;
        ASSERT_EQ(ops.computeStdDev(aligned.as<float>(), n, &expected, 1), kernelOk);
        for (std::size_t offset : {1u, 2u, 3u, 17u})
        {
            const GuardedBuffer off = placedCopy(x, offset);
            float result = 0.0f;
            ASSERT_EQ(ops.computeStdDev(off.as<float>(), n, &result, 1), kernelOk);
            // The two arrays may be summed in different orders, so the bits can differ and a
            // distance of up to 16 is allowed.
            EXPECT_LE(ulpDistance(result, expected), 16) << "length " << n << ", offset " << offset;
        }
    }
}

// SumAvx is not instantiated here, since its tests are plain TEST_F and take no parameter.
INSTANTIATE_FOR_EVERY_KERNEL_SET_WITH(Sum, sum.computeMean);
} // namespace
} // namespace sumKernelsTest
