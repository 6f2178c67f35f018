#include "chords/decoder/UniformTransitionStep.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace uniformTransitionStepTest
{
namespace
{
// The step as the decoder takes it over a full table of weights: sources in
// order, each target replaced only by a strictly larger product.
void referenceStep(const std::vector<float>& previous, const std::vector<float>& emission, float stay, float move,
                   std::vector<float>& current, std::vector<std::int32_t>& back)
{
    const int n = static_cast<int>(previous.size());
    for (int k = 0; k < n; ++k)
    {
        current[k] = (k == 0 ? stay : move) * previous[0] * emission[k];
        back[k] = 0;
    }
    for (int l = 1; l < n; ++l)
        for (int k = 0; k < n; ++k)
        {
            const float p = (l == k ? stay : move) * previous[l] * emission[k];
            if (p > current[k])
            {
                current[k] = p;
                back[k] = l;
            }
        }
}

// Bit for bit, but that any NaN equals any other: which operand's NaN a
// product passes on is the compiler's choice of operand order.
bool sameBits(float a, float b)
{
    return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof a) == 0;
}
} // namespace

// Values chosen to make products tie: neighbouring floats whose products
// with an emission round to one value, products that underflow to the same
// subnormal or to 0, and, in every fourth trial, values that are negative,
// signed zeros, infinite or NaN. Every held value and back-pointer must be
// the reference's, bit for bit (NaN as NaN).
TEST(UniformTransitionStep, GivesTheFullTableStepBitForBit)
{
    const float one = 1.0f;
    const float below = std::nextafter(one, 0.0f);
    const float belowBelow = std::nextafter(below, 0.0f);
    const float subnormal = std::numeric_limits<float>::denorm_min() * 3.0f;
    const std::vector<float> plain = {0.0f, subnormal, 1e-38f, 1e-20f, 0.3f, 0.7f, belowBelow, below, one, 1.5f};
    std::vector<float> odd = plain;
    odd.insert(odd.end(),
               {-0.0f, -0.25f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()});
    const float weights[][2] = {{1.0f, 0.0f}, {0.018f, 0.0074f}, {0.7f, 0.7f}, {one, below}, {0.0f, 0.5f}};
    std::mt19937 rng(3);
    for (int trial = 0; trial < 3000; ++trial)
    {
        const std::vector<float>& values = trial % 4 == 3 ? odd : plain;
        std::uniform_int_distribution<std::size_t> pick(0, values.size() - 1);
        const int n = 1 + trial % 13;
        std::vector<float> previous(static_cast<std::size_t>(n));
        std::vector<float> emission(static_cast<std::size_t>(n));
        for (float& x : previous)
            x = values[pick(rng)];
        for (float& x : emission)
            x = values[pick(rng)];
        const float stay = weights[trial % 5][0];
        const float move = weights[trial % 5][1];

        std::vector<float> expected(static_cast<std::size_t>(n));
        std::vector<std::int32_t> expectedBack(static_cast<std::size_t>(n));
        referenceStep(previous, emission, stay, move, expected, expectedBack);
        std::vector<float> weighted(static_cast<std::size_t>(n));
        std::vector<float> current(static_cast<std::size_t>(n));
        std::vector<std::int32_t> back(static_cast<std::size_t>(n), -1);
        stepUniformTransitions(previous.data(), emission.data(), n, stay, move, weighted.data(), current.data(),
                               back.data());
        for (int k = 0; k < n; ++k)
        {
            ASSERT_TRUE(sameBits(current[k], expected[k])) << "trial " << trial << ", target " << k;
            ASSERT_EQ(back[k], expectedBack[k]) << "trial " << trial << ", target " << k;
        }
    }
}

} // namespace uniformTransitionStepTest
