#pragma once

#include "chords/decoder/Chromagram2ChordSequenceMapper.h"

#include <cstdint>

// Chord-change weights: staying on a chord is b times as likely as moving to
// any one other chord (b = 1.05 when changes are favoured, 2.4 otherwise),
// and each row of weights sums to 1. On a beat grid the chord may change only
// on rows where a beat falls.
class Chromagram2ChordSequenceMapper::StateTransition : public Viterbi::StateTransition
{
public:
    // rowBeats holds, per row, the beat on that row or -1, and must cover
    // every row asked for; null means no beat grid. Not owned. Raises
    // std::bad_alloc.
    StateTransition(int numStates, const std::int32_t* rowBeats, bool favourChanges);

    float getTransition(int fromState, int toState, int row) override;
    void getTransitions(int fromState, int row, int numStates, float* weights) override;
    // Every row's weights are uniform: on a row where the chord may not
    // change, staying weighs 1 and moving 0.
    bool getUniformTransitions(int row, float& stay, float& move) override;

private:
    int m_numStates;
    float m_stay;
    float m_move;
    FloatArray m_matrix; // m_numStates x m_numStates, row-major
    const std::int32_t* m_rowBeats;
};
