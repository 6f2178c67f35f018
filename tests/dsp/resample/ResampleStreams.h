/*
 * Feeds resampler tests: it owns an instance, pushes a signal through it block by block and builds
 * the signals and block lists to push. A test constructs an OwnedResampler, looks at its status,
 * then passes the instance to resampleInBlocks with block sizes that uniformBlocks can supply. The
 * output of the calls is joined into one stream, so runs with different block sizes can be
 * compared sample by sample.
 */
#pragma once

#include "dsp/base/StatusCodes.h"
#include "dsp/resample/ResampleBase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <string>
#include <vector>

// A resampler owned for the length of a test.
template <typename Sample>
class OwnedResampler
{
public:
    OwnedResampler(int order, int maxFrames, int channels)
    {
        // The sample format follows from the size of Sample alone: a four-byte type selects float,
        // any other size 16-bit integers.
        const int type = sizeof(Sample) == sizeof(float) ? CResampleBase::kFloatSamples : CResampleBase::kInt16Samples;
        status = resampleCreateInstance(&instance, order, maxFrames, channels, type, 1);
    }
    ~OwnedResampler() { resampleDestroyInstance(&instance); }
    // A copy would destroy the same instance a second time.
    OwnedResampler(const OwnedResampler&) = delete;
    OwnedResampler& operator=(const OwnedResampler&) = delete;

    CResampleBase* instance = nullptr;
    int status = -1;
};

// The output stream of a resampler fed `input` (interleaved) in blocks of the
// given sizes, and the count of every call. Each count is checked against the
// instance's own prediction before the call.
template <typename Sample>
struct ResampledStream
{
    std::vector<Sample> samples;
    std::vector<int> counts;
};

template <typename Sample>
ResampledStream<Sample> resampleInBlocks(CResampleBase* resampler, const std::vector<Sample>& input, int channels,
                                         float inRate, float outRate, const std::vector<int>& blocks)
{
    ResampledStream<Sample> stream;
    // Never below 1, so a falling rate still gets a buffer as long as its input. At 44100 to 5512,
    // 100 mono frames get (100 * 1 + 64) * 1 = 164 samples.
    const double factor = std::max(1.0, static_cast<double>(outRate) / inRate);
    std::size_t consumed = 0;
    for (int frames : blocks)
    {
        std::vector<Sample> out(static_cast<std::size_t>((frames * factor + 64) * channels));
        const int predicted = resampler->getOutputLength(frames, inRate, outRate);
        const int count = resampleProcess(resampler, input.data() + consumed * channels, out.data(), inRate, outRate,
                                          channels, frames);
        EXPECT_EQ(count, predicted);
        stream.samples.insert(stream.samples.end(), out.begin(),
                              out.begin() + static_cast<std::ptrdiff_t>(count) * channels);
        stream.counts.push_back(count);
        consumed += static_cast<std::size_t>(frames);
    }
    return stream;
}

// Block sizes summing to totalFrames.
inline std::vector<int> uniformBlocks(int totalFrames, int blockFrames)
{
    // The remainder becomes a shorter last block: 10 frames in blocks of 4 give 4, 4, 2.
    // blockFrames must not be 0.
    std::vector<int> blocks(static_cast<std::size_t>(totalFrames / blockFrames), blockFrames);
    if (totalFrames % blockFrames != 0)
        blocks.push_back(totalFrames % blockFrames);
    return blocks;
}

// Each phase is computed afresh from the index in double, so no rounding error builds up along the
// signal.
inline std::vector<float> sine(int frames, double frequency, double rate, double amplitude = 1.0)
{
    std::vector<float> x(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i)
        x[static_cast<std::size_t>(i)] =
            static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * frequency * i / rate));
    return x;
}

// A test name part such as "44100to5512".
inline std::string rateName(float inRate, float outRate)
{
    return std::to_string(static_cast<int>(inRate)) + "to" + std::to_string(static_cast<int>(outRate));
}
