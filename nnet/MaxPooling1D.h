#pragma once

#include "nnet/Layer.h"
#include "nnet/ModelDocument.h"
#include "nnet/Shape.h"

namespace nnet
{
// The maximum of each channel over windows along each frame [length,
// channels], "valid" padding.
class MaxPooling1D final : public Layer
{
public:
    MaxPooling1D(const JsonValue& config, const Shape& input);

    Shape outputShape() const;
    void apply(const float* in, Index frames, float* out, float* scratch) const override;

private:
    Index m_length;
    Index m_channels;
    Index m_pool;
    Index m_stride;
    Index m_outLength;
};
} // namespace nnet
