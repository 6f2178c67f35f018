// A prediction allocates its buffers once, whatever the number of frames:
// the layers run chunk after chunk and step after step without asking for
// memory. The allocations are counted through the global allocation
// functions of this test program and the aligned allocator's hooks.

#include "nnet/Model.h"
#include "nnet/ModelTests.h"

#include "Fixture.h"
#include "tests/support/CountedAllocations.h"

#include <gtest/gtest.h>

namespace
{
int allocationsOfPrediction(const nnet::Model& model, const nnet::Tensor& test, nnet::Index frames)
{
    nnet::Tensor input{test.shape, std::vector<float>(std::size_t(frames) * test.values.size() / test.shape[0])};
    input.shape[0] = frames;
    for (std::size_t i = 0; i < input.values.size(); ++i)
        input.values[i] = test.values[i % test.values.size()];
    CountedAllocations allocations;
    const nnet::Tensor output = model.predict(input);
    return allocations.count();
}

TEST(Allocation, APredictionAllocatesAsOftenForAFewFramesAsForManyChunks)
{
    const std::string text = nnettest::fixture("chord_network_random.json");
    const nnet::Model model(text);
    const nnet::Tensor test = nnet::readTestCases(text).at(0).input;
    const int few = allocationsOfPrediction(model, test, 3);
    EXPECT_GT(few, 0);
    EXPECT_EQ(allocationsOfPrediction(model, test, 500), few);
}
} // namespace
