/*
 * Slides a window along the steps of each frame and keeps every channel's maximum; the constructor
 * fixes the sizes that apply then relies on without checking.
 */
#include "nnet/MaxPooling1D.h"

#include "nnet/ModelError.h"

#include <Eigen/Core>

namespace nnet
{
MaxPooling1D::MaxPooling1D(const JsonValue& config, const Shape& input)
{
    if (input.size() != 2)
        throw ModelError("MaxPooling1D needs frames of shape [length, channels], not " + describe(input));
    if (readString(config, "padding") != "valid")
        throw ModelError("only \"valid\" MaxPooling1D is supported");
    if (readString(config, "data_format") != "channels_last")
        throw ModelError("only the channels_last data format is supported");
    m_length = input[0];
    m_channels = input[1];
    // Capping the pool at the length, which must be set by now, keeps the output length at least
    // 1.
    m_pool = readSingleIndex(config, "pool_size", 1, m_length);
    m_stride = readSingleIndex(config, "strides", 1, kMaxValues);
    // Length 10, pool 3, stride 2 give 7 / 2 + 1 = 4 windows, from steps 0, 2, 4 and 6; step 9 is
    // dropped.
    m_outLength = (m_length - m_pool) / m_stride + 1;
}

Shape MaxPooling1D::outputShape() const
{
    return {m_outLength, m_channels};
}

void MaxPooling1D::apply(const float* in, Index frames, float* out, float*) const
{
    using Row = Eigen::Map<const Eigen::ArrayXf>;
    for (Index f = 0; f < frames; ++f)
        for (Index q = 0; q < m_outLength; ++q)
        {
            const float* window = in + (f * m_length + q * m_stride) * m_channels;
            Eigen::Map<Eigen::ArrayXf> y(out + (f * m_outLength + q) * m_channels, m_channels);
            // Starting from the window's first step, not zero, keeps all-negative maxima right.
            y = Row(window, m_channels);
            for (Index j = 1; j < m_pool; ++j)
                y = y.max(Row(window + j * m_channels, m_channels));
        }
}
} // namespace nnet
