/*
 * Counts a shape's values within a fixed limit and formats shapes for messages.
 */
#include "nnet/Shape.h"

#include "nnet/ModelError.h"

namespace nnet
{
Index valueCount(const Shape& shape)
{
    Index count = 1;
    for (Index d : shape)
    {
        // Dividing tests the product before it is formed: at count 2^20, 16 passes and 17 throws.
        if (d < 1 || d > kMaxValues / count)
            throw ModelError("shape " + describe(shape) + " is empty or too large");
        count *= d;
    }
    return count;
}

std::string describe(const Shape& shape)
{
    std::string s = "[";
    for (std::size_t i = 0; i < shape.size(); ++i)
        s += (i ? ", " : "") + std::to_string(shape[i]);
    return s + "]";
}
} // namespace nnet
