#pragma once

#include "nnet/Tensor.h"

#include <string>
#include <vector>

namespace nnet
{
// The shape of one frame: a tensor's shape without its leading frame axis.
using Shape = std::vector<Index>;

// The largest number of values a frame or a weight array may have; it keeps
// every size product of a model far from overflow.
inline constexpr Index kMaxValues = Index(1) << 28;

// The number of values of a frame of this shape; throws ModelError beyond
// kMaxValues.
Index valueCount(const Shape& shape);

// "[180, 1]", for messages.
std::string describe(const Shape& shape);
} // namespace nnet
