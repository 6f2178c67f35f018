// Models written by tools/model/export.py from PyTorch with seeded random
// weights; their test cases hold PyTorch's outputs.

#include "nnet/Model.h"
#include "nnet/ModelTests.h"

#include "Fixture.h"
#include "ModelHash.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace
{
class ExportedModel : public testing::TestWithParam<const char*>
{
};

// The model and its test case come from the same text, so weights and expected outputs cannot
// drift apart.
TEST_P(ExportedModel, ReproducesThePyTorchOutputs)
{
    const std::string text = nnettest::fixture(GetParam());
    const nnet::Model model(text);
    const std::vector<nnet::TestCase> cases = nnet::readTestCases(text);
    ASSERT_EQ(cases.size(), 1u);
    const nnet::Tensor y = model.predict(cases[0].input);
    // Equal shapes must be certain before the loop below indexes both value lists together.
    ASSERT_EQ(y.shape, cases[0].output.shape);
    float worst = 0;
    for (std::size_t i = 0; i < y.values.size(); ++i)
        worst = std::max(worst, std::abs(y.values[i] - cases[0].output.values[i]));
    // The bound is on the absolute difference of the worst single value, not on an average.
    EXPECT_LT(worst, 1e-4f);
    RecordProperty("largest_difference", testing::PrintToString(worst));
}

TEST_P(ExportedModel, HashIsTheDigestOfItsWeights)
{
    const std::string text = nnettest::fixture(GetParam());
    EXPECT_EQ(nnettest::modelHash(text), nlohmann::json::parse(text)["hash"].get<std::string>());
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ExportedModel,
                         testing::Values("small_network_random.json", "chord_network_random.json"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             // Test names must be unique within the suite, so a third fixture
                             // needs its own name here; as written it would be a second
                             // "ChordNetwork".
                             return info.index == 0 ? std::string("Small") : std::string("ChordNetwork");
                         });

TEST(ExportedModel, AnyNumberOfFramesIncludingNone)
{
    const nnet::Model model(nnettest::fixture("small_network_random.json"));
    // Zero frames must give an empty output of shape 0 by 6, not an error.
    for (nnet::Index frames : {0, 1, 2, 77})
    {
        // Each frame holds 20 input values and yields 6 outputs.
        std::vector<float> x(std::size_t(frames * 20));
        for (std::size_t i = 0; i < x.size(); ++i)
            x[i] = float(std::sin(0.37 * double(i)));
        const nnet::Tensor y = model.predict({{frames, 20, 1}, x});
        EXPECT_THAT(y.shape, testing::ElementsAre(frames, 6));
        EXPECT_EQ(y.values.size(), std::size_t(frames * 6));
        // The bounds are strict, so an output rounded to exactly 0 or 1 fails, and so does NaN.
        for (float v : y.values)
            EXPECT_TRUE(v > 0 && v < 1) << v;
    }
}
} // namespace
