// The dot products of the other element types: the floating-point ones
// exact on small integers (every order of their partial sums gives the same
// sum) and within a bound proportional to sum |a * b| of the long double
// sum on real data; the int16 ones exact in int64; the scaled int32 ones
// rounded to nearest, saturated, and with MXCSR as their contract says.
// Every kernel at every start of both vectors.

#include "tests/kernels/ReductionTestSupport.h"
#include "tests/kernels/support/KernelSets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace dot_products_test
{
// Lengths 1..70 and one long enough for every loop to run many times.
std::vector<int> dotLengths()
{
    std::vector<int> lengths;
    for (int n = 1; n <= 70; ++n)
        lengths.push_back(n);
    lengths.push_back(517);
    return lengths;
}

// Every start of the first vector within 16 bytes (off the element grid
// too) against starts of the second on each 4-byte step and its own.
template <typename Body>
void forEachPlacement(Body body)
{
    for (std::size_t first = 0; first < 16; ++first)
    {
        for (std::size_t second : {std::size_t{0}, std::size_t{4}, std::size_t{8}, std::size_t{12}, first + 16})
            body(first, second);
    }
}

// The exact sum (long double holds every product of floats, and of
// doubles closely enough for the bound), and the sum of magnitudes that
// bounds the error of any order of the partial sums.
struct Exact
{
    long double value = 0;
    long double magnitudes = 0;

    void add(long double product)
    {
        value += product;
        magnitudes += std::fabs(product);
    }
};

// The components of a dot product: one for real results, (re, im) for
// complex ones, each from the elements as the kernel's contract pairs them.
template <typename A, typename B>
std::vector<Exact> exactDot(const std::vector<A>& a, const std::vector<B>& b, int n, bool complexA, bool complexB)
{
    std::vector<Exact> sums(complexB ? 2 : 1);
    for (std::size_t k = 0; k < static_cast<std::size_t>(n); ++k)
    {
        if (!complexB)
        {
            sums[0].add(static_cast<long double>(a[k]) * b[k]);
            continue;
        }
        const long double br = b[2 * k];
        const long double bi = b[2 * k + 1];
        if (!complexA)
        {
            sums[0].add(a[k] * br);
            sums[1].add(a[k] * bi);
            continue;
        }
        const long double ar = a[2 * k];
        const long double ai = a[2 * k + 1];
        sums[0].add(ar * br);
        sums[0].add(-(ai * bi));
        sums[1].add(ar * bi);
        sums[1].add(ai * br);
    }
    return sums;
}

struct Shape
{
    bool complexA;
    bool complexB;

    std::size_t sizeA(int n) const { return static_cast<std::size_t>(n) * (complexA ? 2 : 1); }
    std::size_t sizeB(int n) const { return static_cast<std::size_t>(n) * (complexB ? 2 : 1); }
    std::size_t components() const { return complexB ? 2 : 1; }
};

constexpr Shape kReal{false, false};
constexpr Shape kRealComplex{false, true};
constexpr Shape kComplex{true, true};

// A floating-point kernel: its name, shape and the unit roundoff of its
// sums (of float or double).
template <typename In, typename Out>
struct FloatingCase
{
    std::string name;
    void (*kernel)(const In*, const In*, int, Out*);
    Shape shape;
};

template <typename In>
std::vector<In> smallIntegers(std::mt19937& rng, std::size_t count)
{
    std::uniform_int_distribution<int> value(-8, 8);
    std::vector<In> values(count);
    for (In& x : values)
        x = static_cast<In>(value(rng));
    return values;
}

template <typename In>
std::vector<In> realValues(std::mt19937& rng, std::size_t count)
{
    std::uniform_real_distribution<In> value(-4, 4);
    std::vector<In> values(count);
    for (In& x : values)
        x = value(rng);
    return values;
}

// Runs the case at every length and placement: on small integers the result
// must be exact; on real values within (n + 4) units of its sums' roundoff
// times sum |a * b| (a sum of n terms in any grouping errs by less than
// n - 1 of them, the products by one each and the final rounding by one).
template <typename In, typename Out>
void checkFloatingCase(const FloatingCase<In, Out>& c)
{
    SCOPED_TRACE(c.name);
    std::mt19937 rng(109);
    const long double unit = std::numeric_limits<Out>::epsilon() / 2;
    for (int n : dotLengths())
    {
        const std::vector<In> intsA = smallIntegers<In>(rng, c.shape.sizeA(n));
        const std::vector<In> intsB = smallIntegers<In>(rng, c.shape.sizeB(n));
        const std::vector<In> realA = realValues<In>(rng, c.shape.sizeA(n));
        const std::vector<In> realB = realValues<In>(rng, c.shape.sizeB(n));
        const std::vector<Exact> exactInts = exactDot(intsA, intsB, n, c.shape.complexA, c.shape.complexB);
        const std::vector<Exact> exactReals = exactDot(realA, realB, n, c.shape.complexA, c.shape.complexB);
        bool failed = false;
        forEachPlacement([&](std::size_t offsetA, std::size_t offsetB) {
            if (failed)
                return;
            SCOPED_TRACE(testing::Message() << "length " << n << ", offsets " << offsetA << " and " << offsetB);
            Out result[2] = {};
            {
                const GuardedBuffer a = placedCopy(intsA, offsetA);
                const GuardedBuffer b = placedCopy(intsB, offsetB, GuardSide::before);
                c.kernel(a.as<In>(), b.as<In>(), n, result);
            }
            for (std::size_t k = 0; k < c.shape.components(); ++k)
            {
                EXPECT_EQ(static_cast<long double>(result[k]), exactInts[k].value) << "component " << k;
                failed = failed || static_cast<long double>(result[k]) != exactInts[k].value;
            }
            {
                const GuardedBuffer a = placedCopy(realA, offsetA, GuardSide::before);
                const GuardedBuffer b = placedCopy(realB, offsetB);
                c.kernel(a.as<In>(), b.as<In>(), n, result);
            }
            for (std::size_t k = 0; k < c.shape.components(); ++k)
            {
                const long double bound = (n + 4) * unit * exactReals[k].magnitudes;
                EXPECT_LE(std::fabs(result[k] - exactReals[k].value), bound) << "component " << k;
                failed = failed || !(std::fabs(result[k] - exactReals[k].value) <= bound);
            }
        });
        if (failed)
            return;
    }
}

class DotProducts : public KernelSetTest
{
};

TEST_P(DotProducts, FloatingPointProductsAtEveryPlacement)
{
    const DotProductFamily& ops = set().dotProducts;
    checkFloatingCase<float, double>({"toDouble", ops.toDouble, kReal});
    checkFloatingCase<float, double>({"realComplexToDouble", ops.realComplexToDouble, kRealComplex});
    checkFloatingCase<float, double>({"complexFloatToDouble", ops.complexFloatToDouble, kComplex});
    checkFloatingCase<float, float>({"realComplex", ops.realComplex, kRealComplex});
    checkFloatingCase<float, float>({"complexFloat", ops.complexFloat, kComplex});
    checkFloatingCase<double, double>({"realDouble", ops.realDouble, kReal});
    checkFloatingCase<double, double>({"realComplexDouble", ops.realComplexDouble, kRealComplex});
    checkFloatingCase<double, double>({"complexDouble", ops.complexDouble, kComplex});
}

// Products formed in double from exactly converted floats: the large terms
// cancel exactly and the 1 survives.
TEST_P(DotProducts, FloatsSummedInDoubleKeepSmallTerms)
{
    const DotProductFamily& ops = set().dotProducts;
    double result = 0.0;
    ops.toDouble(std::vector<float>{1e8f, 1.0f, -1e8f}.data(), std::vector<float>{1, 1, 1}.data(), 3, &result);
    EXPECT_EQ(result, 1.0);
}

// i * i = -1: no conjugation in any complex product.
TEST_P(DotProducts, ComplexProductsAreNotConjugated)
{
    const DotProductFamily& ops = set().dotProducts;
    const std::vector<float> iFloat{0, 1};
    const std::vector<double> iDouble{0, 1};
    const std::vector<std::int32_t> iInt32{0, 1};
    const std::vector<std::int16_t> iInt16{0, 1};
    double toDouble[2] = {};
    ops.complexFloatToDouble(iFloat.data(), iFloat.data(), 1, toDouble);
    EXPECT_EQ(toDouble[0], -1.0);
    EXPECT_EQ(toDouble[1], 0.0);
    float inFloat[2] = {};
    ops.complexFloat(iFloat.data(), iFloat.data(), 1, inFloat);
    EXPECT_EQ(inFloat[0], -1.0f);
    EXPECT_EQ(inFloat[1], 0.0f);
    double inDouble[2] = {};
    ops.complexDouble(iDouble.data(), iDouble.data(), 1, inDouble);
    EXPECT_EQ(inDouble[0], -1.0);
    EXPECT_EQ(inDouble[1], 0.0);
    std::int32_t scaled[2] = {};
    const double one = 1.0;
    ops.complexInt32Scaled(iInt32.data(), iInt32.data(), 1, scaled, &one);
    EXPECT_EQ(scaled[0], -1);
    EXPECT_EQ(scaled[1], 0);
    std::int64_t exact[2] = {};
    ops.complexInt16ToInt64(iInt16.data(), iInt16.data(), 1, exact);
    EXPECT_EQ(exact[0], -1);
    EXPECT_EQ(exact[1], 0);
}

std::vector<std::int16_t> extremeInt16s(std::mt19937& rng, std::size_t count)
{
    std::uniform_int_distribution<int> any(-32768, 32767);
    std::uniform_int_distribution<int> pick(0, 2);
    std::vector<std::int16_t> values(count);
    for (std::int16_t& x : values)
        x = static_cast<std::int16_t>(pick(rng) == 0 ? -32768 : any(rng));
    return values;
}

std::vector<std::int64_t> exactInt16Dot(const std::vector<std::int16_t>& a, const std::vector<std::int16_t>& b, int n,
                                        Shape shape)
{
    const std::vector<Exact> sums = exactDot(a, b, n, shape.complexA, shape.complexB);
    std::vector<std::int64_t> exact;
    for (const Exact& sum : sums)
        exact.push_back(static_cast<std::int64_t>(sum.value)); // exact: below 2^63 in long double's 64 bits
    return exact;
}

// Exact at every length and placement, odd addresses included, with -32768
// frequent (its pair sums are the ones that reach 2^31).
TEST_P(DotProducts, Int16ProductsAreExact)
{
    const DotProductFamily& ops = set().dotProducts;
    struct Case
    {
        const char* name;
        void (*kernel)(const std::int16_t*, const std::int16_t*, int, std::int64_t*);
        Shape shape;
    };
    const Case cases[] = {{"int16ToInt64", ops.int16ToInt64, kReal},
                          {"int16ToInt64Direct", ops.int16ToInt64Direct, kReal},
                          {"realComplexInt16ToInt64", ops.realComplexInt16ToInt64, kRealComplex},
                          {"complexInt16ToInt64", ops.complexInt16ToInt64, kComplex}};
    std::mt19937 rng(113);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (int n : dotLengths())
        {
            const std::vector<std::int16_t> a = extremeInt16s(rng, c.shape.sizeA(n));
            const std::vector<std::int16_t> b = extremeInt16s(rng, c.shape.sizeB(n));
            const std::vector<std::int64_t> expected = exactInt16Dot(a, b, n, c.shape);
            for (std::size_t offsetA = 0; offsetA < 16; ++offsetA)
            {
                for (std::size_t offsetB : {std::size_t{0}, std::size_t{2}, std::size_t{7}, std::size_t{8}, offsetA})
                {
                    const GuardedBuffer x = placedCopy(a, offsetA);
                    const GuardedBuffer y = placedCopy(b, offsetB, GuardSide::before);
                    std::int64_t result[2] = {};
                    c.kernel(x.as<std::int16_t>(), y.as<std::int16_t>(), n, result);
                    for (std::size_t k = 0; k < expected.size(); ++k)
                        ASSERT_EQ(result[k], expected[k])
                            << "length " << n << ", offsets " << offsetA << " and " << offsetB << ", component " << k;
                }
            }
        }
    }
}

