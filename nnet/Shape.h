#pragma once

#include "nnet/Tensor.h"

#include <string>
#include <vector>

namespace nnet
{
// The shape of one frame: a tensor's shape without its leading frame axis.
using Shape = std::vector<Index>;

// The largest number of values a frame or a weight array may have: 64 MB of
// floats, far above any layer of a chord network (its widest array holds
// some 300,000), yet low enough that a model text declaring sizes it does not
// back with weights cannot make the reader or a prediction take gigabytes.
// It also keeps every size product of a model far from overflow.
inline constexpr Index kMaxValues = Index(1) << 24;

// The number of values of a frame of this shape; throws ModelError beyond
// kMaxValues.
Index valueCount(const Shape& shape);

// "[180, 1]", for messages.
std::string describe(const Shape& shape);
} // namespace nnet
