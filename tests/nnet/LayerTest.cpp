// Tiny models, one per layer kind, with results worked out by hand.

#include "nnet/Model.h"
#include "nnet/ModelError.h"

#include "ModelText.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

namespace
{
using nnettest::floats;
using nnettest::Json;
using nnettest::LayerSpec;
using nnettest::lstmConfig;
using nnettest::model;
using nnettest::timeDistributed;
using testing::ElementsAre;
using testing::FloatNear;
using testing::Pointwise;

nnet::Tensor predict(const Json& text, std::vector<nnet::Index> shape, std::vector<float> values)
{
    return nnet::Model(text.dump()).predict({std::move(shape), std::move(values)});
}

Json convConfig(int filters, int kernel, const char* activation)
{
    return {{"filters", filters},
            {"kernel_size", Json::array({kernel})},
            {"strides", Json::array({1})},
            {"padding", "valid"},
            {"data_format", "channels_last"},
            {"dilation_rate", Json::array({1})},
            {"activation", activation},
            {"use_bias", true}};
}

// Weights of a one-unit LSTM direction: kernel, recurrent kernel and bias,
// each with the gates input, forget, cell, output.
struct Direction
{
    std::vector<float> kernel, recurrent, bias;
};

Json lstmParams(const Direction& forward, const Direction& backward)
{
    return {{"forward_weights", floats(forward.kernel)},
            {"forward_recurrent_weights", floats(forward.recurrent)},
            {"forward_bias", floats(forward.bias)},
            {"backward_weights", floats(backward.kernel)},
            {"backward_recurrent_weights", floats(backward.recurrent)},
            {"backward_bias", floats(backward.bias)}};
}

// A Dense layer from one input to wide units of small weights, wide enough
// that a prediction's chunks are 16 frames long at 4096 units.
LayerSpec wideDense(int wide)
{
    std::vector<float> spread(static_cast<std::size_t>(wide));
    for (int i = 0; i < wide; ++i)
        spread[std::size_t(i)] = float(i % 7) * 0.001f - 0.003f;
    return {"Dense",
            "dense",
            {{"units", wide}, {"activation", "linear"}, {"use_bias", false}},
            {{"weights", floats(spread)}}};
}

TEST(Layers, Conv1DWindowsStayInsideEachFrame)
{
    // Frames of 4 positions x 2 channels, a kernel of 3, two filters:
    // filter 0 = x[p][0] + 0.1 x[p+2][1] + 0.5, filter 1 = -x[p+1][0].
    const LayerSpec conv = timeDistributed(
        "Conv1D", "conv", convConfig(2, 3, "relu"),
        {{"weights", floats({1, 0, 0, 0, 0, 0.1f, /* filter 1 */ 0, 0, -1, 0, 0, 0})}, {"bias", floats({0.5f, 0})}}, 3,
        3);
    const nnet::Tensor y = predict(model({4, 2}, {conv}, {2, 2}), {2, 4, 2},
                                   {1, 10, 2, 20, 3, 30, 4, 40, /* frame 1 */ -1, -10, -2, -20, -3, -30, -4, -40});
    EXPECT_THAT(y.shape, ElementsAre(2, 2, 2));
    // Frame 0: (1 + 3 + 0.5, relu(-2)), (2 + 4 + 0.5, relu(-3)); frame 1 negated before the bias.
    EXPECT_THAT(y.values, Pointwise(FloatNear(1e-5f), std::vector<float>{4.5f, 0, 6.5f, 0, 0, 2, 0, 3}));
}

TEST(Layers, MaxPooling1DTakesEachChannelsMaximumPerWindow)
{
    // Channel 0 rises along the frame, channel 1 falls; the second frame is negated.
    const std::vector<float> x = {0, 10, 1, 9, 2, 8, 3, 7, 4, 6, -0.f, -10, -1, -9, -2, -8, -3, -7, -4, -6};
    const struct
    {
        int pool, stride;
        std::vector<float> expected;
    } cases[] = {
        {2, 2, {1, 10, 3, 8, /* frame 1 */ 0, -9, -2, -7}},
        {3, 1, {2, 10, 3, 9, 4, 8, /* frame 1 */ 0, -8, -1, -7, -2, -6}},
        {5, 5, {4, 10, /* frame 1 */ 0, -6}},
    };
    for (const auto& c : cases)
    {
        const int length = (5 - c.pool) / c.stride + 1;
        const LayerSpec pool = timeDistributed("MaxPooling1D", "pool",
                                               {{"pool_size", Json::array({c.pool})},
                                                {"strides", Json::array({c.stride})},
                                                {"padding", "valid"},
                                                {"data_format", "channels_last"}},
                                               nullptr, 3, 3);
        const nnet::Tensor y = predict(model({5, 2}, {pool}, {length, 2}), {2, 5, 2}, x);
        EXPECT_THAT(y.shape, ElementsAre(2, length, 2));
        EXPECT_EQ(y.values, c.expected) << "pool " << c.pool << " stride " << c.stride;
    }
}

TEST(Layers, BatchNormalizationAlongTheConfiguredAxis)
{
    // Frames of 2 positions x 3 channels; Keras counts the batch and frame
    // axes first, so axis 2 is the positions and -1 (3) the channels.
    const std::vector<float> x = {1, 2, 3, 4, 5, 6, -1, -2, -3, -4, -5, -6};
    const struct
    {
        int axis;
        bool center, scale;
    } cases[] = {{-1, true, true}, {3, true, false}, {2, true, true}, {2, false, true}, {-2, false, false}};
    for (const auto& c : cases)
    {
        const bool channels = c.axis == -1 || c.axis == 3;
        const std::vector<float> mean = channels ? std::vector<float>{1, -2, 0.5f} : std::vector<float>{1, -2};
        const std::vector<float> variance =
            channels ? std::vector<float>{3.999f, 0.249f, 1.0f} : std::vector<float>{3.999f, 0.249f};
        const std::vector<float> gamma = channels ? std::vector<float>{2, -1, 0.5f} : std::vector<float>{2, -1};
        const std::vector<float> beta = channels ? std::vector<float>{0.25f, 1, -3} : std::vector<float>{0.25f, 1};
        Json params = {{"moving_mean", floats(mean)}, {"moving_variance", floats(variance)}};
        if (c.center)
            params["beta"] = floats(beta);
        if (c.scale)
            params["gamma"] = floats(gamma);
        const Json config = {
            {"axis", Json::array({c.axis})}, {"epsilon", 0.001}, {"center", c.center}, {"scale", c.scale}};
        const LayerSpec bn{"BatchNormalization", "bn", config, params};
        const nnet::Tensor y = predict(model({2, 3}, {bn}, {2, 3}), {2, 2, 3}, x);

        std::vector<float> expected;
        for (std::size_t i = 0; i < x.size(); ++i)
        {
            const std::size_t j = channels ? i % 3 : i / 3 % 2;
            const double g = c.scale ? gamma[j] : 1.0, b = c.center ? beta[j] : 0.0;
            expected.push_back(float(g * (x[i] - mean[j]) / std::sqrt(variance[j] + 0.001) + b));
        }
        EXPECT_THAT(y.values, Pointwise(FloatNear(1e-5f), expected)) << "axis " << c.axis;
    }
}

TEST(Layers, OneUnitLstmOverThreeSteps)
{
    // The gates differ in every weight, so a mixed-up gate order shows; the
    // values were worked out step by step from
    // i = s(x Wi + h Ui + bi), f, g = tanh(..), o alike, c = f c + i g, h = o tanh(c).
    const Direction forward{{0.5f, -0.3f, 0.8f, 0.2f}, {0.1f, 0.4f, -0.6f, 0.3f}, {0.05f, 1.0f, -0.1f, 0.2f}};
    const Direction backward{{-0.4f, 0.6f, 1.2f, -0.5f}, {0.2f, -0.1f, 0.7f, 0.4f}, {0.1f, -0.2f, 0.0f, 0.3f}};
    const LayerSpec lstm{"Bidirectional", "bidirectional", lstmConfig(1), lstmParams(forward, backward)};
    const nnet::Tensor y = predict(model({1}, {lstm}, {2}), {3, 1}, {1.0f, -2.0f, 0.5f});
    EXPECT_THAT(y.shape, ElementsAre(3, 2));
    // Step 1 forwards: i = s(0.55), f = s(0.7), g = tanh(0.7), o = s(0.4),
    // c = 0.63414 * 0.60437 = 0.38325, h = 0.59869 * tanh(0.38325) = 0.21884.
    EXPECT_THAT(y.values, Pointwise(FloatNear(1e-6f), std::vector<float>{0.2188368f, -0.0453736f, 0.0253027f,
                                                                         -0.4553029f, 0.1124458f, 0.1279787f}));
}

TEST(Layers, BidirectionalConcatenatesForwardThenTimeOrderedBackward)
{
    // Both directions alike and no bias: a zero input from a zero state keeps
    // the state at zero, so the forward half is zero until the 1 at the last
    // frame, and the backward half, which starts there, is not.
    const Direction same{{1, 1, 1, 1}, {1, 1, 1, 1}, {0, 0, 0, 0}};
    const LayerSpec lstm{"Bidirectional", "bidirectional", lstmConfig(1), lstmParams(same, same)};
    const nnet::Tensor y = predict(model({1}, {lstm}, {2}), {3, 1}, {0, 0, 1});
    const std::vector<float>& v = y.values;
    EXPECT_EQ(v[0], 0.0f);
    EXPECT_EQ(v[2], 0.0f);
    EXPECT_GT(v[4], 0.1f);
    EXPECT_EQ(v[4], v[5]); // both directions' first step on the 1
    EXPECT_GT(v[1], 0.0f);
    EXPECT_GT(v[3], v[1]); // fading as the backward pass moves away from the 1
}

TEST(Layers, BidirectionalOverManyChunksIsSymmetricInTime)
{
    // A wide Dense layer makes the chunks 16 frames long, so that 50 frames
    // take four, the last one short. Both directions of each LSTM share
    // their weights (the second one's input rows swapped, as its input
    // halves swap), so the reversed sequence gives the time-reversed output
    // with its halves swapped, to the bit: the first LSTM keeps its backward
    // projections, the second makes them again from the end.
    const int wide = 4096;
    const LayerSpec dense = wideDense(wide);
    std::vector<float> kernel(std::size_t(wide) * 4);
    for (std::size_t i = 0; i < kernel.size(); ++i)
        kernel[i] = float(int(i % 5) - 2) * 0.01f;
    const Direction first{kernel, {0.3f, -0.2f, 0.5f, 0.1f}, {0.1f, 0.2f, -0.1f, 0.0f}};
    const LayerSpec lstm1{"Bidirectional", "bidirectional", lstmConfig(1), lstmParams(first, first)};
    const Direction forward{
        {0.4f, -0.3f, 0.2f, 0.6f, -0.5f, 0.7f, 0.1f, -0.2f}, {0.2f, 0.1f, -0.3f, 0.4f}, {0.0f, 0.3f, 0.1f, -0.1f}};
    const Direction backward{{-0.5f, 0.7f, 0.1f, -0.2f, 0.4f, -0.3f, 0.2f, 0.6f}, forward.recurrent, forward.bias};
    const LayerSpec lstm2{"Bidirectional", "bidirectional_2", lstmConfig(1), lstmParams(forward, backward)};
    const Json text = model({1}, {dense, lstm1, lstm2}, {2});

    const int frames = 50;
    std::vector<float> x(frames);
    for (int t = 0; t < frames; ++t)
        x[std::size_t(t)] = std::sin(0.37f * float(t)) * 3.0f;
    const std::vector<float> reversed(x.rbegin(), x.rend());
    const nnet::Tensor y = predict(text, {frames, 1}, x);
    const nnet::Tensor r = predict(text, {frames, 1}, reversed);
    ASSERT_THAT(y.shape, ElementsAre(frames, 2));
    for (int t = 0; t < frames; ++t)
    {
        const std::size_t back = std::size_t(2 * (frames - 1 - t));
        EXPECT_EQ(y.values[std::size_t(2 * t)], r.values[back + 1]) << t;
        EXPECT_EQ(y.values[std::size_t(2 * t) + 1], r.values[back]) << t;
    }
    EXPECT_NE(y.values[0], y.values[std::size_t(2 * frames - 2)]);
}

TEST(Layers, BidirectionalBehindOtherLayersEqualsItOverTheirOutput)
{
    // Behind another layer the LSTM keeps its backward projections and
    // builds its output in their room; as a model's only layer it makes them
    // again. Over 50 frames in chunks of 16 (a wide Dense layer makes them
    // so), with three units a direction and different weights in each, both
    // ways give every state in its place.
    const int wide = 4096;
    const int units = 3;
    const LayerSpec dense = wideDense(wide);
    const auto weights = [](std::size_t count, int seed) {
        std::vector<float> w(count);
        for (std::size_t i = 0; i < count; ++i)
            w[i] = float(int((i * 7 + std::size_t(seed)) % 11) - 5) * 0.02f;
        return w;
    };
    const std::size_t gates = 4 * units;
    const Direction forward{weights(wide * gates, 1), weights(units * gates, 2), weights(gates, 3)};
    const Direction backward{weights(wide * gates, 4), weights(units * gates, 5), weights(gates, 6)};
    const LayerSpec lstm{"Bidirectional", "bidirectional", lstmConfig(units), lstmParams(forward, backward)};

    const int frames = 50;
    std::vector<float> x(frames);
    for (int t = 0; t < frames; ++t)
        x[std::size_t(t)] = std::sin(0.37f * float(t)) * 3.0f;
    const nnet::Tensor y = predict(model({1}, {dense, lstm}, {2 * units}), {frames, 1}, x);
    const nnet::Tensor h = predict(model({1}, {dense}, {wide}), {frames, 1}, x);
    const nnet::Tensor z = predict(model({wide}, {lstm}, {2 * units}), {frames, wide}, h.values);
    ASSERT_THAT(y.shape, ElementsAre(frames, 2 * units));
    EXPECT_THAT(y.values, Pointwise(FloatNear(1e-6f), z.values));
    EXPECT_NE(y.values[0], y.values[units]);
}

TEST(Layers, DenseOnTheLastAxisWithEachActivation)
{
    // Frames of 2 rows x 2 inputs, 3 units: z = x W + b.
    const std::vector<float> w = {1, -1, 0.5f, 2, 0.5f, -1};
    const std::vector<float> b = {0.1f, -0.2f, 0.3f};
    const std::vector<float> x = {1, 2, -1, 0.5f, 0, 0, 3, -2};
    const struct
    {
        const char* name;
        double (*f)(double);
    } cases[] = {
        {"linear", [](double z) { return z; }},
        {"relu", [](double z) { return z > 0 ? z : 0.0; }},
        {"sigmoid", [](double z) { return 1 / (1 + std::exp(-z)); }},
        {"tanh", [](double z) { return std::tanh(z); }},
    };
    for (const auto& c : cases)
    {
        const LayerSpec dense{"Dense",
                              "dense",
                              {{"units", 3}, {"activation", c.name}, {"use_bias", true}},
                              {{"weights", floats(w)}, {"bias", floats(b)}}};
        const nnet::Tensor y = predict(model({2, 2}, {dense}, {2, 3}), {2, 2, 2}, x);
        EXPECT_THAT(y.shape, ElementsAre(2, 2, 3));
        std::vector<float> expected;
        for (int row = 0; row < 4; ++row)
            for (int u = 0; u < 3; ++u)
                expected.push_back(float(c.f(double(x[2 * row]) * w[u] + double(x[2 * row + 1]) * w[3 + u] + b[u])));
        EXPECT_THAT(y.values, Pointwise(FloatNear(1e-6f), expected)) << c.name;
    }
}

TEST(Layers, FlattenAndDropoutKeepTheValues)
{
    const LayerSpec flatten = timeDistributed("Flatten", "flatten", {{"data_format", "channels_last"}}, nullptr, 3, 2);
    const LayerSpec dropout{"Dropout", "dropout", {{"rate", 0.5}}, nullptr};
    const std::vector<float> x = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const nnet::Tensor y = predict(model({3, 2}, {flatten, dropout}, {6}), {2, 3, 2}, x);
    EXPECT_THAT(y.shape, ElementsAre(2, 6));
    EXPECT_EQ(y.values, x);
}
} // namespace
