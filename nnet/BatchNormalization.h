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
    Shape m_shape;
    Index m_blocksPerFrame;   // a block spans the axis and the axes after it
    Index m_valuesPerChannel; // the values of one channel in a block: those of the axes after it
    // Per channel: y = x * scale + shift.
    Eigen::ArrayXf m_scale;
    Eigen::ArrayXf m_shift;
};
} // namespace nnet
