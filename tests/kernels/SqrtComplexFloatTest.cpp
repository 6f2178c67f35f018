// The complex float square roots, each set's own code: bit for bit against
// models of their paths on this processor's estimates (the SSE3 set's
// scalar head, blocks of eight by the estimate or exact, its tail; the SSE4
// set's one estimate path for every lane), within the refinement's error of
// the long double principal root, and the edge values with their signs.
// Non-zero values whose halved squared modulus is below the smallest normal
// float take their roots in double on every path.

#include "kernels/sse3/Kernels.h"
#include "kernels/sse4/Kernels.h"

#include "tests/kernels/support/FloatBits.h"
#include "tests/kernels/support/GuardedBuffer.h"
#include "tests/kernels/support/KernelTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace sqrt_complex_float_test
{
class SqrtComplexFloatSse3 : public KernelTest
{
protected:
    void SetUp() override
    {
        KernelTest::SetUp();
        if (!sse3Available())
            GTEST_SKIP() << "this processor does not run the sse3 set";
    }
};

class SqrtComplexFloatSse4 : public Sse4KernelTest
{
};

struct Root
{
    float re;
    float im;
};

constexpr float kSmallestNormal = 0x1p-126f;

bool tinyNonZero(float a, float b)
{
    const float ah = a * 0.5f;
    const float bh = b * 0.5f;
    return ah * ah + bh * bh < kSmallestNormal && (a != 0.0f || b != 0.0f);
}

// The double-precision root of a tiny value, ordered by sign bits (an SSE3
// block) or by comparisons (the SSE3 head, the SSE4 form).
Root tinyRoot(float a, float b, bool bySignBits)
{
    const double ad = static_cast<double>(a) * 0.5;
    const double bd = static_cast<double>(b) * 0.5;
    const double w = std::sqrt(std::fabs(ad) + std::sqrt(ad * ad + bd * bd));
    const double q = std::fabs(bd) / w;
    const bool wFirst = bySignBits ? !std::signbit(a) : 0.0 <= ad;
    const bool negate = bySignBits ? std::signbit(b) : !(0.0 <= bd);
    const float second = static_cast<float>(wFirst ? q : w);
    return {static_cast<float>(wFirst ? w : q), negate ? -second : second};
}

// ---- SSE3 model ----

Root sse3Head(float a0, float b0)
{
    if (tinyNonZero(a0, b0))
        return tinyRoot(a0, b0, false);
    const float a = a0 * 0.5f;
    const float b = b0 * 0.5f;
    const float r2 = a * a + b * b;
    if (r2 == 0.0f || std::isnan(r2))
        return {r2, r2};
    const float w = std::sqrt(std::sqrt(r2) + std::fabs(a));
    const float q = std::fabs(b) / w;
    const bool wFirst = a >= 0.0f;
    const float second = wFirst ? q : w;
    return {wFirst ? w : q, b >= 0.0f ? second : -second};
}

Root sse3BlockLane(float a0, float b0, bool exact)
{
    if (exact && tinyNonZero(a0, b0))
        return tinyRoot(a0, b0, true);
    const float a = a0 * 0.5f;
    const float b = b0 * 0.5f;
    const float r2 = a * a + b * b;
    float w;
    float q;
    if (exact)
    {
        w = std::sqrt(std::sqrt(r2) + std::fabs(a));
        q = std::fabs(b) / (w == 0.0f ? 0.5f : w);
    }
    else
    {
        const float y = reciprocalSqrtEstimate(r2);
        const float s = r2 * y;
        const float n = (y * s - 3.0f) * (s * -0.5f);
        const float t = n + std::fabs(a);
        const float yt = reciprocalSqrtEstimate(t);
        const float y1 = (yt * yt * t - 3.0f) * (yt * -0.5f);
        w = t * y1;
        q = std::fabs(b) * y1;
    }
    const bool wFirst = !std::signbit(a);
    const float second = wFirst ? q : w;
    return {wFirst ? w : q, std::signbit(b) ? -second : second};
}

// The values of z in blocks as the SSE3 kernel takes them for a destination
// at dstAt: the head value, blocks of eight, the last 1 to 7 as one block;
// a block is exact when one of its squared moduli is below 2^-126.
std::vector<Root> sse3Model(const std::vector<float>& z, std::uintptr_t dstAt)
{
    const std::size_t n = z.size() / 2;
    std::vector<Root> roots(n);
    std::size_t i = 0;
    if ((dstAt & 8) != 0)
    {
        roots[0] = sse3Head(z[0], z[1]);
        i = 1;
    }
    while (i < n)
    {
        const std::size_t count = std::min<std::size_t>(8, n - i);
        bool exact = false;
        for (std::size_t k = i; k < i + count; ++k)
        {
            const float a = z[2 * k] * 0.5f;
            const float b = z[2 * k + 1] * 0.5f;
            exact = exact || a * a + b * b < kSmallestNormal;
        }
        for (std::size_t k = i; k < i + count; ++k)
            roots[k] = sse3BlockLane(z[2 * k], z[2 * k + 1], exact);
        i += count;
    }
    return roots;
}

// ---- SSE4 model ----

Root sse4Lane(float a0, float b0)
{
    if (tinyNonZero(a0, b0))
        return tinyRoot(a0, b0, false);
    const float a = a0 * 0.5f;
    const float b = b0 * 0.5f;
    const float r2 = a * a + b * b;
    const bool zero = r2 == 0.0f;
    const float e = zero ? 3.0f : r2;
    const float y = reciprocalSqrtEstimate(e);
    const float s = e * y;
    const float n = (s * 0.5f) * (3.0f - y * s);
    const float t = std::fabs(a) + n;
    const float yt = reciprocalSqrtEstimate(t);
    const float y1 = zero ? 0.0f : (yt * 0.5f) * (3.0f - (t * yt) * yt);
    const float w = t * y1;
    const float q = std::fabs(b) * y1;
    const bool wFirst = 0.0f <= a;
    return {wFirst ? w : q, (wFirst ? q : w) * (0.0f <= b ? 1.0f : -1.0f)};
}

using ComplexFloatKernel = void (*)(const float* pSrc, float* pDst, int iNumComplex);

std::vector<Root> run(ComplexFloatKernel kernel, const std::vector<float>& z, std::size_t srcOffset,
                      std::size_t dstOffset, std::uintptr_t* dstAt = nullptr)
{
    GuardedBuffer src(z.size() * sizeof(float), srcOffset, GuardSide::after, 16);
    src.assign(z);
    GuardedBuffer dst(z.size() * sizeof(float), dstOffset, GuardSide::after, 16);
    dst.fill(0x5A);
    const int n = static_cast<int>(z.size() / 2);
    kernel(src.as<float>(), dst.as<float>(), n);
    EXPECT_TRUE(dst.guardsIntact());
    if (dstAt != nullptr)
        *dstAt = reinterpret_cast<std::uintptr_t>(dst.data());
    std::vector<Root> roots(static_cast<std::size_t>(n));
    for (std::size_t k = 0; k < roots.size(); ++k)
        roots[k] = {dst.get<float>(2 * k), dst.get<float>(2 * k + 1)};
    // In place at the destination's address: the same bits.
    dst.assign(z);
    kernel(dst.as<float>(), dst.as<float>(), n);
    for (std::size_t k = 0; k < roots.size(); ++k)
    {
        EXPECT_EQ(floatBits(dst.get<float>(2 * k)), floatBits(roots[k].re)) << "in place, value " << k;
        EXPECT_EQ(floatBits(dst.get<float>(2 * k + 1)), floatBits(roots[k].im)) << "in place, value " << k;
    }
    return roots;
}

// Random values of many magnitudes and both signs, with zeros of both signs,
// tiny values and values on the axes mixed in.
std::vector<float> mixedComplex(std::mt19937& rng, std::size_t count)
{
    std::uniform_real_distribution<float> exponent(-60.0f, 60.0f);
    std::uniform_int_distribution<int> pick(0, 23);
    const float specials[] = {0.0f, -0.0f, 1.0e-30f, -3.0e-41f, 0x1p-149f, -4.0f};
    std::vector<float> z(2 * count);
    for (float& v : z)
    {
        const int p = pick(rng);
        v = p < 6 ? specials[p] : std::exp2(exponent(rng)) * (p % 2 == 0 ? 1.0f : -1.0f);
    }
    return z;
}

// Within the refinement's error (a few parts in 2^22) of the principal root;
// a root in the subnormal range within its spacing.
void expectNearPrincipal(const std::vector<float>& z, const std::vector<Root>& roots, const char* what)
{
    for (std::size_t k = 0; k < roots.size(); ++k)
    {
        const std::complex<long double> exact = std::sqrt(std::complex<long double>(z[2 * k], z[2 * k + 1]));
        const long double tolerance = 8e-7L * std::abs(exact) + 1e-44L;
        EXPECT_LE(std::fabs(roots[k].re - exact.real()), tolerance)
            << what << ": sqrt(" << z[2 * k] << ", " << z[2 * k + 1] << ")";
        // On the negative real axis the sign of a zero imaginary part picks
        // the side of the cut by each path's own rule (the edge tests).
        const bool onAxis = z[2 * k + 1] == 0.0f;
        const long double im = onAxis ? std::fabs(roots[k].im) : roots[k].im;
        const long double exactIm = onAxis ? std::fabs(exact.imag()) : exact.imag();
        EXPECT_LE(std::fabs(im - exactIm), tolerance) << what << ": sqrt(" << z[2 * k] << ", " << z[2 * k + 1] << ")";
    }
}

void expectRoot(const Root& got, float re, float im, const char* what, float tolerance)
{
    EXPECT_NEAR(got.re, re, tolerance) << what;
    EXPECT_NEAR(got.im, im, tolerance) << what;
    EXPECT_EQ(std::signbit(got.im), std::signbit(im)) << what;
}

const std::vector<std::size_t> kDstOffsets = {0, 8, 4, 12, 1, 9};

TEST_F(SqrtComplexFloatSse3, FollowsItsPathsModelAtEveryLengthAndOffset)
{
    std::mt19937 rng(1141);
    for (int n = 1; n <= 40; ++n)
    {
        const std::vector<float> z = mixedComplex(rng, static_cast<std::size_t>(n));
        for (std::size_t dstOffset : kDstOffsets)
        {
            std::uintptr_t dstAt = 0;
            const std::vector<Root> roots = run(applySqrtComplexFloat_sse3, z, (dstOffset * 3) % 16, dstOffset, &dstAt);
            const std::vector<Root> model = sse3Model(z, dstAt);
            for (std::size_t k = 0; k < roots.size(); ++k)
            {
                ASSERT_EQ(floatBits(roots[k].re), floatBits(model[k].re))
                    << "sqrt(" << z[2 * k] << ", " << z[2 * k + 1] << "), value " << k << " of " << n;
                ASSERT_EQ(floatBits(roots[k].im), floatBits(model[k].im))
                    << "sqrt(" << z[2 * k] << ", " << z[2 * k + 1] << "), value " << k << " of " << n;
            }
            expectNearPrincipal(z, roots, "sse3");
        }
    }
}

TEST_F(SqrtComplexFloatSse3, EdgeValuesOnTheHeadAndInBlocks)
{
    // Nine values: the first is the head value at a destination with bit 3
    // set, the eight after it a block, by the estimate unless a zero or a
    // tiny value is in it.
    const float tolerance = 1e-6f;
    for (float filler : {5.0f, 0.0f})
    {
        std::vector<float> z = {3.0f, 4.0f};
        for (int k = 0; k < 8; ++k)
        {
            z.push_back(filler);
            z.push_back(1.0f);
        }
        // A zero makes the block exact.
        if (filler == 0.0f)
            z[17] = 0.0f;
        struct Case
        {
            float a, b, re, im;
        };
        const Case cases[] = {
            {3.0f, 4.0f, 2.0f, 1.0f}, {-4.0f, 0.0f, 0.0f, 2.0f}, {0.0f, -2.0f, 1.0f, -1.0f}, {0.0f, 0.0f, 0.0f, 0.0f}};
        for (const Case& c : cases)
        {
            z[0] = c.a;
            z[1] = c.b;
            z[6] = c.a;
            z[7] = c.b;
            const std::vector<Root> roots = run(applySqrtComplexFloat_sse3, z, 0, 8);
            EXPECT_EQ(roots[0].re, c.re) << "head " << c.a << ", " << c.b;
            EXPECT_EQ(roots[0].im, c.im) << "head " << c.a << ", " << c.b;
            expectRoot(roots[3], c.re, c.im, "in a block", tolerance);
        }
        // -4 - 0.0i: 0 + 2i as the head value, 0 - 2i in a block.
        z[0] = -4.0f;
        z[1] = -0.0f;
        z[6] = -4.0f;
        z[7] = -0.0f;
        const std::vector<Root> roots = run(applySqrtComplexFloat_sse3, z, 0, 8);
        expectRoot(roots[0], 0.0f, 2.0f, "head -4 - 0.0i", 0.0f);
        expectRoot(roots[3], 0.0f, -2.0f, "block -4 - 0.0i", tolerance);
    }
}

TEST_F(SqrtComplexFloatSse3, TinyValuesTakeDoubleOnEveryPath)
{
    // 1e-30 + 0i: 1e-15, not 0 (its halved squared modulus underflows).
    const long double expected = std::sqrt(static_cast<long double>(1.0e-30f));
    for (std::size_t dstOffset : {8u, 0u})
    {
        for (int n : {1, 3, 9, 12})
        {
            std::vector<float> z(2 * static_cast<std::size_t>(n), 2.0f);
            for (int at = 0; at < n; ++at)
            {
                std::vector<float> y = z;
                y[2 * static_cast<std::size_t>(at)] = 1.0e-30f;
                y[2 * static_cast<std::size_t>(at) + 1] = 0.0f;
                const std::vector<Root> roots = run(applySqrtComplexFloat_sse3, y, 0, dstOffset);
                EXPECT_NEAR(roots[static_cast<std::size_t>(at)].re, expected, expected * 1e-7L)
                    << "value " << at << " of " << n;
                EXPECT_EQ(roots[static_cast<std::size_t>(at)].im, 0.0f);
            }
        }
    }
    // A tiny imaginary part alone, negative: 0 - 1e-15i has root
    // sqrt(5e-16) (1 - i).
    const std::vector<float> z = {0.0f, -1.0e-30f, 1.0f, 1.0f};
    const std::vector<Root> roots = run(applySqrtComplexFloat_sse3, z, 0, 0);
    const float part = static_cast<float>(std::sqrt(0.5e-30L));
    EXPECT_NEAR(roots[0].re, part, part * 1e-6f);
    EXPECT_NEAR(roots[0].im, -part, part * 1e-6f);
}

TEST_F(SqrtComplexFloatSse4, EveryLaneByItsOneModelAtEveryLengthAndOffset)
{
    std::mt19937 rng(1142);
    for (int n = 1; n <= 40; ++n)
    {
        const std::vector<float> z = mixedComplex(rng, static_cast<std::size_t>(n));
        for (std::size_t dstOffset : kDstOffsets)
        {
            const std::vector<Root> roots = run(applySqrtComplexFloat_sse4, z, (dstOffset * 5) % 16, dstOffset);
            for (std::size_t k = 0; k < roots.size(); ++k)
            {
                const Root model = sse4Lane(z[2 * k], z[2 * k + 1]);
                ASSERT_EQ(floatBits(roots[k].re), floatBits(model.re))
                    << "sqrt(" << z[2 * k] << ", " << z[2 * k + 1] << "), value " << k << " of " << n;
                ASSERT_EQ(floatBits(roots[k].im), floatBits(model.im))
                    << "sqrt(" << z[2 * k] << ", " << z[2 * k + 1] << "), value " << k << " of " << n;
            }
            expectNearPrincipal(z, roots, "sse4");
        }
    }
}

TEST_F(SqrtComplexFloatSse4, EdgeValuesAtEveryPositionWithTheirSigns)
{
    struct Case
    {
        float a, b, re, im;
    };
    const long double tinyRootValue = std::sqrt(static_cast<long double>(1.0e-30f));
    const Case cases[] = {{3.0f, 4.0f, 2.0f, 1.0f},
                          {-4.0f, 0.0f, 0.0f, 2.0f},
                          {0.0f, -2.0f, 1.0f, -1.0f},
                          {0.0f, 0.0f, 0.0f, 0.0f},
                          {0.0f, -0.0f, 0.0f, 0.0f},
                          {-4.0f, -0.0f, 0.0f, 2.0f},
                          {1.0e-30f, 0.0f, static_cast<float>(tinyRootValue), 0.0f}};
    for (const Case& c : cases)
    {
        for (int n = 1; n <= 9; ++n)
        {
            for (int at = 0; at < n; ++at)
            {
                std::vector<float> z(2 * static_cast<std::size_t>(n), 7.0f);
                z[2 * static_cast<std::size_t>(at)] = c.a;
                z[2 * static_cast<std::size_t>(at) + 1] = c.b;
                for (std::size_t dstOffset : {0u, 8u})
                {
                    const std::vector<Root> roots = run(applySqrtComplexFloat_sse4, z, 0, dstOffset);
                    const float tolerance = std::max(std::fabs(c.re), std::fabs(c.im)) * 1e-6f;
                    expectRoot(roots[static_cast<std::size_t>(at)], c.re, c.im, "sse4 edge", tolerance);
                }
            }
        }
    }
}

TEST_F(SqrtComplexFloatSse4, LengthsOneToFiveGiveTheSameValuesWithAndWithoutBitThree)
{
    std::mt19937 rng(1143);
    const std::vector<float> z = mixedComplex(rng, 5);
    for (int n = 1; n <= 5; ++n)
    {
        const std::vector<float> prefix(z.begin(), z.begin() + 2 * n);
        const std::vector<Root> aligned = run(applySqrtComplexFloat_sse4, prefix, 0, 0);
        const std::vector<Root> shifted = run(applySqrtComplexFloat_sse4, prefix, 0, 8);
        for (std::size_t k = 0; k < aligned.size(); ++k)
        {
            EXPECT_EQ(floatBits(aligned[k].re), floatBits(shifted[k].re)) << n << " values, value " << k;
            EXPECT_EQ(floatBits(aligned[k].im), floatBits(shifted[k].im)) << n << " values, value " << k;
        }
    }
}
} // namespace sqrt_complex_float_test
