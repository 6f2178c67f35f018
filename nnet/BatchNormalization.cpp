#include "nnet/BatchNormalization.h"

#include "nnet/ModelError.h"

#include <cmath>

namespace nnet
{
BatchNormalization::BatchNormalization(const JsonValue& config, const JsonValue& params, const Shape& input)
    : m_shape(input)
{
    // Keras counts axes with the batch and frame axes first; those two
    // cannot be normalised here: their lengths are not fixed.
    const Index rank = Index(input.size()) + 2;
    Index axis = readSingleIndex(config, "axis", -rank, rank - 1);
    if (axis < 0)
        axis += rank;
    if (axis < 2)
        throw ModelError("normalising along the batch or frame axis is not supported");
    axis -= 2;

    Index before = 1;
    Index after = 1;
    for (Index i = 0; i < axis; ++i)
        before *= input[std::size_t(i)];
    for (Index i = axis + 1; i < Index(input.size()); ++i)
        after *= input[std::size_t(i)];
    const Index size = input[std::size_t(axis)];
    m_blocksPerFrame = before;
    m_valuesPerChannel = after;

    const double epsilon = readNumber(config, "epsilon");
    const std::vector<float> mean = readFloats(params, "moving_mean", size);
    const std::vector<float> variance = readFloats(params, "moving_variance", size);
    const std::vector<float> gamma =
        readBool(config, "scale") ? readFloats(params, "gamma", size) : std::vector<float>(std::size_t(size), 1.0f);
    const std::vector<float> beta =
        readBool(config, "center") ? readFloats(params, "beta", size) : std::vector<float>(std::size_t(size), 0.0f);

    // Folded into one multiply-add per value. One factor per channel: what
    // the layer keeps grows with the weights the text holds, not with the
    // frame it declares.
    m_scale.resize(size);
    m_shift.resize(size);
    for (Index j = 0; j < size; ++j)
    {
        const std::size_t i = std::size_t(j);
        const double spread = double(variance[i]) + epsilon;
        if (!(spread > 0.0))
            throw ModelError("moving_variance + epsilon must be positive");
        const double scale = gamma[i] / std::sqrt(spread);
        m_scale[j] = float(scale);
        m_shift[j] = float(beta[i] - mean[i] * scale);
    }
}

Shape BatchNormalization::outputShape() const
{
    return m_shape;
}

void BatchNormalization::apply(const float* in, Index frames, float* out, float*) const
{
    const Index channels = m_scale.size();
    const Index blocks = frames * m_blocksPerFrame;
    if (m_valuesPerChannel == 1)
    {
        // The channels are the last axis: one contiguous row per block.
        for (Index b = 0; b < blocks; ++b)
            Eigen::Map<Eigen::ArrayXf>(out + b * channels, channels) =
                Eigen::Map<const Eigen::ArrayXf>(in + b * channels, channels) * m_scale + m_shift;
        return;
    }
    // Each channel's values of a block lie together, m_valuesPerChannel long.
    for (Index b = 0; b < blocks; ++b)
        for (Index j = 0; j < channels; ++j)
        {
            const Index offset = (b * channels + j) * m_valuesPerChannel;
            Eigen::Map<Eigen::ArrayXf>(out + offset, m_valuesPerChannel) =
                Eigen::Map<const Eigen::ArrayXf>(in + offset, m_valuesPerChannel) * m_scale[j] + m_shift[j];
        }
}
} // namespace nnet
