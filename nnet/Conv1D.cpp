#include "nnet/Conv1D.h"

#include "nnet/ModelError.h"

namespace nnet
{
Conv1D::Conv1D(const JsonValue& config, const JsonValue& params, const Shape& input)
{
    if (input.size() != 2)
        throw ModelError("Conv1D needs frames of shape [length, channels], not " + describe(input));
    if (readString(config, "padding") != "valid" || readSingleIndex(config, "strides", 1, kMaxValues) != 1 ||
        readSingleIndex(config, "dilation_rate", 1, kMaxValues) != 1)
        throw ModelError("only \"valid\" Conv1D with stride 1 and no dilation is supported");
    if (readString(config, "data_format") != "channels_last")
        throw ModelError("only the channels_last data format is supported");

    m_length = input[0];
    m_channels = input[1];
    m_kernel = readSingleIndex(config, "kernel_size", 1, m_length);
    m_filters = readIndex(config, "filters", 1, kMaxValues);
    m_activation = activationNamed(readString(config, "activation"));

    // Stored as [filters, kernel, channels]; the product wants the Keras
    // layout [kernel, channels, filters].
    const std::vector<float> w = readFloats(params, "weights", valueCount({m_filters, m_kernel, m_channels}));
    const Index rows = m_kernel * m_channels;
    std::vector<float> keras(w.size());
    for (Index f = 0; f < m_filters; ++f)
        for (Index r = 0; r < rows; ++r)
            keras[std::size_t(r * m_filters + f)] = w[std::size_t(f * rows + r)];
    m_weights = WeightMatrix(keras.data(), rows, m_filters);

    m_bias = RowArray::Zero(m_filters);
    if (readBool(config, "use_bias"))
        m_bias = Eigen::Map<const RowArray>(readFloats(params, "bias", m_filters).data(), m_filters);
}

Shape Conv1D::outputShape() const
{
    return {m_length - m_kernel + 1, m_filters};
}

void Conv1D::listProducts(Index frames, std::vector<ProductShape>& products) const
{
    products.push_back({m_length - m_kernel + 1, m_kernel * m_channels, m_filters, m_channels, frames});
}

void Conv1D::apply(const float* in, Index frames, float* out, float*) const
{
    // The window of kernel positions that starts at a row is kernel * channels
    // consecutive floats, so a frame's windows form one matrix whose rows
    // overlap, channels floats apart: one product per frame, written in place.
    const Index outLength = m_length - m_kernel + 1;
    const ProductFinish finish{m_bias.data(), m_activation == Activation::relu};
    for (Index f = 0; f < frames; ++f)
        m_weights.multiply(in + f * m_length * m_channels, outLength, m_channels, out + f * outLength * m_filters,
                           finish);
    if (!finish.rectify)
        activate(m_activation, out, frames * outLength * m_filters);
}
} // namespace nnet
