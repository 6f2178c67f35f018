#include "nnet/Conv1D.h"

#include "nnet/ModelError.h"

namespace nnet
{
Conv1D::Conv1D(const JsonValue& config, const JsonValue& params, const Shape& input)
{
    if (input.size() != 2)
        throw ModelError("Conv1D needs frames of shape [length, channels], not " + describe(input));
    if (readString(config, "padding") != "valid" || readSingleIndex(config, "strides", 1, kMaxValues) != 1
        || readSingleIndex(config, "dilation_rate", 1, kMaxValues) != 1)
        throw ModelError("only \"valid\" Conv1D with stride 1 and no dilation is supported");
    if (readString(config, "data_format") != "channels_last")
        throw ModelError("only the channels_last data format is supported");

    length_ = input[0];
    channels_ = input[1];
    kernel_ = readSingleIndex(config, "kernel_size", 1, length_);
    filters_ = readIndex(config, "filters", 1, kMaxValues);
    activation_ = activationNamed(readString(config, "activation"));

    // Stored as [filters, kernel, channels]; the product wants the Keras
    // layout [kernel, channels, filters].
    const std::vector<float> w = readFloats(params, "weights", valueCount({filters_, kernel_, channels_}));
    const Index rows = kernel_ * channels_;
    std::vector<float> keras(w.size());
    for (Index f = 0; f < filters_; ++f)
        for (Index r = 0; r < rows; ++r)
            keras[std::size_t(r * filters_ + f)] = w[std::size_t(f * rows + r)];
    weights_ = WeightMatrix(keras.data(), rows, filters_);

    bias_ = RowArray::Zero(filters_);
    if (readBool(config, "use_bias"))
        bias_ = Eigen::Map<const RowArray>(readFloats(params, "bias", filters_).data(), filters_);
}

Shape Conv1D::outputShape() const
{
    return {length_ - kernel_ + 1, filters_};
}

void Conv1D::listProducts(Index frames, std::vector<ProductShape>& products) const
{
    products.push_back({length_ - kernel_ + 1, kernel_ * channels_, filters_, channels_, frames});
}

void Conv1D::apply(const float* in, Index frames, float* out, float*) const
{
    // The window of kernel positions that starts at a row is kernel * channels
    // consecutive floats, so a frame's windows form one matrix whose rows
    // overlap, channels floats apart: one product per frame, written in place.
    const Index outLength = length_ - kernel_ + 1;
    const ProductFinish finish{bias_.data(), activation_ == Activation::relu};
    for (Index f = 0; f < frames; ++f)
        weights_.multiply(in + f * length_ * channels_, outLength, channels_, out + f * outLength * filters_, finish);
    if (!finish.rectify)
        activate(activation_, out, frames * outLength * filters_);
}
} // namespace nnet
