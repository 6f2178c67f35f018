/*
 * Computes the two chord-change weights and their full table once, at construction, and then
 * answers queries per pair, per source state or as a uniform pair. The three forms agree, so a
 * search may use any of them. Rows without a beat bypass the stored weights and let a chord only
 * stay. The beat rows are borrowed, so they must outlive the queries.
 */
#include "chords/decoder/ChordTransition.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <new>

Chromagram2ChordSequenceMapper::StateTransition::StateTransition(int numStates, const std::int32_t* rowBeats,
                                                                 bool favourChanges)
    : m_numStates(numStates), m_stay(0.0f), m_move(0.0f), m_rowBeats(rowBeats)
{
    // Dividing tests the square without overflowing, and the max keeps zero states from dividing
    // by zero: 46340 states pass, 46341 do not.
    if (numStates < 0 || numStates > std::numeric_limits<int>::max() / std::max(numStates, 1))
        throw std::bad_alloc();
    m_matrix.allocate(numStates * numStates);

    const float selfWeight = favourChanges ? 1.05f : 2.4f;
    const float total = static_cast<float>(numStates) - 1.0f + selfWeight;
    // With 25 states and a self weight of 2.4, total is 26.4: moving weighs about 0.038, staying
    // about 0.091.
    m_move = 1.0f / total;
    m_stay = selfWeight / total;
    for (int i = 0; i < numStates; ++i)
        for (int j = 0; j < numStates; ++j)
            m_matrix[i * numStates + j] = i == j ? m_stay : m_move;
}

float Chromagram2ChordSequenceMapper::StateTransition::getTransition(int fromState, int toState, int row)
{
    if (m_rowBeats != nullptr && m_rowBeats[row] < 0)
        return fromState == toState ? 1.0f : 0.0f;
    return m_matrix[fromState * m_numStates + toState];
}

void Chromagram2ChordSequenceMapper::StateTransition::getTransitions(int fromState, int row, int numStates,
                                                                     float* weights)
{
    if (m_rowBeats != nullptr && m_rowBeats[row] < 0)
    {
        std::fill_n(weights, numStates, 0.0f);
        weights[fromState] = 1.0f;
        return;
    }
    std::copy_n(m_matrix.data + static_cast<std::ptrdiff_t>(fromState) * m_numStates, numStates, weights);
}

bool Chromagram2ChordSequenceMapper::StateTransition::getUniformTransitions(int row, float& stay, float& move)
{
    const bool held = m_rowBeats != nullptr && m_rowBeats[row] < 0;
    stay = held ? 1.0f : m_stay;
    move = held ? 0.0f : m_move;
    return true;
}
