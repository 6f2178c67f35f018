#include "chords/decoder/Viterbi.h"

#include "chords/decoder/UniformTransitionStep.h"
#include "chords/frontend/CFrameMatrix.h"
#include "dsp/vectorops/VectorOps.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

namespace
{
// The largest of x[0 .. n-1] and the first index holding it. The table's
// findMax may keep the last index of a tie at some processor levels; ties are
// common here (silent rows, symmetric chords), so the decoder keeps its own
// rule for results that do not depend on the processor. n is at least 1.
void findFirstMax(const float* x, int n, float& maximum, std::int32_t& index)
{
    float best = x[0];
    std::int32_t bestIndex = 0;
    for (int i = 1; i < n; ++i)
    {
        if (x[i] > best)
        {
            best = x[i];
            bestIndex = i;
        }
    }
    maximum = best;
    index = bestIndex;
}

int tableSize(int numRows, int numStates)
{
    const std::int64_t size = static_cast<std::int64_t>(numRows) * numStates;
    if (numRows < 0 || numStates < 0 || size > std::numeric_limits<int>::max())
        throw std::bad_alloc();
    return static_cast<int>(size);
}
} // namespace

Viterbi::Viterbi(int numStates, int maxRows, int observationLength, bool normalise, std::int64_t keptEmissions)
    : m_numStates(numStates), m_numRows(maxRows), m_observationLength(observationLength), m_normalise(normalise),
      m_keptEmissionLimit(keptEmissions), m_pointerBytes(numStates <= 256     ? 1
                                                         : numStates <= 65536 ? 2
                                                                              : 4)
{
    // The back-pointer table is made by process, for the rows it is given;
    // one too large to index is refused here.
    tableSize(maxRows, numStates);
    m_delta.allocate(tableSize(2, numStates));
    m_initial.allocate(numStates);
    std::fill_n(m_initial.data, numStates, 1.0f);
    m_emissionRow.allocate(numStates);
    m_transitions.allocate(numStates);
    m_backRow.resize(static_cast<std::size_t>(std::max(numStates, 0)));
}

void Viterbi::Obs2Emission::getEmissions(int row, const FloatArray& observation, int numStates, float* emissions)
{
    for (int k = 0; k < numStates; ++k)
        emissions[k] = getEmission(k, row, observation);
}

void Viterbi::StateTransition::getTransitions(int fromState, int row, int numStates, float* weights)
{
    for (int k = 0; k < numStates; ++k)
        weights[k] = getTransition(fromState, k, row);
}

bool Viterbi::StateTransition::getUniformTransitions(int, float&, float&)
{
    return false;
}

bool Viterbi::process(const CFrameMatrix& matrix, Obs2Emission& emission, StateTransition& transition)
{
    m_numRows = std::min(m_numRows, matrix.getNumRows());
    m_emission = &emission;
    const int numCopied = std::min(m_observationLength, matrix.getNumColumns());
    m_observations.assign(static_cast<std::size_t>(m_numRows) * static_cast<std::size_t>(m_observationLength), 0.0f);
    for (int t = 0; t < m_numRows; ++t)
        std::copy_n(matrix.getRow(t), numCopied,
                    m_observations.data() +
                        static_cast<std::size_t>(t) * static_cast<std::size_t>(m_observationLength));
    m_emissionsKept =
        static_cast<std::int64_t>(m_numRows) * static_cast<std::int64_t>(m_numStates) <= m_keptEmissionLimit;
    if (m_emissionsKept)
        m_emissions.resize(static_cast<std::size_t>(m_numRows) * static_cast<std::size_t>(m_numStates));
    if (m_numRows > 0)
    {
        // Every row but the first, which nothing reads, is written in full by
        // the recursion: the table is not cleared first.
        m_backPointers = std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(m_numRows) *
                                                                        static_cast<std::size_t>(m_numStates) *
                                                                        static_cast<std::size_t>(m_pointerBytes));
        decode(transition);
        if (m_numStates > 0)
            tracePath();
    }
    m_decoded = true;
    return true;
}

void Viterbi::computeEmissions(int t, float* emissions) const
{
    if (m_emissionsKept && m_decoded)
    {
        std::copy_n(keptEmissions(t), m_numStates, emissions);
        return;
    }
    // The emission model reads the row through a view; it does not change it.
    FloatArray observation(const_cast<float*>(observationRow(t)), m_observationLength);
    m_emission->getEmissions(t, observation, m_numStates, emissions);
}

void Viterbi::storeBackPointers(int t, const std::int32_t* back)
{
    const std::size_t n = static_cast<std::size_t>(m_numStates);
    std::uint8_t* row =
        m_backPointers.get() + static_cast<std::size_t>(t) * n * static_cast<std::size_t>(m_pointerBytes);
    if (m_pointerBytes == 1)
        std::copy_n(back, n, row);
    else if (m_pointerBytes == 2)
        for (std::size_t k = 0; k < n; ++k)
        {
            const auto value = static_cast<std::uint16_t>(back[k]);
            std::memcpy(row + 2 * k, &value, 2);
        }
    else
        std::memcpy(row, back, 4 * n);
}

std::int32_t Viterbi::backPointer(int t, int state) const noexcept
{
    const std::size_t at =
        static_cast<std::size_t>(t) * static_cast<std::size_t>(m_numStates) + static_cast<std::size_t>(state);
    const std::uint8_t* p = m_backPointers.get() + at * static_cast<std::size_t>(m_pointerBytes);
    if (m_pointerBytes == 1)
        return *p;
    if (m_pointerBytes == 2)
    {
        std::uint16_t value;
        std::memcpy(&value, p, 2);
        return value;
    }
    std::int32_t value;
    std::memcpy(&value, p, 4);
    return value;
}

