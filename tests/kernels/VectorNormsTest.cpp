// The norms of int16, float and double arrays and of their differences: the
// int16 ones against exact sums, the float and double ones bit for bit
// against a scalar model of their lanes (the start of the first array moves
// elements between lanes), and the complex product written over either of
// its sources.

#include "tests/kernels/ReductionTestSupport.h"
#include "tests/kernels/support/FloatBits.h"
#include "tests/kernels/support/KernelSets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <type_traits>
#include <vector>

namespace vector_norms_test
{
using Int16s = std::vector<std::int16_t>;

constexpr float kNanF = std::numeric_limits<float>::quiet_NaN();

std::vector<int> normLengths()
{
    std::vector<int> lengths;
    for (int n = 1; n <= 70; ++n)
        lengths.push_back(n);
    lengths.push_back(1021);
    return lengths;
}

Int16s randomInt16s(std::mt19937& rng, std::size_t count)
{
    // Half of them at the ends of the range, where the exact forms matter.
    std::uniform_int_distribution<int> any(-32768, 32767);
    std::uniform_int_distribution<int> pick(0, 3);
    Int16s values(count);
    for (std::int16_t& x : values)
    {
        const int kind = pick(rng);
        x = static_cast<std::int16_t>(kind == 0 ? -32768 : kind == 1 ? 32767 : any(rng));
    }
    return values;
}

// Values with NaNs, zeros of both signs and ties among them.
template <typename T>
std::vector<T> awkwardValues(std::mt19937& rng, std::size_t count)
{
    std::uniform_real_distribution<T> any(-4, 4);
    std::uniform_int_distribution<int> pick(0, 9);
    std::vector<T> values(count);
    for (T& x : values)
    {
        const int kind = pick(rng);
        x = kind == 0   ? std::numeric_limits<T>::quiet_NaN()
            : kind == 1 ? T(-0.0)
            : kind == 2 ? T(3)
            : kind == 3 ? T(-3)
                        : any(rng);
    }
    return values;
}

template <typename T>
std::vector<T> plainValues(std::mt19937& rng, std::size_t count)
{
    std::uniform_real_distribution<T> any(-4, 4);
    std::vector<T> values(count);
    for (T& x : values)
        x = any(rng);
    return values;
}

std::uint64_t bitsOf(float x)
{
    return floatBits(x);
}

std::uint64_t bitsOf(double x)
{
    return doubleBits(x);
}

enum class Value
{
    magnitude,
    square,
};

// The lanes of the float and double norms as their contract states them:
// two accumulators of 16 bytes from +0; a head up to the first array's
// 16-byte boundary (when it is on the element grid, off the boundary and
// shorter than the count) as a pair into lanes 0-1 and one into lane 0; 2
// vectors a step into A and B; a vector, a pair and one into A; a partial
// step joins +0 into the lanes it does not fill. Then A with B, and the
// lanes folded: (C1 with C3) with (C0 with C2) for four lanes, C0 with C1
// for two. A maximum joins a value v into its lane l as l > v ? l : v, or
// as v > l ? v : l where the set's maxima skip NaNs.
template <typename T>
T modelNorm(const std::vector<T>& a, const std::type_identity_t<std::vector<T>>* b, std::size_t offset, Value value,
            bool largest, bool skipsNan = false)
{
    constexpr std::size_t width = 16 / sizeof(T);
    const std::size_t n = a.size();
    const auto valueAt = [&](std::size_t i) {
        const T x = b != nullptr ? T(a[i] - (*b)[i]) : a[i];
        return value == Value::magnitude ? T(std::fabs(x)) : T(x * x);
    };
    const auto join = [largest, skipsNan](T lane, T x) {
        if (!largest)
            return T(lane + x);
        if (skipsNan)
            return x > lane ? x : lane;
        return lane > x ? lane : x;
    };
    T acc[2][width] = {};
    // count elements from i into A, +0 into the other lanes.
    const auto partial = [&](std::size_t i, std::size_t count) {
        for (std::size_t l = 0; l < width; ++l)
            acc[0][l] = join(acc[0][l], l < count ? valueAt(i + l) : T(0));
    };
    std::size_t i = 0;
    offset %= 16;
    if (offset % sizeof(T) == 0 && offset != 0)
    {
        const std::size_t head = (16 - offset) / sizeof(T);
        if (n > head)
        {
            if (head >= 2)
            {
                partial(0, 2);
                i = 2;
            }
            if (head > i)
            {
                partial(i, 1);
                ++i;
            }
        }
    }
    for (; n - i >= 2 * width; i += 2 * width)
        for (std::size_t l = 0; l < width; ++l)
        {
            acc[0][l] = join(acc[0][l], valueAt(i + l));
            acc[1][l] = join(acc[1][l], valueAt(i + width + l));
        }
    for (std::size_t lanes = width; lanes >= 1; lanes /= 2)
    {
        if (n - i >= lanes)
        {
            partial(i, lanes);
            i += lanes;
        }
    }
    T c[width];
    for (std::size_t l = 0; l < width; ++l)
        c[l] = join(acc[0][l], acc[1][l]);
    if (width == 2)
        return join(c[0], c[1]);
    return join(join(c[1], c[3]), join(c[0], c[2]));
}

// The float or double norms of one array and of two, by name.
template <typename T>
struct NormCases
{
    struct OneArray
    {
        const char* name;
        void (*kernel)(const T*, int, T*);
        Value value;
        bool largest;
    };
    struct TwoArrays
    {
        const char* name;
        void (*kernel)(const T*, const T*, int, T*);
        Value value;
        bool largest;
    };
    std::vector<OneArray> oneArray;
    std::vector<TwoArrays> twoArrays;
};

// Each norm bit for bit as its lanes give it, at every start of the first
// array (off the element grid too) and another of the second, on plain data
// and on data with NaNs and signed zeros.
template <typename T>
void checkNormsFollowTheirLanes(const NormCases<T>& cases, bool skipsNan, unsigned seed)
{
    std::mt19937 rng(seed);
    for (int n : normLengths())
    {
        const std::vector<T> a = plainValues<T>(rng, static_cast<std::size_t>(n));
        const std::vector<T> b = plainValues<T>(rng, static_cast<std::size_t>(n));
        const std::vector<T> awkward = awkwardValues<T>(rng, static_cast<std::size_t>(n));
        for (std::size_t offset : allOffsets())
        {
            SCOPED_TRACE(testing::Message() << "length " << n << ", offset " << offset);
            for (const auto& c : cases.oneArray)
            {
                for (const std::vector<T>* data : {&a, &awkward})
                {
                    const GuardedBuffer x = placedCopy(*data, offset);
                    T result = -1;
                    c.kernel(x.as<T>(), n, &result);
                    ASSERT_EQ(bitsOf(result), bitsOf(modelNorm(*data, nullptr, offset, c.value, c.largest, skipsNan)))
                        << c.name;
                }
            }
            const GuardedBuffer x = placedCopy(awkward, offset);
            const GuardedBuffer y = placedCopy(b, (offset * 3 + 4) % 32, GuardSide::before);
            for (const auto& c : cases.twoArrays)
            {
                T result = -1;
                c.kernel(x.as<T>(), y.as<T>(), n, &result);
                ASSERT_EQ(bitsOf(result), bitsOf(modelNorm(awkward, &b, offset, c.value, c.largest, skipsNan)))
                    << c.name;
            }
        }
    }
}

class VectorNorms : public KernelSetTest
{
};

TEST_P(VectorNorms, FloatNormsFollowTheirLanesAtEveryOffset)
{
    const VectorNormFamily& ops = set().vectorNorm;
    checkNormsFollowTheirLanes<float>(
        {{{"maxAbs", ops.maxAbsFloat, Value::magnitude, true}, {"sumAbs", ops.sumAbsFloat, Value::magnitude, false}},
         {{"maxAbsDiff", ops.maxAbsDiffFloat, Value::magnitude, true},
          {"sumAbsDiff", ops.sumAbsDiffFloat, Value::magnitude, false},
          {"sumSquaredDiff", ops.sumSquaredDiffFloat, Value::square, false}}},
        ops.maximumSkipsNan, 71);
}

TEST_P(VectorNorms, DoubleNormsFollowTheirLanesAtEveryOffset)
{
    const VectorNormFamily& ops = set().vectorNorm;
    checkNormsFollowTheirLanes<double>({{{"maxAbsDouble", ops.maxAbsDouble, Value::magnitude, true},
                                         {"sumAbsDouble", ops.sumAbsDouble, Value::magnitude, false},
                                         {"sumSquaresDouble", ops.sumSquaresDouble, Value::square, false}},
                                        {{"maxAbsDiffDouble", ops.maxAbsDiffDouble, Value::magnitude, true},
                                         {"sumAbsDiffDouble", ops.sumAbsDiffDouble, Value::magnitude, false},
                                         {"sumSquaredDiffDouble", ops.sumSquaredDiffDouble, Value::square, false}}},
                                       ops.maximumSkipsNan, 73);
}

// The model's own check: sums of small integers are exact in every order,
// so the model and a plain sum agree on them.
TEST_P(VectorNorms, LaneModelAgreesWithPlainSumsOnExactData)
{
    std::mt19937 rng(79);
    std::uniform_int_distribution<int> small(-20, 20);
    for (int n : normLengths())
    {
        std::vector<float> x(static_cast<std::size_t>(n));
        for (float& v : x)
            v = static_cast<float>(small(rng));
        double sumAbs = 0.0;
        double maxAbs = 0.0;
        for (float v : x)
        {
            sumAbs += std::fabs(v);
            maxAbs = std::max(maxAbs, static_cast<double>(std::fabs(v)));
        }
        for (std::size_t offset : {0, 4, 8, 12, 1})
        {
            EXPECT_EQ(modelNorm(x, nullptr, offset, Value::magnitude, false), static_cast<float>(sumAbs));
            EXPECT_EQ(modelNorm(x, nullptr, offset, Value::magnitude, true), static_cast<float>(maxAbs));
        }
    }
}

// The start moves elements between lanes: the same data at a boundary and 4
// bytes past it need not give the same float sum, and each is its model's.
TEST_P(VectorNorms, FloatSumDependsOnTheStart)
{
    const VectorNormFamily& ops = set().vectorNorm;
    std::mt19937 rng(83);
    bool differed = false;
    for (int attempt = 0; attempt < 200 && !differed; ++attempt)
    {
        const std::vector<float> x = plainValues<float>(rng, 37);
        const GuardedBuffer atBoundary = placedCopy(x, 0);
        const GuardedBuffer past = placedCopy(x, 4);
        float first = 0.0f;
        float second = 0.0f;
        ops.sumAbsFloat(atBoundary.as<float>(), 37, &first);
        ops.sumAbsFloat(past.as<float>(), 37, &second);
        ASSERT_EQ(bitsOf(first), bitsOf(modelNorm(x, nullptr, 0, Value::magnitude, false)));
        ASSERT_EQ(bitsOf(second), bitsOf(modelNorm(x, nullptr, 4, Value::magnitude, false)));
        differed = first != second;
    }
    EXPECT_TRUE(differed);
}

TEST_P(VectorNorms, LargestMagnitudeWithNans)
{
    const VectorNormFamily& ops = set().vectorNorm;
    float result = -1.0f;
    // The lane's NaN loses against B's +0.0 in the fold; a set that skips
    // NaNs never takes it.
    ops.maxAbsFloat(std::vector<float>{kNanF}.data(), 1, &result);
    EXPECT_EQ(bitsOf(result), bitsOf(0.0f));
    ops.maxAbsFloat(std::vector<float>{kNanF, 1.0f}.data(), 2, &result);
    EXPECT_EQ(result, 1.0f);
    // In B, on a boundary: the fold keeps it, unless the set skips it.
    const GuardedBuffer x = placedCopy(std::vector<float>{0.5f, 0.5f, 0.5f, 0.5f, kNanF, kNanF, kNanF, kNanF}, 0);
    ops.maxAbsFloat(x.as<float>(), 8, &result);
    if (ops.maximumSkipsNan)
        EXPECT_EQ(result, 0.5f);
    else
        EXPECT_TRUE(std::isnan(result));
    // A NaN joining the lane that holds the largest value: that lane's
    // +0.0 from B then replaces it, and the next largest wins, unless the
    // set skips the NaN.
    const GuardedBuffer y = placedCopy(std::vector<float>{-7.0f, 2.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, kNanF}, 0);
    ops.maxAbsFloat(y.as<float>(), 9, &result);
    EXPECT_EQ(result, ops.maximumSkipsNan ? 7.0f : 2.0f);
    // In the lane of a pair's second element, within a difference and among
    // doubles: the fold replaces it either way.
    const GuardedBuffer a = placedCopy(std::vector<float>{3.0f, kNanF}, 0);
    const GuardedBuffer b = placedCopy(std::vector<float>{-1.0f, 0.0f}, 0);
    ops.maxAbsDiffFloat(a.as<float>(), b.as<float>(), 2, &result);
    EXPECT_EQ(result, 4.0f);
    const GuardedBuffer d = placedCopy(std::vector<double>{-2.5, std::numeric_limits<double>::quiet_NaN()}, 0);
    double resultDouble = -1.0;
    ops.maxAbsDouble(d.as<double>(), 2, &resultDouble);
    EXPECT_EQ(resultDouble, 2.5);
}

TEST_P(VectorNorms, FloatAndDoubleNormsOfKnownArrays)
{
    const VectorNormFamily& ops = set().vectorNorm;
    float result = -1.0f;
    ops.maxAbsFloat(std::vector<float>{-7.0f, 2.0f}.data(), 2, &result);
    EXPECT_EQ(result, 7.0f);
    ops.sumAbsDiffFloat(std::vector<float>{1.0f, -2.0f, 3.0f}.data(), std::vector<float>{2.0f, 2.0f, -3.0f}.data(), 3,
                        &result);
    EXPECT_EQ(result, 11.0f);
    double resultDouble = -1.0;
    ops.sumAbsDouble(std::vector<double>{-1.5, 2.5}.data(), 2, &resultDouble);
    EXPECT_EQ(resultDouble, 4.0);
    ops.sumSquaresDouble(std::vector<double>{3.0, -4.0}.data(), 2, &resultDouble);
    EXPECT_EQ(resultDouble, 25.0);
    ops.sumSquaredDiffDouble(std::vector<double>{1.0, 5.0}.data(), std::vector<double>{4.0, 1.0}.data(), 2,
                             &resultDouble);
    EXPECT_EQ(resultDouble, 25.0);
}

std::int64_t magnitude(std::int64_t x)
{
    return x < 0 ? -x : x;
}

// The int16 norms exact (the sum of magnitudes modulo 2^32) at every start,
// odd addresses included, with the range's ends frequent.
TEST_P(VectorNorms, Int16NormsAreExactAtEveryOffset)
{
    const VectorNormFamily& ops = set().vectorNorm;
    std::mt19937 rng(89);
    for (int n : normLengths())
    {
        const Int16s a = randomInt16s(rng, static_cast<std::size_t>(n));
        const Int16s b = randomInt16s(rng, static_cast<std::size_t>(n));
        std::int64_t maxAbs = 0;
        std::int64_t sumAbs = 0;
        std::int64_t sumSquares = 0;
        std::int64_t maxAbsDiff = 0;
        std::int64_t sumAbsDiff = 0;
        std::int64_t sumSquaredDiff = 0;
        for (std::size_t i = 0; i < a.size(); ++i)
        {
            const std::int64_t d = std::int64_t{a[i]} - b[i];
            maxAbs = std::max(maxAbs, magnitude(a[i]));
            sumAbs += magnitude(a[i]);
            sumSquares += std::int64_t{a[i]} * a[i];
            maxAbsDiff = std::max(maxAbsDiff, magnitude(d));
            sumAbsDiff += magnitude(d);
            sumSquaredDiff += d * d;
        }
        for (std::size_t offset : allOffsets())
        {
            SCOPED_TRACE(testing::Message() << "length " << n << ", offset " << offset);
            const GuardedBuffer x = placedCopy(a, offset);
            const GuardedBuffer y = placedCopy(b, (offset * 5 + 2) % 32, GuardSide::before);
            std::int32_t result32 = -1;
            ops.maxAbsInt16(x.as<std::int16_t>(), n, &result32);
            ASSERT_EQ(result32, maxAbs);
            ops.sumAbsInt16(x.as<std::int16_t>(), n, &result32);
            ASSERT_EQ(static_cast<std::uint32_t>(result32), static_cast<std::uint32_t>(sumAbs));
            std::int64_t result64 = -1;
            ops.sumSquaresInt16(x.as<std::int16_t>(), n, &result64);
            ASSERT_EQ(result64, sumSquares);
            ops.maxAbsDiffInt16(x.as<std::int16_t>(), y.as<std::int16_t>(), n, &result64);
            ASSERT_EQ(result64, maxAbsDiff);
            ops.sumAbsDiffInt16(x.as<std::int16_t>(), y.as<std::int16_t>(), n, &result64);
            ASSERT_EQ(result64, sumAbsDiff);
            ops.sumSquaredDiffInt16(x.as<std::int16_t>(), y.as<std::int16_t>(), n, &result64);
            ASSERT_EQ(result64, sumSquaredDiff);
        }
    }
}

TEST_P(VectorNorms, Int16NormsAtTheEndsOfTheRange)
{
    const VectorNormFamily& ops = set().vectorNorm;
    struct MaxAbsCase
    {
        Int16s x;
        std::int32_t expected;
    };
    for (const MaxAbsCase& c :
         {MaxAbsCase{{-32768}, 32768}, MaxAbsCase{{5, -3}, 5}, MaxAbsCase{{-7, 2}, 7}, MaxAbsCase{{-1, -1, -1}, 1},
          MaxAbsCase{{4, 9}, 9}, MaxAbsCase{{-3, 2}, 3}, MaxAbsCase{{-32768, 5}, 32768}})
    {
        std::int32_t result = -1;
        ops.maxAbsInt16(c.x.data(), static_cast<int>(c.x.size()), &result);
        EXPECT_EQ(result, c.expected);
    }
    std::int32_t sum32 = -1;
    ops.sumAbsInt16(Int16s{-32768, -1}.data(), 2, &sum32);
    EXPECT_EQ(sum32, 32769);
    std::int64_t result = -1;
    ops.sumSquaresInt16(Int16s{-32768, -32768}.data(), 2, &result);
    EXPECT_EQ(result, 2147483648);
    ops.maxAbsDiffInt16(Int16s{32767}.data(), Int16s{-32768}.data(), 1, &result);
    EXPECT_EQ(result, 65535);
    // Pair sums of 2^31 taken as unsigned.
    ops.sumSquaresInt16(Int16s(4, -32768).data(), 4, &result);
    EXPECT_EQ(result, 4294967296);
    ops.sumAbsDiffInt16(Int16s(8, 1000).data(), Int16s(8, 0).data(), 8, &result);
    EXPECT_EQ(result, 8000);
    ops.sumAbsDiffInt16(Int16s(8, 32767).data(), Int16s(8, -32768).data(), 8, &result);
    EXPECT_EQ(result, 8 * 65535);
    ops.sumSquaredDiffInt16(Int16s{32767}.data(), Int16s{-32768}.data(), 1, &result);
    EXPECT_EQ(result, 4294836225);

    // The sum of magnitudes wraps modulo 2^32, at every start.
    const Int16s many(140000, -32768);
    for (std::size_t offset : {0, 2, 6, 1})
    {
        const GuardedBuffer x = placedCopy(many, offset);
        std::int32_t sum = -1;
        ops.sumAbsInt16(x.as<std::int16_t>(), 140000, &sum);
        EXPECT_EQ(static_cast<std::uint32_t>(sum), static_cast<std::uint32_t>(140000LL * 32768 % (1LL << 32)));
    }
}

// The product written over either source gives what a separate destination
// gets, at every start of the shared array and of the other.
TEST_P(VectorNorms, ComplexProductOverEitherSource)
{
    const ProductFamily& ops = set().product;
    std::mt19937 rng(97);
    for (int pairs : {1, 3, 4, 5, 11, 33})
    {
        const std::vector<float> a = uniformFloats(rng, 2 * static_cast<std::size_t>(pairs));
        const std::vector<float> b = uniformFloats(rng, 2 * static_cast<std::size_t>(pairs));
        std::vector<float> expected(a.size());
        for (std::size_t k = 0; k < a.size(); k += 2)
        {
            expected[k] = a[k] * b[k] - a[k + 1] * b[k + 1];
            expected[k + 1] = a[k + 1] * b[k] + a[k] * b[k + 1];
        }
        for (std::size_t offset : allOffsets())
        {
            SCOPED_TRACE(testing::Message() << pairs << " pairs, offset " << offset);
            const std::size_t other = (offset * 7 + 4) % 32;
            GuardedBuffer first = placedCopy(a, offset);
            const GuardedBuffer second = placedCopy(b, other);
            ops.multiplyComplexFloat(first.as<float>(), second.as<float>(), first.as<float>(),
                                     static_cast<unsigned>(pairs));
            ASSERT_EQ(first.values<float>(), expected);
            const GuardedBuffer firstAgain = placedCopy(a, other);
            GuardedBuffer secondAgain = placedCopy(b, offset);
            ops.multiplyComplexFloat(firstAgain.as<float>(), secondAgain.as<float>(), secondAgain.as<float>(),
                                     static_cast<unsigned>(pairs));
            ASSERT_EQ(secondAgain.values<float>(), expected);
        }
    }
}

INSTANTIATE_FOR_EVERY_KERNEL_SET_WITH(VectorNorms, vectorNorm.maxAbsFloat);
} // namespace vector_norms_test
