#pragma once

namespace oParamEQ
{
// Length of the equaliser's table of denormal noise; a power of two.
inline constexpr int kNoiseLength = 512;

// One channel of the equaliser's biquad as a value: its coefficients, its
// state and the noise table. The filter's chain of dependent operations
// leaves most of the processor idle, so a caller with work of its own per
// filtered sample (the bass measure's moving sum) runs the steps inside its
// loop rather than after a pass of process.
struct BiquadSteps
{
    float b0;
    float b1;
    float b2;
    float a1;
    float a2;
    float s1;
    float s2;
    const float* noise;

    // The output for input x at position k of a block, in transposed direct
    // form II; the noise restarts at entry 0 with every block.
    template <bool kWithNoise>
    float next(float x, int k)
    {
        if constexpr (kWithNoise)
            x += noise[k & (kNoiseLength - 1)];
        const float y = b0 * x + s1;
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
        return y;
    }
};
} // namespace oParamEQ
