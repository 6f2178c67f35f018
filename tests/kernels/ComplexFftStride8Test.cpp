// The SSE4 set's stride-8 sub-transform and radix-8 combining kernels: each
// sub-transform is the radix FFT of its subsequence (its passes in its
// operation order), reads none of the points it skips and keeps the
// work-area rule; the combining pass follows its formula, gives one set of
// bits in every output form and uses its source as scratch only with an
// unaligned interleaved destination; two halves and a combine give the full
// transform.

#include "kernels/sse4/Kernels.h"

#include "kernels/common/FftSharedTables.h"
#include "tests/kernels/LargeOrderTestSupport.h"
#include "tests/kernels/RealFftTestSupport.h"
#include "tests/kernels/support/KernelTest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace complexFftStride8Test
{
namespace
{
using namespace realFftTest;
using largeOrderTest::fromBlocksOf;

using LongComplex = std::complex<long double>;

// The index and the SSE4 twiddles of 2^m points, as the set-up builds them.
struct Tables
{
    explicit Tables(int m) : points(std::size_t{1} << m), sineTable(m + 1), index(points / 4 + 1), twiddles(2 * points)
    {
        buildBitReversalIndex(m, index.data());
        buildRadixTwiddles_sse4(m, sineTable.sine, sineTable.sineOrder, twiddles.data());
    }

    // The last section (a radix-8 pass onto all the points), after the
    // points / 8 - 4 complex slots of the sections before it.
    const float* lastRadix8Section() const { return twiddles.data() + 2 * (points / 8 - 4); }

    std::size_t points;
    SineTable sineTable;
    std::vector<std::int32_t> index;
    AlignedFloats twiddles;
};

using SubFft = void (*)(const float*, float*, std::int64_t, const float*, const std::int32_t*, float*);
using SubFftSplit = void (*)(const float*, const float*, float*, std::int64_t, const float*, const std::int32_t*);
using Combine = void (*)(float*, float*, std::int64_t, std::int64_t, const float*);
using CombineSplit = void (*)(const float*, float*, float*, std::int64_t, std::int32_t, const float*);

SubFft subFft(int sign)
{
    return sign < 0 ? complexFftStride8SubForward_sse4 : complexFftStride8SubInverse_sse4;
}

SubFftSplit subFftSplit(int sign)
{
    return sign < 0 ? complexFftStride8SubForwardSplit_sse4 : complexFftStride8SubInverseSplit_sse4;
}

Combine combine(int sign)
{
    return sign < 0 ? complexFftRadix8CombineForward_sse4 : complexFftRadix8CombineInverse_sse4;
}

CombineSplit combineSplit(int sign)
{
    return sign < 0 ? complexFftRadix8CombineForwardSplit_sse4 : complexFftRadix8CombineInverseSplit_sse4;
}

// The real parts and the imaginary parts of interleaved values.
std::vector<float> realParts(const std::vector<float>& interleaved)
{
    std::vector<float> out(interleaved.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = interleaved[2 * i];
    return out;
}

std::vector<float> imaginaryParts(const std::vector<float>& interleaved)
{
    std::vector<float> out(interleaved.size() / 2);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = interleaved[2 * i + 1];
    return out;
}

// y[j] = x[8j + r] of interleaved x.
std::vector<float> subsequence(const std::vector<float>& x, std::size_t r)
{
    std::vector<float> y(x.size() / 8);
    for (std::size_t j = 0; j < y.size() / 2; ++j)
    {
        y[2 * j] = x[2 * (8 * j + r)];
        y[2 * j + 1] = x[2 * (8 * j + r) + 1];
    }
    return y;
}

// The DFT of interleaved floats in long double, e^(sign 2 pi i n k / M).
std::vector<double> longDoubleDft(const std::vector<float>& interleaved, int sign)
{
    const std::size_t points = interleaved.size() / 2;
    std::vector<double> out(interleaved.size());
    for (std::size_t k = 0; k < points; ++k)
    {
        LongComplex sum = 0;
        for (std::size_t n = 0; n < points; ++n)
        {
            const long double angle = sign * 2 * std::numbers::pi_v<long double> *
                                      static_cast<long double>((n * k) % points) / static_cast<long double>(points);
            sum +=
                LongComplex(interleaved[2 * n], interleaved[2 * n + 1]) * LongComplex(std::cos(angle), std::sin(angle));
        }
        out[2 * k] = static_cast<double>(sum.real());
        out[2 * k + 1] = static_cast<double>(sum.imag());
    }
    return out;
}

// What the pair must leave for one half of x (the points 8j + r + 4 half,
// r = 0..3): the radix FFT of each subsequence, in 4-blocks, one after
// another.
std::vector<float> radixFftOfSubsequences(const std::vector<float>& x, std::size_t half, int sign, const Tables& tables)
{
    const std::size_t points = x.size() / 16;
    const auto radix = sign < 0 ? complexFftRadixForward_sse4 : complexFftRadixInverse_sse4;
    std::vector<float> out;
    out.reserve(8 * points);
    AlignedFloats y(2 * points);
    AlignedFloats transform(2 * points);
    AlignedFloats work(2 * points);
    for (std::size_t r = 0; r < 4; ++r)
    {
        y.assign(subsequence(x, r + 4 * half));
        radix(y.data(), transform.data(), static_cast<std::int64_t>(points), tables.twiddles.data(),
              tables.index.data(), work.data());
        for (std::size_t block = 0; block < points / 4; ++block)
        {
            for (std::size_t i = 0; i < 4; ++i)
                out.push_back(transform[8 * block + 2 * i]);
            for (std::size_t i = 0; i < 4; ++i)
                out.push_back(transform[8 * block + 2 * i + 1]);
        }
    }
    return out;
}

std::string sizeName(const ::testing::TestParamInfo<int>& info)
{
    return "c" + std::to_string(1 << info.param);
}

class ComplexFftStride8SubSse4 : public Sse4KernelParamTest<int>
{
};

// Each half of x, through either source form (the split arrays also 4 bytes
// off the grid), leaves in its 4c destination points the radix FFT's bits
// for each of its four subsequences; the source stays as it was.
TEST_P(ComplexFftStride8SubSse4, EachHalfIsTheRadixFftOfItsSubsequences)
{
    const int m = GetParam();
    const std::size_t c = std::size_t{1} << m;
    const Tables tables(m);
    const std::vector<float> x = randomValues(16 * c, 600u + static_cast<unsigned>(m));
    AlignedFloats src(16 * c);
    AlignedFloats dst(8 * c);
    AlignedFloats work(8 * c);
    src.assign(x);
    // The split source aligned and 4 bytes off the grid.
    AlignedFloats re[2] = {AlignedFloats(8 * c), AlignedFloats(8 * c, 4)};
    AlignedFloats im[2] = {AlignedFloats(8 * c), AlignedFloats(8 * c, 4)};
    for (int offset = 0; offset < 2; ++offset)
    {
        re[offset].assign(realParts(x));
        im[offset].assign(imaginaryParts(x));
    }
    for (int sign : {-1, 1})
    {
        for (std::size_t half : {0, 1})
        {
            SCOPED_TRACE(testing::Message() << "sign " << sign << " half " << half);
            const std::vector<float> expected = radixFftOfSubsequences(x, half, sign, tables);
            subFft(sign)(src.data() + 8 * half, dst.data(), static_cast<std::int64_t>(c), tables.twiddles.data(),
                         tables.index.data(), work.data());
            EXPECT_TRUE(sameBits(dst.values(), expected)) << "interleaved source";

            for (int offset = 0; offset < 2; ++offset)
            {
                subFftSplit(sign)(re[offset].data() + 4 * half, im[offset].data() + 4 * half, dst.data(),
                                  static_cast<std::int64_t>(c), tables.twiddles.data(), tables.index.data());
                EXPECT_TRUE(sameBits(dst.values(), expected)) << "split source " << 4 * offset << " bytes off";
            }
        }
    }
    EXPECT_TRUE(sameBits(src.values(), x));
    for (int offset = 0; offset < 2; ++offset)
        EXPECT_TRUE(sameBits(re[offset].values(), realParts(x)) && sameBits(im[offset].values(), imaginaryParts(x)));
}

// The points the pair skips (8j + r, r = 4..7) may hold anything: NaNs and
// infinities there change no bit of the result.
TEST_P(ComplexFftStride8SubSse4, SkippedPointsAreNotRead)
{
    const int m = GetParam();
    const std::size_t c = std::size_t{1} << m;
    const Tables tables(m);
    const std::vector<float> clean = [&] {
        std::vector<float> x = randomValues(16 * c, 700u + static_cast<unsigned>(m));
        for (std::size_t p = 0; p < 8 * c; ++p)
            if (p % 8 >= 4)
                x[2 * p] = x[2 * p + 1] = 0.0f;
        return x;
    }();
    std::vector<float> poisoned = clean;
    for (std::size_t p = 0; p < 8 * c; ++p)
        if (p % 8 >= 4)
        {
            poisoned[2 * p] = std::numeric_limits<float>::quiet_NaN();
            poisoned[2 * p + 1] = p % 2 == 0 ? std::numeric_limits<float>::infinity() : -3.0e38f;
        }
    for (int sign : {-1, 1})
    {
        SCOPED_TRACE(sign);
        AlignedFloats src(16 * c);
        AlignedFloats cleanDst(8 * c);
        AlignedFloats poisonedDst(8 * c);
        AlignedFloats work(8 * c);
        src.assign(clean);
        subFft(sign)(src.data(), cleanDst.data(), static_cast<std::int64_t>(c), tables.twiddles.data(),
                     tables.index.data(), work.data());
        src.assign(poisoned);
        subFft(sign)(src.data(), poisonedDst.data(), static_cast<std::int64_t>(c), tables.twiddles.data(),
                     tables.index.data(), work.data());
        EXPECT_TRUE(sameBits(poisonedDst.values(), cleanDst.values())) << "interleaved source";

        AlignedFloats re(8 * c);
        AlignedFloats im(8 * c);
        re.assign(realParts(poisoned));
        im.assign(imaginaryParts(poisoned));
        subFftSplit(sign)(re.data(), im.data(), poisonedDst.data(), static_cast<std::int64_t>(c),
                          tables.twiddles.data(), tables.index.data());
        EXPECT_TRUE(sameBits(poisonedDst.values(), cleanDst.values())) << "split source";
    }
}

// A distinct 16-byte aligned destination is the work area: a sentinel-filled
// pWork stays untouched. A destination 4 bytes off the grid, or the source
// itself, sends the passes through pWork with the same bits.
TEST_P(ComplexFftStride8SubSse4, EveryPlacementGivesTheSameBits)
{
    const int m = GetParam();
    const std::size_t c = std::size_t{1} << m;
    const Tables tables(m);
    const std::vector<float> x = randomValues(16 * c, 800u + static_cast<unsigned>(m));
    const std::vector<float> sentinel(8 * c, -7.5f);
    for (int sign : {-1, 1})
    {
        SCOPED_TRACE(sign);
        AlignedFloats src(16 * c);
        AlignedFloats dst(8 * c, 16);
        AlignedFloats work(8 * c);
        src.assign(x);
        work.assign(sentinel);
        subFft(sign)(src.data(), dst.data(), static_cast<std::int64_t>(c), tables.twiddles.data(), tables.index.data(),
                     work.data());
        EXPECT_TRUE(sameBits(work.values(), sentinel));
        const std::vector<float> expected = dst.values();

        AlignedFloats offDestination(8 * c, 4);
        subFft(sign)(src.data(), offDestination.data(), static_cast<std::int64_t>(c), tables.twiddles.data(),
                     tables.index.data(), work.data());
        EXPECT_TRUE(sameBits(offDestination.values(), expected)) << "4 bytes off";

        subFft(sign)(src.data(), src.data(), static_cast<std::int64_t>(c), tables.twiddles.data(), tables.index.data(),
                     work.data());
        std::vector<float> inPlace = src.values();
        inPlace.resize(8 * c);
        EXPECT_TRUE(sameBits(inPlace, expected)) << "in place";
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ComplexFftStride8SubSse4, ::testing::Values(6, 7, 8, 9, 10, 11, 14, 17), sizeName);

class ComplexFftStride8SubDftSse4 : public Sse4KernelTest
{
};

// An oracle of its own at the small lengths: Y_r against the long-double
// DFT of x[8j + r].
TEST_F(ComplexFftStride8SubDftSse4, SubTransformsMatchTheLongDoubleDft)
{
    for (int m : {6, 7, 8})
    {
        const std::size_t c = std::size_t{1} << m;
        const Tables tables(m);
        const std::vector<float> x = randomValues(16 * c, 900u + static_cast<unsigned>(m));
        for (int sign : {-1, 1})
        {
            SCOPED_TRACE(testing::Message() << "c " << c << " sign " << sign);
            AlignedFloats src(16 * c);
            AlignedFloats dst(8 * c);
            AlignedFloats work(8 * c);
            src.assign(x);
            subFft(sign)(src.data(), dst.data(), static_cast<std::int64_t>(c), tables.twiddles.data(),
                         tables.index.data(), work.data());
            const std::vector<float> got = fromBlocksOf(dst.values(), 4);
            for (std::size_t r = 0; r < 4; ++r)
            {
                const std::vector<float> y(got.begin() + static_cast<std::ptrdiff_t>(2 * c * r),
                                           got.begin() + static_cast<std::ptrdiff_t>(2 * c * (r + 1)));
                EXPECT_LE(relativeDistance(y, longDoubleDft(subsequence(x, r), sign)), errorBound(m)) << "r " << r;
            }
        }
    }
}

// The combining pass over Y_0..Y_7 of a points each (4-blocks, random), with
// the last section of the 8a-point radix table.
struct CombineCase
{
    explicit CombineCase(int m)
        : tables(m), a((std::size_t{1} << m) / 8), y(randomValues(16 * a, 1000u + static_cast<unsigned>(m)))
    {
    }

    // X[j + q a] of the formula, j < count, interleaved (the other points 0):
    // with n = j + q a, e^(-2 pi i s q / 8) w^(s j) is w^(s n).
    std::vector<double> formula(int sign, std::size_t count) const
    {
        const std::vector<float> values = fromBlocksOf(y, 4);
        const std::size_t points = 8 * a;
        std::vector<LongComplex> roots(points);
        for (std::size_t k = 0; k < points; ++k)
        {
            const long double angle = sign * 2 * std::numbers::pi_v<long double> * static_cast<long double>(k) /
                                      static_cast<long double>(points);
            roots[k] = {std::cos(angle), std::sin(angle)};
        }
        std::vector<double> out(2 * points, 0.0);
        for (std::size_t j = 0; j < count; ++j)
            for (std::size_t q = 0; q < 8; ++q)
            {
                const std::size_t n = j + q * a;
                LongComplex sum = 0;
                for (std::size_t s = 0; s < 8; ++s)
                    sum += LongComplex(values[2 * (s * a + j)], values[2 * (s * a + j) + 1]) * roots[(s * n) % points];
                out[2 * n] = static_cast<double>(sum.real());
                out[2 * n + 1] = static_cast<double>(sum.imag());
            }
        return out;
    }

    // The interleaved result of the combining pass into an aligned
    // destination.
    std::vector<float> interleaved(int sign, std::size_t count, float fill = 0.0f) const
    {
        AlignedFloats src(16 * a);
        AlignedFloats dst(16 * a);
        src.assign(y);
        dst.assign(std::vector<float>(16 * a, fill));
        combine(sign)(src.data(), dst.data(), static_cast<std::int64_t>(a), static_cast<std::int64_t>(count),
                      tables.lastRadix8Section());
        return dst.values();
    }

    Tables tables;
    std::size_t a;
    std::vector<float> y;
};

std::string combineName(const ::testing::TestParamInfo<int>& info)
{
    return "a" + std::to_string((1 << info.param) / 8);
}

class ComplexFftRadix8CombineSse4 : public Sse4KernelParamTest<int>
{
};

TEST_P(ComplexFftRadix8CombineSse4, FollowsItsFormula)
{
    const CombineCase test(GetParam());
    for (int sign : {-1, 1})
    {
        SCOPED_TRACE(sign);
        EXPECT_LE(relativeDistance(test.interleaved(sign, test.a), test.formula(sign, test.a)), errorBound(4));
    }
}

// One set of bits in every output form and alignment. The source is left as
// it was except with an interleaved destination off the 16-byte grid, where
// the real parts of Y_0 hold those of X[0..a-1] afterwards.
TEST_P(ComplexFftRadix8CombineSse4, EveryOutputFormGivesTheSameBits)
{
    const CombineCase test(GetParam());
    const std::size_t a = test.a;
    for (int sign : {-1, 1})
    {
        SCOPED_TRACE(sign);
        const std::vector<float> expected = test.interleaved(sign, a);
        AlignedFloats src(16 * a);
        src.assign(test.y);
        AlignedFloats aligned(16 * a);
        combine(sign)(src.data(), aligned.data(), static_cast<std::int64_t>(a), static_cast<std::int64_t>(a),
                      test.tables.lastRadix8Section());
        EXPECT_TRUE(sameBits(src.values(), test.y)) << "aligned destination";

        for (std::size_t offset : {std::size_t{0}, std::size_t{4}})
        {
            SCOPED_TRACE(offset);
            AlignedFloats re(8 * a, offset);
            AlignedFloats im(8 * a, offset);
            combineSplit(sign)(src.data(), re.data(), im.data(), static_cast<std::int64_t>(a),
                               static_cast<std::int32_t>(a), test.tables.lastRadix8Section());
            EXPECT_TRUE(sameBits(re.values(), realParts(expected)) && sameBits(im.values(), imaginaryParts(expected)));
            EXPECT_TRUE(sameBits(src.values(), test.y)) << "split output";
        }

        AlignedFloats off(16 * a, 4);
        combine(sign)(src.data(), off.data(), static_cast<std::int64_t>(a), static_cast<std::int64_t>(a),
                      test.tables.lastRadix8Section());
        EXPECT_TRUE(sameBits(off.values(), expected)) << "4 bytes off";
        std::vector<float> scratched = test.y;
        for (std::size_t j = 0; j < a; ++j)
            scratched[8 * (j / 4) + j % 4] = expected[2 * j];
        EXPECT_TRUE(sameBits(src.values(), scratched)) << "the source as scratch";
    }
}

// iCount < a: the points j + q a with j < iCount get the full pass's bits,
// the others keep what they held; with an unaligned interleaved destination
// only the processed groups of Y_0 serve as scratch.
TEST_P(ComplexFftRadix8CombineSse4, ACountBelowTheLengthWritesOnlyItsPoints)
{
    const CombineCase test(GetParam());
    const std::size_t a = test.a;
    const float fill = -7.5f;
    for (std::size_t count : {std::size_t{4}, a / 2})
    {
        if (count < 4 || count >= a)
            continue;
        for (int sign : {-1, 1})
        {
            SCOPED_TRACE(testing::Message() << "count " << count << " sign " << sign);
            const std::vector<float> full = test.interleaved(sign, a);
            std::vector<float> expected(16 * a, fill);
            for (std::size_t j = 0; j < count; ++j)
                for (std::size_t q = 0; q < 8; ++q)
                    for (std::size_t part = 0; part < 2; ++part)
                        expected[2 * (j + q * a) + part] = full[2 * (j + q * a) + part];
            EXPECT_TRUE(sameBits(test.interleaved(sign, count, fill), expected)) << "interleaved";

            AlignedFloats src(16 * a);
            src.assign(test.y);
            AlignedFloats re(8 * a, 4);
            AlignedFloats im(8 * a, 4);
            re.assign(std::vector<float>(8 * a, fill));
            im.assign(std::vector<float>(8 * a, fill));
            combineSplit(sign)(src.data(), re.data(), im.data(), static_cast<std::int64_t>(a),
                               static_cast<std::int32_t>(count), test.tables.lastRadix8Section());
            EXPECT_TRUE(sameBits(re.values(), realParts(expected)) && sameBits(im.values(), imaginaryParts(expected)))
                << "split";

            AlignedFloats off(16 * a, 4);
            off.assign(std::vector<float>(16 * a, fill));
            combine(sign)(src.data(), off.data(), static_cast<std::int64_t>(a), static_cast<std::int64_t>(count),
                          test.tables.lastRadix8Section());
            EXPECT_TRUE(sameBits(off.values(), expected)) << "4 bytes off";
            std::vector<float> scratched = test.y;
            for (std::size_t j = 0; j < count; ++j)
                scratched[8 * (j / 4) + j % 4] = full[2 * j];
            EXPECT_TRUE(sameBits(src.values(), scratched)) << "the source as scratch";
        }
    }
}

// a = 4 (the 32-point table), 16, 64, 512 and 16384.
INSTANTIATE_TEST_SUITE_P(Lengths, ComplexFftRadix8CombineSse4, ::testing::Values(5, 7, 9, 12, 17), combineName);

class ComplexFftStride8CompositionSse4 : public Sse4KernelParamTest<int>
{
};

// Two sub-transform calls (interleaved or split source) and one combining
// call give the 8c-point transform: the radix FFT's within rounding (its bits
// at c = 64), and the DFT's.
TEST_P(ComplexFftStride8CompositionSse4, TwoHalvesAndACombineGiveTheFullTransform)
{
    const int m = GetParam();
    const std::size_t c = std::size_t{1} << m;
    const Tables subTables(m);
    const Tables fullTables(m + 3);
    const std::vector<float> x = randomValues(16 * c, 1100u + static_cast<unsigned>(m));
    for (int sign : {-1, 1})
    {
        SCOPED_TRACE(sign);
        AlignedFloats src(16 * c);
        AlignedFloats direct(16 * c);
        AlignedFloats work(16 * c);
        src.assign(x);
        (sign < 0 ? complexFftRadixForward_sse4
                  : complexFftRadixInverse_sse4)(src.data(), direct.data(), static_cast<std::int64_t>(8 * c),
                                                 fullTables.twiddles.data(), fullTables.index.data(), work.data());
        const std::vector<float> directFloats = direct.values();
        const std::vector<double> directValues(directFloats.begin(), directFloats.end());
        const std::vector<double> dft = interleave(complexDft(x, sign));

        for (bool split : {false, true})
        {
            SCOPED_TRACE(split ? "split source" : "interleaved source");
            AlignedFloats halves(16 * c);
            if (split)
            {
                AlignedFloats re(8 * c);
                AlignedFloats im(8 * c);
                re.assign(realParts(x));
                im.assign(imaginaryParts(x));
                for (std::size_t half : {0, 1})
                    subFftSplit(sign)(re.data() + 4 * half, im.data() + 4 * half, halves.data() + 8 * c * half,
                                      static_cast<std::int64_t>(c), subTables.twiddles.data(), subTables.index.data());
            }
            else
            {
                for (std::size_t half : {0, 1})
                    subFft(sign)(src.data() + 8 * half, halves.data() + 8 * c * half, static_cast<std::int64_t>(c),
                                 subTables.twiddles.data(), subTables.index.data(), work.data());
            }
            AlignedFloats out(16 * c);
            combine(sign)(halves.data(), out.data(), static_cast<std::int64_t>(c), static_cast<std::int64_t>(c),
                          fullTables.lastRadix8Section());
            EXPECT_LE(relativeDistance(out.values(), directValues), errorBound(m + 3));
            // Up to 8c = 512 both tables take their values from the one
            // quarter-wave sine table of 1024 points, and the same passes in
            // the same order give the radix FFT's very bits.
            if (m + 4 <= 10)
            {
                EXPECT_TRUE(sameBits(out.values(), directFloats));
            }
            EXPECT_LE(relativeDistance(out.values(), dft), errorBound(m + 3));
        }
    }
}

std::string compositionName(const ::testing::TestParamInfo<int>& info)
{
    return "c" + std::to_string(1 << info.param);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ComplexFftStride8CompositionSse4, ::testing::Values(6, 12), compositionName);
} // namespace
} // namespace complexFftStride8Test