// 4096 squares of -32768: every pair sum is 2^31. Both forms, every count up
// to 4096 that changes a step, every start.
TEST_P(DotProducts, Int16ProductsOfTheSmallestValue)
{
    const DotProductFamily& ops = set().dotProducts;
    const std::vector<std::int16_t> smallest(4096, -32768);
    for (std::size_t offset = 0; offset < 32; ++offset)
    {
        const GuardedBuffer x = placedCopy(smallest, offset);
        const GuardedBuffer y = placedCopy(smallest, (offset * 3 + 2) % 32, GuardSide::before);
        for (int n : {4096, 4095, 4093, 4089, 4081, 17, 1})
        {
            std::int64_t sum = 0;
            std::int64_t direct = 0;
            ops.int16ToInt64(x.as<std::int16_t>(), y.as<std::int16_t>(), n, &sum);
            ops.int16ToInt64Direct(x.as<std::int16_t>(), y.as<std::int16_t>(), n, &direct);
            ASSERT_EQ(sum, std::int64_t{n} << 30) << "offset " << offset << ", length " << n;
            ASSERT_EQ(direct, sum) << "offset " << offset << ", length " << n;
        }
    }
    EXPECT_EQ(std::int64_t{4096} << 30, 4398046511104);

    const std::vector<std::int16_t> pair{-32768, -32768};
    std::int64_t complex[2] = {};
    ops.complexInt16ToInt64(pair.data(), pair.data(), 1, complex);
    EXPECT_EQ(complex[0], 0);
    EXPECT_EQ(complex[1], 2147483648);
}

