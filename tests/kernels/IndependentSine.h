#pragma once

#include <cstdint>

// The sine table of resolution 2^d read independently of the set-up's
// builders: sin(2 pi t / 2^d) by the symmetries of each half period,
// negatives formed as 0 - x so that no zero is negative.
class IndependentSine
{
public:
    IndependentSine(const float* sine, int order) : m_sine(sine), m_period(std::int64_t{1} << order) {}

    float sin(std::int64_t t) const
    {
        t %= m_period;
        const std::int64_t half = m_period / 2;
        if (t > half)
            return 0.0f - sinOfHalf(t - half);
        return sinOfHalf(t);
    }

    float cos(std::int64_t t) const { return sin(t + m_period / 4); }

private:
    // 0 <= t <= half: rising to the quarter, then falling.
    float sinOfHalf(std::int64_t t) const { return t <= m_period / 4 ? m_sine[t] : m_sine[m_period / 2 - t]; }

    const float* m_sine;
    std::int64_t m_period;
};
