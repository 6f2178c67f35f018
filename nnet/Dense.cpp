/*
 * Multiplies each row along the frame's last axis by one weight matrix, adds the bias and applies
 * the activation. Earlier axes only add rows, so apply handles all rows of all frames in one
 * product.
 */
#include "nnet/Dense.h"

#include "nnet/ModelError.h"

namespace nnet
{
Dense::Dense(const JsonValue& config, const JsonValue& params, const Shape& input)
    : m_leading(input.begin(), input.end() - 1)
{
    const Index inputs = input.back();
    const Index units = readIndex(config, "units", 1, kMaxValues);
    // A [5, 8] frame has 40 / 8 = 5 rows, a flat frame one.
    m_rowsPerFrame = valueCount(input) / inputs;
    m_activation = activationNamed(readString(config, "activation"));
    m_weights = WeightMatrix(readFloats(params, "weights", valueCount({inputs, units})).data(), inputs, units);
    m_bias = RowArray::Zero(units);
    if (readBool(config, "use_bias"))
        m_bias = Eigen::Map<const RowArray>(readFloats(params, "bias", units).data(), units);
}

Shape Dense::outputShape() const
{
    Shape shape = m_leading;
    shape.push_back(m_weights.cols());
    return shape;
}

void Dense::listProducts(Index frames, std::vector<ProductShape>& products) const
{
    products.push_back({frames * m_rowsPerFrame, m_weights.rows(), m_weights.cols(), m_weights.rows(), 1});
}

void Dense::apply(const float* in, Index frames, float* out, float*) const
{
    const Index rows = frames * m_rowsPerFrame;
    // relu is handed to the product through finish; the other activations take the separate pass
    // over out below.
    const ProductFinish finish{m_bias.data(), m_activation == Activation::relu};
    m_weights.multiply(in, rows, m_weights.rows(), out, finish);
    if (!finish.rectify)
        activate(m_activation, out, rows * m_weights.cols());
}
} // namespace nnet
