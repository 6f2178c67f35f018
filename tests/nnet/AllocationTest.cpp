// A prediction allocates its buffers once, whatever the number of frames:
// the layers run chunk after chunk and step after step without asking for
// memory. The global allocation functions of this test program count calls
// while a scope asks them to.

#include "nnet/Model.h"
#include "nnet/ModelTests.h"

#include "Fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

namespace
{
bool counting = false;
int allocations = 0;

void* allocate(std::size_t bytes)
{
    if (counting)
        ++allocations;
    if (void* p = std::malloc(bytes == 0 ? 1 : bytes))
        return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new(std::size_t bytes)
{
    return allocate(bytes);
}
void* operator new[](std::size_t bytes)
{
    return allocate(bytes);
}
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate(bytes);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}
void* operator new[](std::size_t bytes, const std::nothrow_t& tag) noexcept
{
    return operator new(bytes, tag);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}

namespace
{
int allocationsOfPrediction(const nnet::Model& model, const nnet::Tensor& test, nnet::Index frames)
{
    nnet::Tensor input{test.shape, std::vector<float>(std::size_t(frames) * test.values.size() / test.shape[0])};
    input.shape[0] = frames;
    for (std::size_t i = 0; i < input.values.size(); ++i)
        input.values[i] = test.values[i % test.values.size()];
    allocations = 0;
    counting = true;
    const nnet::Tensor output = model.predict(input);
    counting = false;
    return allocations;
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