// Follows the back-pointers from the best state of the last row, then frees
// them: the path is all later calls need of the recursion.
void Viterbi::tracePath()
{
    m_path.assign(static_cast<std::size_t>(m_numRows), 0);
    float unused = 0.0f;
    findFirstMax(deltaRow(m_numRows - 1), m_numStates, unused, m_path[static_cast<std::size_t>(m_numRows) - 1]);
    for (int t = m_numRows - 1; t > 0; --t)
        m_path[static_cast<std::size_t>(t) - 1] = backPointer(t, m_path[static_cast<std::size_t>(t)]);
    m_backPointers.reset();
}

void Viterbi::decode(StateTransition& transition)
{
    const int n = m_numStates;
    float* b = m_emissionRow.data;
    std::int32_t* back = m_backRow.data();

    computeEmissions(0, b);
    if (m_emissionsKept)
        std::copy_n(b, n, m_emissions.data());
    if (m_normalise)
        normaliseL1(m_emissionRow);
    float* first = deltaRow(0);
    for (int k = 0; k < n; ++k)
        first[k] = b[k] * m_initial[k];

    for (int t = 1; t < m_numRows; ++t)
    {
        computeEmissions(t, b);
        if (m_emissionsKept)
            std::copy_n(b, n, m_emissions.data() + static_cast<std::size_t>(t) * static_cast<std::size_t>(n));
        if (m_normalise)
            normaliseL1(m_emissionRow);

        const float* previous = deltaRow(t - 1);
        float* current = deltaRow(t);
        float stay = 0.0f;
        float move = 0.0f;
        if (transition.getUniformTransitions(t, stay, move))
            stepUniformTransitions(previous, b, n, stay, move, m_transitions.data, current, back);
        else
            stepTransitions(transition, t, previous, current, back);

        // A row where every product underflowed carries the previous row on,
        // so that the recursion does not lose all information. Each state then
        // comes from itself: the back-pointers of a row without any evidence
        // would all name state 0 and bend the path through it.
        FloatArray row(current, n);
        if (row.getSum() == 0.0f)
        {
            std::copy_n(previous, n, current);
            for (int k = 0; k < n; ++k)
                back[k] = k;
        }
        else
            normaliseL1(row);
        storeBackPointers(t, back);
    }
}

// Source states in the outer loop: each target keeps its running maximum,
// and a later source replaces it only when strictly larger, so the first
// index of a tie wins, as in findFirstMax.
void Viterbi::stepTransitions(StateTransition& transition, int t, const float* previous, float* current,
                              std::int32_t* back)
{
    const int n = m_numStates;
    const float* b = m_emissionRow.data;
    float* a = m_transitions.data;
    transition.getTransitions(0, t, n, a);
    for (int k = 0; k < n; ++k)
    {
        current[k] = a[k] * previous[0] * b[k];
        back[k] = 0;
    }
    for (int l = 1; l < n; ++l)
    {
        transition.getTransitions(l, t, n, a);
        const float from = previous[l];
        for (int k = 0; k < n; ++k)
        {
            const float p = a[k] * from * b[k];
            const bool larger = p > current[k];
            current[k] = larger ? p : current[k];
            back[k] = larger ? l : back[k];
        }
    }
}

std::vector<Segment> Viterbi::getSegments() const
{
    std::vector<Segment> segments;
    if (!m_decoded || m_numRows == 0 || m_numStates == 0)
        return segments;

    const std::vector<std::int32_t>& path = m_path;
    int start = 0;
    for (int t = 1; t <= m_numRows; ++t)
    {
        if (t == m_numRows || path[t] != path[start])
        {
            segments.push_back({start, t - start, path[start]});
            start = t;
        }
    }
    return segments;
}

float Viterbi::getSegmentScore(const Segment& segment) const
{
    std::vector<float> scores(static_cast<std::size_t>(m_numStates));
    getSegmentScores(segment.start, segment.numRows, scores.data());
    return scores[static_cast<std::size_t>(segment.state)];
}

void Viterbi::getSegmentScores(int start, int numRows, float* scores) const
{
    const std::size_t n = static_cast<std::size_t>(m_numStates);
    std::vector<float> emissions(n);
    std::fill_n(scores, n, 0.0f);
    // Each state's logarithms summed in row order, in float.
    for (int r = start; r < start + numRows; ++r)
    {
        computeEmissions(r, emissions.data());
        for (std::size_t s = 0; s < n; ++s)
            scores[s] += std::log(emissions[s]);
    }
    for (std::size_t s = 0; s < n; ++s)
        scores[s] = std::exp(scores[s] / static_cast<float>(numRows));
}

void Viterbi::normaliseL1(FloatArray& x)
{
    double sum = 0.0;
    for (int i = 0; i < x.size; ++i)
        sum += std::fabs(x[i]);
    if (sum == 0.0 || !std::isfinite(sum))
        return;
    const float scale = 1.0f / static_cast<float>(sum);
    if (std::isfinite(scale) && scale > 0.0f)
    {
        vectorOps.multiplyConstant(x.data, scale, x.size);
        return;
    }
    // A sum so small (or large) that its float reciprocal overflows (or
    // vanishes) would turn the row into infinities and NaN: divide in double.
    for (int i = 0; i < x.size; ++i)
        x[i] = static_cast<float>(x[i] / sum);
}