// sum * scale to int32: to nearest, ties to even, saturated, NaN to the
// smallest value.
std::int32_t scaledExpected(long double sum, double scale)
{
    const double value = static_cast<double>(sum) * scale;
    if (std::isnan(value) || value < -2147483648.0)
        return std::numeric_limits<std::int32_t>::min();
    if (value > 2147483647.0)
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(std::nearbyint(value));
}

// Integers below 2^20: every product and partial sum is exact in double,
// so the expected value is the exact sum scaled and rounded.
TEST_P(DotProducts, ScaledInt32ProductsRoundTheExactSum)
{
    const DotProductFamily& ops = set().dotProducts;
    std::mt19937 rng(127);
    std::uniform_int_distribution<int> value(-(1 << 20), 1 << 20);
    std::uniform_int_distribution<int> value16(-32768, 32767);
    const auto int32s = [&](std::size_t count) {
        std::vector<std::int32_t> values(count);
        for (std::int32_t& x : values)
            x = value(rng);
        return values;
    };
    // Scales that keep the sums in range, that halve them onto ties, and one
    // that saturates most of them.
    const double scales[] = {1.0 / 1024, 0.5, 1.0 / 65536, 64.0};
    struct Case
    {
        const char* name;
        void (*kernel)(const std::int32_t*, const std::int32_t*, int, std::int32_t*, const double*);
        Shape shape;
    };
    const Case cases[] = {{"int32Scaled", ops.int32Scaled, kReal},
                          {"realComplexInt32Scaled", ops.realComplexInt32Scaled, kRealComplex},
                          {"complexInt32Scaled", ops.complexInt32Scaled, kComplex}};
    for (int n : dotLengths())
    {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            const std::vector<std::int32_t> a = int32s(c.shape.sizeA(n));
            const std::vector<std::int32_t> b = int32s(c.shape.sizeB(n));
            const std::vector<Exact> exact = exactDot(a, b, n, c.shape.complexA, c.shape.complexB);
            forEachPlacement([&](std::size_t offsetA, std::size_t offsetB) {
                const GuardedBuffer x = placedCopy(a, offsetA);
                const GuardedBuffer y = placedCopy(b, offsetB, GuardSide::before);
                for (double scale : scales)
                {
                    std::int32_t result[2] = {};
                    c.kernel(x.as<std::int32_t>(), y.as<std::int32_t>(), n, result, &scale);
                    for (std::size_t k = 0; k < c.shape.components(); ++k)
                        ASSERT_EQ(result[k], scaledExpected(exact[k].value, scale))
                            << "length " << n << ", offsets " << offsetA << " and " << offsetB << ", scale " << scale
                            << ", component " << k;
                }
            });
        }

        // The int16 vector against the int32 one.
        std::vector<std::int16_t> a(static_cast<std::size_t>(n));
        for (std::int16_t& x : a)
            x = static_cast<std::int16_t>(value16(rng));
        const std::vector<std::int32_t> b = int32s(static_cast<std::size_t>(n));
        const std::vector<Exact> exact = exactDot(a, b, n, false, false);
        forEachPlacement([&](std::size_t offsetA, std::size_t offsetB) {
            const GuardedBuffer x = placedCopy(a, offsetA);
            const GuardedBuffer y = placedCopy(b, offsetB, GuardSide::before);
            for (double scale : scales)
            {
                std::int32_t result = 0;
                ops.int16Int32Scaled(x.as<std::int16_t>(), y.as<std::int32_t>(), n, &result, &scale);
                ASSERT_EQ(result, scaledExpected(exact[0].value, scale))
                    << "int16Int32Scaled, length " << n << ", offsets " << offsetA << " and " << offsetB << ", scale "
                    << scale;
            }
        });
    }
}

