// Dot products against a model of each alignment branch's grouping, the
// complex products against their formula, and the packed-spectrum product
// against the portable operation.

#include "dsp/vectorops/GenericVectorOps.h"
#include "tests/kernels/ReductionTestSupport.h"
#include "tests/kernels/support/FloatBits.h"
#include "tests/kernels/support/KernelSets.h"
#include "tests/kernels/support/Sweep.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace productKernelsTest
{
namespace
{
using Values = std::vector<float>;

// The dot product's grouping for arrays whose first elements sit offsetA and
// offsetB bytes past a 16-byte boundary; loadsUnaligned: the SSE3 set's
// branches for arrays not both on their boundary.
float modelDot(const Values& a, const Values& b, std::size_t offsetA, std::size_t offsetB, bool loadsUnaligned)
{
    // Float addition is not associative, so this repeats the order in which partial sums build up;
    // a plain running sum could differ from a kernel in the last bits.
    const std::size_t n = a.size();
    // Below 16 elements the offsets play no part. An odd last product joins the odd sum here,
    // whereas the pairs step for longer arrays puts it in lane 0: for n = 3 the result is (p1 +
    // p2) + p0.
    if (n <= 15)
    {
        float even = 0.0f;
        float odd = 0.0f;
        std::size_t i = 0;
        for (; n - i >= 2; i += 2)
        {
            even += a[i] * b[i];
            odd += a[i + 1] * b[i + 1];
        }
        if (n > i)
            odd += a[i] * b[i];
        return odd + even;
    }
    // Four accumulators of four lanes. Lanes a branch never touches stay zero, so one final
    // reduction serves every branch.
    float acc[4][4] = {};
    const Values* x = &a;
    const Values* y = &b;
    // Reads through x and y at each call, so a later swap of the two pointers also changes what
    // the steps below multiply.
    const auto product = [&](std::size_t i) { return (*x)[i] * (*y)[i]; };
    // Takes i by value and finishes the array from there, using only lanes 0 and 1 of the first
    // accumulator.
    const auto pairs = [&](std::size_t i) {
        for (; n - i >= 2; i += 2)
        {
            acc[0][0] += product(i);
            acc[0][1] += product(i + 1);
        }
        if (n > i)
            acc[0][0] += product(i);
    };
    // Accumulators are added lane by lane in the order (0 + 1) + (2 + 3), then the odd lanes and
    // the even lanes, then those two sums. Any other order may round differently.
    const auto result = [&] {
        float lane[4];
        for (int l = 0; l < 4; ++l)
            lane[l] = (acc[0][l] + acc[1][l]) + (acc[2][l] + acc[3][l]);
        return (lane[1] + lane[3]) + (lane[0] + lane[2]);
    };
    // Only the position within 16 bytes matters: an offset of 20 behaves as 4.
    offsetA %= 16;
    offsetB %= 16;
    std::size_t i = 0;
    // Shares i with the enclosing code, so it continues after whatever a head loop has consumed.
    // Sixteen products go to the sixteen lanes per round; the remaining 0 to 15 go through pairs.
    // From i = 0, n = 70 gives four rounds and three pairs.
    const auto body = [&] {
        for (; n - i >= 16; i += 16)
            for (int j = 0; j < 4; ++j)
                for (int l = 0; l < 4; ++l)
                    acc[j][l] += product(i + 4 * j + l);
        pairs(i);
        return result();
    };
    if (loadsUnaligned)
    {
        if ((offsetA | offsetB) == 0)
            return body();
        // The second array is to reach its boundary; off the 4-byte grid it
        // never does, and every product goes into lane 0.
        if (offsetB % 4 != 0 && offsetA % 4 == 0)
        {
            std::swap(x, y);
            std::swap(offsetA, offsetB);
        }
        // The i < n bound is essential: with both arrays off the grid, as at offsets 2 and 2, the
        // boundary never comes, the loop takes the whole array and body finds nothing left.
        for (; i < n && (offsetB + 4 * i) % 16 != 0; ++i)
            acc[0][0] += product(i);
        return body();
    }
    // One array off the 4-byte grid is enough to send every product through lanes 0 and 1,
    // whatever the length.
    if ((offsetA | offsetB) % 4 != 0)
    {
        pairs(0);
        return result();
    }
    if (offsetA == offsetB)
    {
        // No bound on n is needed: the offset is a multiple of 4 and n is at least 16, so at most
        // three products are taken. Offset 4 takes three, offset 0 none.
        for (; (offsetA + 4 * i) % 16 != 0; ++i)
            acc[0][0] += product(i);
        return body();
    }
    // The offsets differ, so at most one is zero. Making the aligned array the second one leaves
    // the next loop nothing to do.
    if (offsetA == 0)
    {
        std::swap(x, y);
        std::swap(offsetA, offsetB);
    }
    for (; (offsetB + 4 * i) % 16 != 0; ++i)
        acc[0][0] += product(i);
    // One group of four goes into the first accumulator before the main loop, which adds to that
    // same accumulator again.
    for (int l = 0; l < 4; ++l)
        acc[0][l] += product(i + l);
    i += 4;
    // How many floats x lies past a boundary while y is on one, 1 to 3 here. Offsets 4 and 8: two
    // head products and the group give i = 6, and (4 + 24) % 16 / 4 = 3.
    const std::size_t shift = (offsetA + 4 * i) % 16 / 4;
    // The condition means i - shift + 16 <= n: the sixteen floats starting at x's boundary before
    // i still fit in the array. Yet a round consumes only twelve, so the fourth accumulator stays
    // zero. With shift 3 and n = 20, i goes from 6 to 18 and pairs takes the last two.
    for (; n - i >= 16 - shift; i += 12)
        for (int j = 0; j < 3; ++j)
            for (int l = 0; l < 4; ++l)
                acc[j][l] += product(i + 4 * j + l);
    pairs(i);
    return result();
}

// Every set's products: known results and the formula's bits.
class Product : public KernelSetTest
{
};

// The dot product: the grouping of each alignment branch, the AVX and SSE4
// sets' one, decides the last bits.
TEST_P(Product, DotProductFollowsTheGroupingOfEachAlignment)
{
    const ProductFamily& ops = set().product;
    std::mt19937 rng(17);
    std::vector<int> lengths;
    // Every length to 70 crosses the switch at 16 and meets each possible tail of the 16- and
    // 12-element rounds.
    for (int n = 1; n <= 70; ++n)
        lengths.push_back(n);
    for (int n : {255, 1021, 1024})
        lengths.push_back(n);
    // The four grid positions, one off the grid, and 20, which must group as 4 does.
    const std::size_t offsets[] = {0, 4, 8, 12, 2, 16 + 4};
    for (int n : lengths)
    {
        const Values a = uniformFloats(rng, static_cast<std::size_t>(n));
        const Values b = uniformFloats(rng, static_cast<std::size_t>(n));
        for (std::size_t offsetA : offsets)
        {
            for (std::size_t offsetB : offsets)
            {
                // Each array once with the page after it and once with the
                // page before: the realigned loads stay within both.
                for (GuardSide sideA : {GuardSide::after, GuardSide::before})
                {
                    const GuardSide sideB = sideA == GuardSide::after ? GuardSide::before : GuardSide::after;
                    SCOPED_TRACE(testing::Message() << "length " << n << ", offsets " << offsetA << " and " << offsetB
                                                    << (sideA == GuardSide::after ? ", pages after and before"
                                                                                  : ", pages before and after"));
                    const GuardedBuffer bufferA = placedCopy(a, offsetA, sideA);
                    const GuardedBuffer bufferB = placedCopy(b, offsetB, sideB);
                    float result = 0.0f;
                    ASSERT_EQ(ops.dotProduct(bufferA.as<float>(), bufferB.as<float>(), n, &result), kernelOk);
                    // Compared as bits, since a tolerance would accept a wrong grouping.
                    ASSERT_EQ(floatBits(result), floatBits(modelDot(a, b, offsetA, offsetB, ops.dotLoadsUnaligned)));
                }
            }
        }
    }
}

TEST_P(Product, DotProductsOfKnownArrays)
{
    // Small integers sum exactly in any order, so plain equality holds at every offset: 4 + 10 +
    // 18 = 32 and 16 * 2 = 32. The lengths 3 and 16 lie on either side of the short-array limit.
    const ProductFamily& ops = set().product;
    for (std::size_t offset : {0u, 4u, 8u, 2u})
    {
        const GuardedBuffer a = placedCopy(Values{1, 2, 3}, offset);
        const GuardedBuffer b = placedCopy(Values{4, 5, 6}, 12);
        float result = 0.0f;
        ops.dotProductFloat(a.as<float>(), b.as<float>(), 3, &result);
        EXPECT_EQ(result, 32.0f);
        const GuardedBuffer ones = placedCopy(Values(16, 1.0f), offset);
        const GuardedBuffer twos = placedCopy(Values(16, 2.0f), 8);
        ops.dotProductFloat(ones.as<float>(), twos.as<float>(), 16, &result);
        EXPECT_EQ(result, 32.0f);
    }
}

// (ar * br - ai * bi, ai * br + ar * bi), a the first factor.
void complexOracle(const Values& a, Values& b, int pairs)
{
    for (std::size_t k = 0; k < static_cast<std::size_t>(pairs); ++k)
    {
        // Both parts of b are read before either is written, because the second result still needs
        // the old real part.
        const float ar = a[2 * k];
        const float ai = a[2 * k + 1];
        const float br = b[2 * k];
        const float bi = b[2 * k + 1];
        b[2 * k] = ar * br - ai * bi;
        b[2 * k + 1] = ai * br + ar * bi;
    }
}

TEST_P(Product, ComplexProductsFollowTheFormulaAtEveryAlignment)
{
    const ProductFamily& ops = set().product;
    sweepAgainstOracle(
        {{ArrayRole::inOut, 2}, {ArrayRole::input, 2}},
        [&ops](float* const* p, int n) { ops.multiplyInPlaceComplexFloat(p[1], p[0], static_cast<unsigned>(n)); },
        [](SweepValues& v, int n) { complexOracle(v[1], v[0], n); });
    sweepAgainstOracle(
        {{ArrayRole::output, 2}, {ArrayRole::input, 2}, {ArrayRole::input, 2}},
        [&ops](float* const* p, int n) { ops.multiplyComplexFloat(p[1], p[2], p[0], static_cast<unsigned>(n)); },
        [](SweepValues& v, int n) {
            // The oracle overwrites its second factor, so that factor is copied to the output
            // first and v[2] keeps its input values.
            v[0] = v[2];
            complexOracle(v[1], v[0], n);
        });
}

TEST_P(Product, ComplexProductsOfKnownPairs)
{
    const ProductFamily& ops = set().product;
    // (1 + 2i)(3 + 4i) = (3 - 8) + (4 + 6)i.
    Values dst{3, 4};
    ops.multiplyInPlaceComplexFloat(Values{1, 2}.data(), dst.data(), 1);
    EXPECT_EQ(dst, (Values{-5, 10}));

    // Multiplying by i turns (x, y) into (-y, x); five pairs, one step and one alone.
    const Values i{0, 1, 0, 1, 0, 1, 0, 1, 0, 1};
    Values xy{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    ops.multiplyInPlaceComplexFloat(i.data(), xy.data(), 5);
    EXPECT_EQ(xy, (Values{-2, 1, -4, 3, -6, 5, -8, 7, -10, 9}));

    // Out of place into either source equals in place.
    std::mt19937 rng(19);
    const Values a = uniformFloats(rng, 22);
    const Values b = uniformFloats(rng, 22);
    // Eleven pairs, an odd count. This in-place result is the reference for both aliased calls
    // below.
    Values inPlace = b;
    ops.multiplyInPlaceComplexFloat(a.data(), inPlace.data(), 11);
    Values intoFirst = a;
    ops.multiplyComplexFloat(intoFirst.data(), b.data(), intoFirst.data(), 11);
    Values intoSecond = b;
    ops.multiplyComplexFloat(a.data(), intoSecond.data(), intoSecond.data(), 11);
    EXPECT_EQ(intoFirst, inPlace);
    EXPECT_EQ(intoSecond, inPlace);
}

TEST_P(Product, SpectrumProductOfShortSpectra)
{
    const ProductFamily& ops = set().product;
    struct Case
    {
        Values src;
        Values dst;
        Values expected;
    };
    // With an even length, elements 0 and 1 are two independent real products and complex pairs
    // start at element 2. In the last case (0, 1) * (8, 9) = (-9, 8) and (1, 1) * (1, -1) = (2,
    // 0).
    const Case cases[] = {
        {{2}, {3}, {6}},
        {{2, 5}, {3, 7}, {6, 35}},
        // Odd: element 0 real, then one pair (1, 2) * (3, 4).
        {{2, 1, 2}, {3, 3, 4}, {6, -5, 10}},
        {{2, 5, 1, 2}, {3, 7, 3, 4}, {6, 35, -5, 10}},
        {{2, 5, 1, 2, 0, 1, 1, 1}, {3, 7, 3, 4, 8, 9, 1, -1}, {6, 35, -5, 10, -9, 8, 2, 0}},
    };
    for (const Case& c : cases)
    {
        Values dst = c.dst;
        EXPECT_EQ(ops.multiplySpectrum(c.src.data(), dst.data(), static_cast<int>(dst.size())), kernelOk);
        EXPECT_EQ(dst, c.expected) << c.src.size() << " floats";
    }
}

TEST_P(Product, SpectrumProductEqualsThePortableOperation)
{
    const ProductFamily& ops = set().product;
    sweepAgainstOracle(
        {{ArrayRole::inOut}, {ArrayRole::input}},
        [&ops](float* const* p, int n) {
            // A length of zero must be refused with a status, not accepted as an empty product.
            EXPECT_EQ(ops.multiplySpectrum(p[1], p[0], n), n > 0 ? kernelOk : kernelBadLength);
        },
        [](SweepValues& v, int n) {
            if (n % 2 == 0)
            {
                // The portable operation takes half the number of floats, so it can stand in for
                // even lengths only.
                genericOps::multiplySpectrum(v[0].data(), v[1].data(), n / 2);
                return;
            }
            v[0][0] *= v[1][0];
            // The oracle expects pairs from index 0, while an odd spectrum has them from index 1,
            // hence the shifted copies and the copy back. For n = 1 they are empty.
            Values pairs(v[0].begin() + 1, v[0].end());
            complexOracle(Values(v[1].begin() + 1, v[1].end()), pairs, (n - 1) / 2);
            std::copy(pairs.begin(), pairs.end(), v[0].begin() + 1);
        });
}

INSTANTIATE_FOR_EVERY_KERNEL_SET_WITH(Product, product.dotProduct);
} // namespace
} // namespace productKernelsTest
