/*
 * Checks the complex vector's interleaved storage, its resizing and its product with a real weight
 * array. The random test sums the same products in double and allows the float result an error
 * scaled to their magnitude; the others expect exact values for cleared, empty and failed states.
 */
#include "dsp/buffers/ComplexVector.h"
#include "dsp/buffers/FloatArray.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <new>
#include <random>

TEST(ComplexVector, DotRealMatchesDoubleSumsOverTheCommonLength)
{
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    ComplexVector v;
    v.resize(180);
    for (int i = 0; i < 180; ++i)
    {
        *v.at(i).first = dist(rng);
        *v.at(i).second = dist(rng);
    }
    // Longer, equal and shorter weight vectors: only the common part counts.
    for (int weightCount : {200, 180, 37, 0})
    {
        FloatArray weights;
        weights.allocate(weightCount);
        for (int k = 0; k < weightCount; ++k)
            weights[k] = dist(rng);
        const int n = std::min(weightCount, 180);
        double re = 0.0;
        double im = 0.0;
        double magnitude = 0.0;
        for (int k = 0; k < n; ++k)
        {
            re += static_cast<double>(weights[k]) * *v.at(k).first;
            im += static_cast<double>(weights[k]) * *v.at(k).second;
            magnitude += std::fabs(weights[k]) * (std::fabs(*v.at(k).first) + std::fabs(*v.at(k).second));
        }
        // Starts at values other than the expected sums, so an output left unwritten fails even
        // when there are no weights.
        float out[2] = {-1.0f, -1.0f};
        EXPECT_EQ(v.dotReal(out, weights), out);
        // Rounding error grows with the number of terms and the sum of their absolute values, not
        // with the result, which may cancel to nearly zero. With no weights the bound is 0, so
        // both sums must be exactly 0.
        const double bound = (n + 1) * FLT_EPSILON * magnitude;
        EXPECT_NEAR(out[0], re, bound) << weightCount;
        EXPECT_NEAR(out[1], im, bound) << weightCount;
    }
}

TEST(ComplexVector, ResizeGivesInterleavedZerosAndDropsOldContents)
{
    ComplexVector v;
    v.resize(3);
    ASSERT_EQ(v.getCount(), 3);
    float* base = v.at(0).first;
    EXPECT_EQ(v.at(0).second, base + 1);
    EXPECT_EQ(v.at(1).first, base + 2);
    EXPECT_EQ(v.at(1).second, base + 3);
    *v.at(1).first = 2.0f;
    *v.at(1).second = -3.0f;
    // Six floats less the two just written leave four zeros.
    EXPECT_EQ(std::count(base, base + 6, 0.0f), 4);

    // Element 1 held 2 and -3, so contents kept while shrinking would show.
    v.resize(2);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(*v.at(i).first, 0.0f);
        EXPECT_EQ(*v.at(i).second, 0.0f);
    }
}

TEST(ComplexVector, EmptyVectorSumsToZero)
{
    ComplexVector v;
    v.resize(0);
    EXPECT_EQ(v.getCount(), 0);
    FloatArray weights;
    weights.allocate(4);
    std::fill(weights.data, weights.data + 4, 1.0f);
    float out[2] = {5.0f, 5.0f};
    v.dotReal(out, weights);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[1], 0.0f);
}

TEST(ComplexVector, FailedResizeLeavesItEmpty)
{
    ComplexVector v;
    v.resize(4);
    EXPECT_THROW(v.resize(-1), std::bad_alloc);
    EXPECT_EQ(v.getCount(), 0);
    // This is 2^30 elements, hence 2^31 floats, one more than an int can count.
    EXPECT_THROW(v.resize(INT_MAX / 2 + 1), std::bad_alloc);
    EXPECT_EQ(v.getCount(), 0);
    FloatArray weights;
    weights.allocate(4);
    float out[2] = {5.0f, 5.0f};
    v.dotReal(out, weights);
    EXPECT_EQ(out[0], 0.0f);
}