TEST_P(DotProducts, ScaledInt32ProductsSaturate)
{
    const DotProductFamily& ops = set().dotProducts;
    const std::vector<std::int32_t> largest{2147483647};
    std::int32_t result = 0;
    double scale = 1.0;
    ops.int32Scaled(largest.data(), std::vector<std::int32_t>{2}.data(), 1, &result, &scale);
    EXPECT_EQ(result, 2147483647);
    scale = 2.0;
    ops.int32Scaled(std::vector<std::int32_t>{-1}.data(), largest.data(), 1, &result, &scale);
    EXPECT_EQ(result, -2147483648);
    scale = std::numeric_limits<double>::quiet_NaN();
    ops.int32Scaled(largest.data(), largest.data(), 1, &result, &scale);
    EXPECT_EQ(result, -2147483648);
    std::int32_t pair[2] = {};
    scale = 1.0;
    ops.realComplexInt32Scaled(std::vector<std::int32_t>{65536}.data(), std::vector<std::int32_t>{65536, -65536}.data(),
                               1, pair, &scale);
    EXPECT_EQ(pair[0], 2147483647);
    EXPECT_EQ(pair[1], -2147483648);
}

// Under the caller's round-up mode the conversion still rounds to nearest,
// and MXCSR comes back as it was, the flags the call raised dropped; under
// round-to-nearest the flags the call raises stay.
TEST_P(DotProducts, ScaledInt32ProductsRoundToNearestUnderAnyMode)
{
    const DotProductFamily& ops = set().dotProducts;
    constexpr unsigned kRoundUp = 0x4000;
    constexpr unsigned kInexact = 0x20;
    const std::vector<std::int32_t> five{5};
    const std::vector<std::int32_t> one{1};
    const std::vector<std::int16_t> five16{5};
    const double half = 0.5;
    struct Call
    {
        const char* name;
        std::function<std::int32_t()> run;
    };
    const Call calls[] = {
        {"int32Scaled",
         [&] {
             std::int32_t r = 0;
             ops.int32Scaled(five.data(), one.data(), 1, &r, &half);
             return r;
         }},
        {"realComplexInt32Scaled",
         [&] {
             std::int32_t r[2] = {};
             ops.realComplexInt32Scaled(five.data(), std::vector<std::int32_t>{1, 0}.data(), 1, r, &half);
             return r[0];
         }},
        {"complexInt32Scaled",
         [&] {
             std::int32_t r[2] = {};
             ops.complexInt32Scaled(std::vector<std::int32_t>{5, 0}.data(), std::vector<std::int32_t>{1, 0}.data(), 1,
                                    r, &half);
             return r[0];
         }},
        {"int16Int32Scaled",
         [&] {
             std::int32_t r = 0;
             ops.int16Int32Scaled(five16.data(), one.data(), 1, &r, &half);
             return r;
         }},
    };
    for (const Call& call : calls)
    {
        SCOPED_TRACE(call.name);
        // A flag raised before the call stays; the ones of the call go.
        const unsigned entry = kDefaultMxcsr | kRoundUp | 0x1; // invalid-operation flag set
        setMxcsr(entry);
        const std::int32_t result = call.run();
        const unsigned after = mxcsr();
        setMxcsr(kDefaultMxcsr);
        EXPECT_EQ(result, 2); // 2.5 to even
        EXPECT_EQ(after, entry);

        const std::int32_t plain = call.run();
        EXPECT_EQ(plain, 2);
        EXPECT_EQ(mxcsr() & ~kInexact, kDefaultMxcsr); // nothing written but what the arithmetic raised
    }
    // Under round-to-nearest an inexact conversion leaves its flag.
    setMxcsr(kDefaultMxcsr);
    std::int32_t r = 0;
    const double tenth = 0.1;
    ops.int32Scaled(five.data(), one.data(), 1, &r, &tenth);
    EXPECT_EQ(r, 0);
    EXPECT_NE(mxcsr() & kInexact, 0u);
}

INSTANTIATE_FOR_EVERY_KERNEL_SET_WITH(DotProducts, dotProducts.toDouble);
} // namespace dot_products_test
