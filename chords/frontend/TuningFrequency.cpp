#include "chords/frontend/TuningFrequency.h"

#include "dsp/base/NumericHelpers.h"
#include "dsp/vectorops/VectorOps.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kHalfSemitoneInOctaves = 1.0f / 24.0f;

constexpr float kBinsPerSemitone = 3.0f;
constexpr int kGridSize = 100;
constexpr float kEmptyBand = -7.0f;

// Function-local, so that the bounds are there for static initialisers too.
double lowestAccepted()
{
    static const double bound = 440.0 * std::pow(2.0, -static_cast<double>(kHalfSemitoneInOctaves));
    return bound;
}

double highestAccepted()
{
    static const double bound = 440.0 * std::pow(2.0, static_cast<double>(kHalfSemitoneInOctaves));
    return bound;
}

// The float nearest to bound on the accepted side.
float acceptedFloat(double bound, float inwards)
{
    float f = static_cast<float>(bound);
    if (!isAcceptedTuningFrequency(f))
        f = std::nextafter(f, inwards);
    return f;
}
} // namespace

bool isAcceptedTuningFrequency(float frequency)
{
    const double f = frequency;
    return f >= lowestAccepted() && f <= highestAccepted();
}

float clampTuningFrequency(float frequency)
{
    if (std::isnan(frequency))
        return 440.0f;
    return std::clamp(frequency, acceptedFloat(lowestAccepted(), 440.0f), acceptedFloat(highestAccepted(), 440.0f));
}

int computeTuningShift(float tuningFrequency)
{
    // log2(0) would ask for a shift of -2 bands; no known tuning moves nothing.
    if (!isAcceptedTuningFrequency(tuningFrequency))
        return 0;

    // The tuning's distance from the A below it, in semitones, in [-0.5, 0.5).
    float c = std::fmod(std::log2(tuningFrequency / 27.5f) * 12.0f, 1.0f);
    if (c >= 0.5f)
        c = static_cast<float>(static_cast<double>(c) - 1.0);

    // The hundredth of a semitone at or just below c.
    float grid[kGridSize];
    float distance[kGridSize];
    linspace(grid, kGridSize, -0.5f, 0.5f, false);
    std::copy_n(grid, kGridSize, distance);
    vectorOps.addConstant(distance, -c, kGridSize);
    vectorOps.applyAbs(distance, kGridSize);
    float smallest;
    int index;
    findMinimum(distance, kGridSize, smallest, index);
    if (grid[index] > c && index > 0)
        --index;

    return static_cast<int>(std::round(kBinsPerSemitone * grid[index]));
}

void applyTuningShift(float* frames, int numFrames, int numBands, int shift)
{
    if (shift == 0 || numBands <= 0)
        return;
    const int n = std::min(shift > 0 ? shift : -shift, numBands);
    for (int i = 0; i < numFrames; ++i)
    {
        float* v = frames + static_cast<std::ptrdiff_t>(i) * numBands;
        if (shift > 0)
        {
            std::copy(v + n, v + numBands, v);
            std::fill(v + numBands - n, v + numBands, kEmptyBand);
        }
        else
        {
            std::copy_backward(v, v + numBands - n, v + numBands);
            std::fill(v, v + n, kEmptyBand);
        }
    }
}
