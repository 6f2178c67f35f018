// Model texts that declare sizes they do not back with weights: a few
// hundred bytes must never make the reader take gigabytes. Each is refused,
// or read, within a small memory ceiling, so a refusal that comes only after
// a large allocation fails the test with std::bad_alloc.

#include "nnet/Model.h"
#include "nnet/ModelError.h"

#include "ModelText.h"
#include "tests/support/MemoryCeiling.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace
{
using nnettest::floats;
using nnettest::Json;
using nnettest::LayerSpec;
using nnettest::model;

constexpr std::int64_t kCeiling = 48 << 20;

Json batchNormalization(int channels)
{
    const std::vector<float> ones(static_cast<std::size_t>(channels), 1.0f);
    return {{"moving_mean", floats(ones)}, {"moving_variance", floats(ones)}};
}

LayerSpec batchNormalizationLayer(int axis, int channels)
{
    return {"BatchNormalization",
            "bn",
            {{"axis", Json::array({axis})}, {"epsilon", 0.001}, {"center", false}, {"scale", false}},
            batchNormalization(channels)};
}

// A Bidirectional LSTM that declares units but carries the given weights.
LayerSpec lstmLayer(int units, Json params)
{
    return {"Bidirectional", "bidirectional", nnettest::lstmConfig(units), std::move(params)};
}

Json noLstmWeights()
{
    const Json none = floats({});
    return {{"forward_weights", none},  {"forward_recurrent_weights", none},  {"forward_bias", none},
            {"backward_weights", none}, {"backward_recurrent_weights", none}, {"backward_bias", none}};
}

// The ModelError message of loading text within the ceiling; "accepted" when
// it loads. std::bad_alloc is not caught: the test fails on it.
std::string loadWithinCeiling(const std::string& text, std::int64_t bytes = kCeiling)
{
    MemoryCeiling ceiling(bytes);
    EXPECT_TRUE(ceiling.active()) << "the memory ceiling could not be set";
    try
    {
        const nnet::Model read(text);
    }
    catch (const nnet::ModelError& e)
    {
        return e.what();
    }
    return "accepted";
}
} // namespace

TEST(OversizedModels, AreRefusedOrReadWithoutLargeAllocations)
{
    const int huge = 1 << 28;
    const struct
    {
        const char* name;
        Json text;
        const char* message;
    } cases[] = {
        // Normalisation along an axis of one value over a frame of 2^28
        // values: 2 GB of folded factors.
        {"batch normalization over a 2^28-value frame", model({1, huge}, {batchNormalizationLayer(2, 1)}, {1, huge}),
         "must be an integer from 1 to 16777216"},
        // Within the size bound, the folded factors were still 128 MB; one
        // factor per channel is all the layer keeps.
        {"batch normalization over a 2^24-value frame",
         model({1, 1 << 24}, {batchNormalizationLayer(2, 1)}, {1, 1 << 24}), "accepted"},
        // 8 GB of input kernel made before a single weight was read.
        {"a Bidirectional layer of 8 GB", model({16384}, {lstmLayer(16384, noLstmWeights())}, {32768}), "too large"},
        // Within the size bound: 64 MB of kernel for weights the text does
        // not hold.
        {"a Bidirectional layer of 64 MB", model({1024}, {lstmLayer(2048, noLstmWeights())}, {4096}),
         "\"forward_weights\" holds 0 values, expected 8388608"},
        {"a Dense layer of 2^24 units",
         model({64},
               {{"Dense",
                 "dense",
                 {{"units", 1 << 24}, {"activation", "linear"}, {"use_bias", true}},
                 {{"weights", floats({})}, {"bias", floats({})}}}},
               {1 << 24}),
         "too large"},
        {"a Dense layer without its weights",
         model({64},
               {{"Dense",
                 "dense",
                 {{"units", 1 << 18}, {"activation", "linear"}, {"use_bias", true}},
                 {{"weights", floats({})}, {"bias", floats({})}}}},
               {1 << 18}),
         "\"weights\" holds 0 values"},
    };
    for (const auto& c : cases)
    {
        const std::string text = c.text.dump();
        EXPECT_LT(text.size(), 2000u) << c.name;
        EXPECT_THAT(loadWithinCeiling(text), testing::HasSubstr(c.message)) << c.name;
    }
}

// Before any size is checked, reading a text costs a small multiple of its
// size, however many values it packs into it.
TEST(OversizedModels, ATextCostsASmallMultipleOfItsSize)
{
    const struct
    {
        const char* item;
        const char* open;
        const char* close;
        const char* message;
    } cases[] = {
        {"0", "[", "]", "expected an object"},
        {"[]", "[", "]", "expected an object"},
        {"\"\"", "[", "]", "expected an object"},
        {"\"\":0", "{", "}", "missing key"},
    };
    for (const auto& c : cases)
    {
        std::string text = c.open;
        while (text.size() < (std::size_t(4) << 20))
            text.append(c.item).append(",");
        text.back() = *c.close;
        EXPECT_THAT(loadWithinCeiling(text, 16 * std::int64_t(text.size())), testing::HasSubstr(c.message))
            << c.open << c.item << ",...";
    }
}

// The folded normalisation computes what the layer always did, along any
// axis of a frame of several axes.
TEST(OversizedModels, PerChannelNormalisationMatchesTheDefinition)
{
    const std::vector<float> mean = {1.0f, -2.0f, 0.5f};
    const std::vector<float> variance = {3.999f, 0.249f, 1.0f};
    const std::vector<float> gamma = {2.0f, -1.0f, 0.5f};
    const std::vector<float> beta = {0.25f, 1.0f, -3.0f};
    // Frames of [3, 2, 2]: axis 2 is the first of them, of three channels, so
    // each channel's four values of a frame lie together.
    const Json params = {{"moving_mean", floats(mean)},
                         {"moving_variance", floats(variance)},
                         {"gamma", floats(gamma)},
                         {"beta", floats(beta)}};
    const LayerSpec bn{"BatchNormalization",
                       "bn",
                       {{"axis", Json::array({2})}, {"epsilon", 0.001}, {"center", true}, {"scale", true}},
                       params};
    std::vector<float> x(24);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = static_cast<float>(i) * 0.75f - 7.0f;
    const nnet::Tensor y = nnet::Model(model({3, 2, 2}, {bn}, {3, 2, 2}).dump()).predict({{2, 3, 2, 2}, x});
    ASSERT_EQ(y.values.size(), x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
    {
        const std::size_t j = i / 4 % 3;
        const double expected = gamma[j] * (x[i] - mean[j]) / std::sqrt(variance[j] + 0.001) + beta[j];
        EXPECT_NEAR(y.values[i], expected, 1e-5) << i;
    }
}
