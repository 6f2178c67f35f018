#include "nnet/Dense.h"

#include "nnet/ModelError.h"

namespace nnet
{
Dense::Dense(const JsonValue& config, const JsonValue& params, const Shape& input)
    : leading_(input.begin(), input.end() - 1)
{
    const Index inputs = input.back();
    const Index units = readIndex(config, "units", 1, kMaxValues);
    rowsPerFrame_ = valueCount(input) / inputs;
    activation_ = activationNamed(readString(config, "activation"));
    weights_ = WeightMatrix(readFloats(params, "weights", valueCount({inputs, units})).data(), inputs, units);
    bias_ = RowArray::Zero(units);
    if (readBool(config, "use_bias"))
        bias_ = Eigen::Map<const RowArray>(readFloats(params, "bias", units).data(), units);
}

Shape Dense::outputShape() const
{
    Shape shape = leading_;
    shape.push_back(weights_.cols());
    return shape;
}

void Dense::listProducts(Index frames, std::vector<ProductShape>& products) const
{
    products.push_back({frames * rowsPerFrame_, weights_.rows(), weights_.cols(), weights_.rows(), 1});
}

void Dense::apply(const float* in, Index frames, float* out, float*) const
{
    const Index rows = frames * rowsPerFrame_;
    const ProductFinish finish{bias_.data(), activation_ == Activation::relu};
    weights_.multiply(in, rows, weights_.rows(), out, finish);
    if (!finish.rectify)
        activate(activation_, out, rows * weights_.cols());
}
} // namespace nnet
