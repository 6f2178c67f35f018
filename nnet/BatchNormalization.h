#pragma once

#include "nnet/Layer.h"
#include "nnet/ModelDocument.h"
#include "nnet/Shape.h"

#include <Eigen/Core>

namespace nnet
{
// Normalisation with the stored statistics along one axis of the frame:
// y = gamma * (x - mean) / sqrt(variance + epsilon) + beta.
class BatchNormalization final : public Layer
{
public:
    BatchNormalization(const JsonValue& config, const JsonValue& params, const Shape& input);

    Shape outputShape() const;
    void apply(const float* in, Index frames, float* out, float* scratch) const override;

private:
    Shape shape_;
    Index blocksPerFrame_;   // a block spans the axis and the axes after it
    Index valuesPerChannel_; // the values of one channel in a block: those of the axes after it
    // Per channel: y = x * scale + shift.
    Eigen::ArrayXf scale_;
    Eigen::ArrayXf shift_;
};
} // namespace nnet
