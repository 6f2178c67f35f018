/*
 * Builds repeatable test signals and streams them through an extractor. The generators return one
 * channel each, which callers can mix before passing equally long channels to the feeding
 * function. That function ends the stream itself, so results are read after it returns.
 */
#include "tests/chords/FrontEndSignals.h"

#include "chords/frontend/ChromagramExtractor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace chordstest
{
namespace
{
constexpr double kPi = std::numbers::pi;
}

Signal noise(int length, float amplitude, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(-amplitude, amplitude);
    Signal s(static_cast<std::size_t>(length));
    for (float& x : s)
        x = u(rng);
    return s;
}

Signal sine(int length, float rate, double frequency, float amplitude)
{
    Signal s(static_cast<std::size_t>(length));
    for (int i = 0; i < length; ++i)
        s[i] = amplitude * static_cast<float>(std::sin(2.0 * kPi * frequency * i / rate));
    return s;
}

Signal harmonicNotes(int length, float rate, double tuningFrequency)
{
    Signal s(static_cast<std::size_t>(length), 0.0f);
    for (int note : {-24, -17, -10, -5, 0, 4, 7, 12, 19})
    {
        const double f0 = tuningFrequency * std::pow(2.0, note / 12.0);
        for (int h = 1; h <= 5; ++h)
        {
            // The peaks add up to at most 9 * 0.04 * (1 + 1/2 + 1/3 + 1/4 + 1/5), about 0.82, so
            // the sum stays within full scale.
            const double amplitude = 0.04 / h;
            for (int i = 0; i < length; ++i)
                s[i] += static_cast<float>(amplitude * std::sin(2.0 * kPi * f0 * h * i / rate));
        }
    }
    return s;
}

void analyse(ChromagramExtractor& extractor, const std::vector<Signal>& channels, const std::vector<int>& blockSizes)
{
    const int length = static_cast<int>(channels[0].size());
    std::vector<const float*> pointers(channels.size());
    int done = 0;
    for (std::size_t b = 0; done < length; ++b)
    {
        // The last block is cut to what remains. Sizes must be positive, or the loop may not
        // advance.
        const int n = std::min(blockSizes[b % blockSizes.size()], length - done);
        for (std::size_t ch = 0; ch < channels.size(); ++ch)
            pointers[ch] = channels[ch].data() + done;
        // A failure returns from this function only, without finishing the extractor; the caller
        // carries on.
        ASSERT_TRUE(extractor.processAudio(pointers.data(), n));
        done += n;
    }
    extractor.finish();
}
} // namespace chordstest
