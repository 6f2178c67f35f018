#include "chords/decoder/Viterbi.h"

#include "chords/decoder/UniformTransitionStep.h"
#include "chords/frontend/CFrameMatrix.h"
#include "dsp/VectorOps.h"

#include <algorithm>
#include <cmath>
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

Viterbi::Viterbi(int numStates, int maxRows, int observationLength, bool normalise)
    : m_numStates(numStates), m_numRows(maxRows), m_observationLength(observationLength), m_normalise(normalise)
{
    const int size = tableSize(maxRows, numStates);
    m_emissions.allocate(size);
    m_delta.allocate(tableSize(2, numStates));
    m_initial.allocate(numStates);
    std::fill_n(m_initial.data, numStates, 1.0f);
    m_observation.allocate(observationLength);
    m_normalisedEmission.allocate(numStates);
    m_transitions.allocate(numStates);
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
    const int numCopied = std::min(m_observationLength, matrix.getNumColumns());
    for (int t = 0; t < m_numRows; ++t)
    {
        std::copy_n(matrix.getRow(t), numCopied, m_observation.data);
        emission.getEmissions(t, m_observation, m_numStates, emissionRow(t));
    }
    if (m_numRows > 0)
    {
        // Every row but the first, which nothing reads, is written in full by
        // the recursion: the table is not cleared first.
        m_backPointers = std::make_unique_for_overwrite<std::int32_t[]>(static_cast<std::size_t>(m_numRows) *
                                                                        static_cast<std::size_t>(m_numStates));
        decode(transition);
        if (m_numStates > 0)
            tracePath();
    }
    m_decoded = true;
    return true;
}

// Follows the back-pointers from the best state of the last row, then frees
// them: the path is all later calls need of the recursion.
void Viterbi::tracePath()
{
    m_path.assign(static_cast<std::size_t>(m_numRows), 0);
    float unused = 0.0f;
    findFirstMax(deltaRow(m_numRows - 1), m_numStates, unused, m_path[static_cast<std::size_t>(m_numRows) - 1]);
    for (int t = m_numRows - 1; t > 0; --t)
        m_path[static_cast<std::size_t>(t) - 1] =
            m_backPointers[static_cast<std::size_t>(t) * m_numStates + static_cast<std::size_t>(m_path[t])];
    m_backPointers.reset();
}

void Viterbi::decode(StateTransition& transition)
{
    const int n = m_numStates;
    float* b = m_normalisedEmission.data;

    std::copy_n(emissionRow(0), n, b);
    if (m_normalise)
        normaliseL1(m_normalisedEmission);
    float* first = deltaRow(0);
    for (int k = 0; k < n; ++k)
        first[k] = b[k] * m_initial[k];

    for (int t = 1; t < m_numRows; ++t)
    {
        std::copy_n(emissionRow(t), n, b);
        if (m_normalise)
            normaliseL1(m_normalisedEmission);

        const float* previous = deltaRow(t - 1);
        float* current = deltaRow(t);
        std::int32_t* back = backPointerRow(t);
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
    }
}

// Source states in the outer loop: each target keeps its running maximum,
// and a later source replaces it only when strictly larger, so the first
// index of a tie wins, as in findFirstMax.
void Viterbi::stepTransitions(StateTransition& transition, int t, const float* previous, float* current,
                              std::int32_t* back)
{
    const int n = m_numStates;
    const float* b = m_normalisedEmission.data;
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
    float sum = 0.0f;
    for (int r = segment.start; r < segment.start + segment.numRows; ++r)
        sum += std::log(emissionRow(r)[segment.state]);
    return std::exp(sum / static_cast<float>(segment.numRows));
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
