/*
 * Checks a Bidirectional LSTM config, loads its weights and steps each direction through time. The
 * constructor puts both directions' input weights and biases into one LstmProjection, which
 * takeProjection gives away; the recurrent weights stay here. For each direction the caller runs
 * start once on a work buffer, then run for consecutive chunks of frames, and that buffer carries
 * cell and state from one chunk to the next.
 */
#include "nnet/BidirectionalLstm.h"

#include "nnet/ModelError.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace nnet
{
BidirectionalLstm::BidirectionalLstm(const JsonValue& config, const JsonValue& params, const Shape& input)
{
    if (input.size() != 1)
        throw ModelError("Bidirectional needs flat frames, not " + describe(input));
    if (readString(config, "merge_mode") != "concat")
        throw ModelError("only the \"concat\" merge mode is supported");
    const JsonValue layer = member(config, "layer");
    if (readString(layer, "class_name") != "LSTM")
        throw ModelError("only LSTM is supported inside Bidirectional");
    const JsonValue lstm = member(layer, "config");
    if (!readBool(lstm, "return_sequences") || readBool(lstm, "return_state") || readBool(lstm, "go_backwards") ||
        readBool(lstm, "stateful"))
        throw ModelError("only a stateless LSTM returning the whole sequence, and no state, is supported");

    const Index inputs = input[0];
    // The cap keeps 2 * gates, which is 8 * m_units, within kMaxValues.
    m_units = readIndex(lstm, "units", 1, kMaxValues / 8);
    m_activation = activationNamed(readString(lstm, "activation"));
    m_recurrentActivation = activationNamed(readString(lstm, "recurrent_activation"));
    const bool useBias = readBool(lstm, "use_bias");

    // Every array is read, and its size checked against the declared one,
    // before anything is allocated for it: a text declaring sizes it does
    // not hold is refused at the cost of what it holds.
    const Index gates = 4 * m_units;
    const Index kernelValues = valueCount({inputs, gates});
    const Index recurrentValues = valueCount({m_units, gates});
    const char* prefixes[2] = {"forward_", "backward_"};
    std::vector<float> recurrent[2];
    std::vector<float> biasValues[2];
    for (int d = 0; d < 2; ++d)
    {
        const std::string prefix = prefixes[d];
        requireFloats(params, prefix + "weights", kernelValues);
        recurrent[d] = readFloats(params, prefix + "recurrent_weights", recurrentValues);
        if (useBias)
            biasValues[d] = readFloats(params, prefix + "bias", gates);
    }

    // The forward biases fill the first gates values and the backward ones the rest; without
    // use_bias the row stays zero.
    RowArray biases = RowArray::Zero(2 * gates);
    for (int d = 0; d < 2; ++d)
    {
        m_recurrent[std::size_t(d)] = WeightMatrix(recurrent[d].data(), m_units, gates);
        if (useBias)
            biases.segment(d * gates, gates) = Eigen::Map<const RowArray>(biasValues[d].data(), gates);
    }
    // Both directions' input weights side by side, laid out straight as
    // they are decoded: the largest arrays of a model, which a copy of
    // their own would cost as much memory first touched again.
    WeightMatrix kernels(inputs, 2 * gates);
    for (int d = 0; d < 2; ++d)
        readFloats(
            params, prefixes[d] + std::string("weights"), kernelValues,
            [&](Index first, std::span<const float> values) { kernels.setColumns(d * gates, gates, first, values); });
    m_projection = std::make_unique<LstmProjection>(std::move(kernels), std::move(biases));
}

std::unique_ptr<LstmProjection> BidirectionalLstm::takeProjection()
{
    // Leaves m_projection null, so a second call would return null.
    return std::move(m_projection);
}

Shape BidirectionalLstm::outputShape() const
{
    return {2 * m_units};
}

void BidirectionalLstm::start(float* work) const
{
    // Cell and state lie together behind the 4 * m_units gate values. The gates need no reset,
    // since each step overwrites them first.
    std::fill_n(work + 4 * m_units, 2 * m_units, 0.0f);
}

void BidirectionalLstm::run(int direction, const float* gatesIn, Index gatesStride, Index frames, float* out,
                            Index outStride, float* work) const
{
    // With u = 2, work holds the gates at 0 to 7, the cell at 8 to 9 and the state at 10 to 11.
    const Index u = m_units;
    Eigen::Map<RowArray> gates(work, 4 * u);
    Eigen::Map<RowArray> cell(work + 4 * u, u);
    Eigen::Map<RowArray> state(work + 5 * u, u);
    const WeightMatrix& recurrent = m_recurrent[std::size_t(direction)];

    for (Index step = 0; step < frames; ++step)
    {
        // Backwards, three frames are taken as 2, 1, 0, so a caller that splits the sequence must
        // pass its last chunk first.
        const Index i = direction == 0 ? step : frames - 1 - step;
        gates = Eigen::Map<const RowArray>(gatesIn + i * gatesStride, 4 * u);
        // state still holds the previous step's output here; it must not be overwritten before
        // this product.
        recurrent.multiplyAddRow(state.data(), gates.data());

        activate(m_recurrentActivation, gates.data(), 2 * u);     // input and forget gates
        activate(m_activation, gates.data() + 2 * u, u);          // cell candidate
        activate(m_recurrentActivation, gates.data() + 3 * u, u); // output gate
        // Forget gate times old cell plus input gate times candidate: 0.5 * 2 + 1 * 3 gives 4.
        cell = gates.segment(u, u) * cell + gates.segment(0, u) * gates.segment(2 * u, u);

        state = cell;
        activate(m_activation, state.data(), u);
        state *= gates.segment(3 * u, u);
        Eigen::Map<RowArray>(out + i * outStride, u) = state;
    }
}
} // namespace nnet
