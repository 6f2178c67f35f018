#pragma once

#include <cstddef>
#include <vector>

namespace nnet
{
using Index = std::ptrdiff_t;

// A float tensor in row-major order: the last axis varies fastest.
struct Tensor
{
    std::vector<Index> shape;
    std::vector<float> values;
};
} // namespace nnet
