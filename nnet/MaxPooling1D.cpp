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
    length_ = input[0];
    channels_ = input[1];
    pool_ = readSingleIndex(config, "pool_size", 1, length_);
    stride_ = readSingleIndex(config, "strides", 1, kMaxValues);
    outLength_ = (length_ - pool_) / stride_ + 1;
}

Shape MaxPooling1D::outputShape() const
{
    return {outLength_, channels_};
}

void MaxPooling1D::apply(const float* in, Index frames, float* out, float*) const
{
    using Row = Eigen::Map<const Eigen::ArrayXf>;
    for (Index f = 0; f < frames; ++f)
        for (Index q = 0; q < outLength_; ++q)
        {
            const float* window = in + (f * length_ + q * stride_) * channels_;
            Eigen::Map<Eigen::ArrayXf> y(out + (f * outLength_ + q) * channels_, channels_);
            y = Row(window, channels_);
            for (Index j = 1; j < pool_; ++j)
                y = y.max(Row(window + j * channels_, channels_));
        }
}
} // namespace nnet
