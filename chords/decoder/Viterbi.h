#pragma once

#include "chords/decoder/Segment.h"
#include "dsp/buffers/FloatArray.h"

#include <cstdint>
#include <memory>
#include <vector>

class CFrameMatrix;

// Finds the most likely state sequence of a hidden Markov model over the rows
// of a matrix. Probabilities stay linear and are renormalised row by row, so
// long sequences neither underflow nor need logarithms. Every maximum search
// keeps the first index of a tie, so equal paths resolve to the lower state.
class Viterbi
{
public:
    class Obs2Emission
    {
    public:
        // The likelihood of observation (row's values) in state.
        virtual float getEmission(int state, int row, const FloatArray& observation) = 0;
        // The likelihoods of states 0 to numStates - 1, into emissions; the
        // same values as getEmission. The decoder asks for a whole row at a
        // time, so override it where the states share work on the row.
        virtual void getEmissions(int row, const FloatArray& observation, int numStates, float* emissions);
        virtual ~Obs2Emission() = default;
    };

    class StateTransition
    {
    public:
        // The weight of moving from one state to another on entering row;
        // asked for rows in increasing order.
        virtual float getTransition(int fromState, int toState, int row) = 0;
        // The weights of moving from fromState to each of numStates states on
        // entering row, into weights; the same values as getTransition. The
        // decoder asks for a whole row at a time, so override it where the
        // weights sit in a table.
        virtual void getTransitions(int fromState, int row, int numStates, float* weights);
        // True when, on entering row, every state keeps itself with weight
        // stay and moves to each other state with weight move: the values
        // getTransition gives. The decoder then needs no table of weights for
        // the row. The default answers false.
        virtual bool getUniformTransitions(int row, float& stay, float& move);
        virtual ~StateTransition() = default;
    };

    // 16 MB: at 133 states, the emissions of 26 minutes' rows.
    static constexpr std::int64_t kKeptEmissionValues = std::int64_t{1} << 22;

    // keptEmissions: the most emissions process keeps for the segment
    // scores. Raises std::bad_alloc.
    Viterbi(int numStates, int maxRows, int observationLength, bool normalise,
            std::int64_t keptEmissions = kKeptEmissionValues);
    virtual ~Viterbi() = default;

    Viterbi(const Viterbi&) = delete;
    Viterbi& operator=(const Viterbi&) = delete;

    // Decodes the first rows of matrix, at most as many as given at
    // construction. Each row's emissions are computed as the recursion
    // reaches it. They are kept for the segment scores up to the number
    // given at construction (a song's by default); beyond, the scores compute them
    // again from the observations, which are kept, so emission must outlive
    // every getSegmentScore call. Meant to run once; always answers true.
    // Raises std::bad_alloc.
    bool process(const CFrameMatrix& matrix, Obs2Emission& emission, StateTransition& transition);

    // The decoded path cut into maximal runs of one state, covering every
    // decoded row in order; empty before process and for a matrix without
    // rows or states.
    std::vector<Segment> getSegments() const;

    // The geometric mean of the raw emissions of the segment's state over its
    // rows: 0 when one of them is 0. The segment must lie in the decoded rows.
    // Raises std::bad_alloc.
    float getSegmentScore(const Segment& segment) const;
    // The same for every state at once, into scores (one per state): the
    // rows' emissions are computed once for all of them.
    void getSegmentScores(int start, int numRows, float* scores) const;

    // Scales x so that its absolute values sum to 1. A vector whose sum is 0
    // or not finite is left unchanged.
    static void normaliseL1(FloatArray& x);

private:
    void decode(StateTransition& transition);
    // One step of the recursion into row t with the weights transition
    // gives for it, source by source.
    void stepTransitions(StateTransition& transition, int t, const float* previous, float* current, std::int32_t* back);
    // The raw emissions of every state on row t: computed, or where kept
    // read, into emissions.
    void computeEmissions(int t, float* emissions) const;
    const float* keptEmissions(int t) const noexcept
    {
        return m_emissions.data() + static_cast<std::size_t>(t) * static_cast<std::size_t>(m_numStates);
    }
    void storeBackPointers(int t, const std::int32_t* back);
    std::int32_t backPointer(int t, int state) const noexcept;
    void tracePath();

    const float* observationRow(int t) const noexcept
    {
        return m_observations.data() + static_cast<std::size_t>(t) * static_cast<std::size_t>(m_observationLength);
    }
    // The recursion reads only the row before: two rows, used in turn.
    float* deltaRow(int t) const noexcept { return m_delta.data + static_cast<std::int64_t>(t & 1) * m_numStates; }

    bool m_decoded = false;
    std::int32_t m_numStates;
    std::int32_t m_numRows;
    std::int32_t m_observationLength;
    bool m_normalise;
    Obs2Emission* m_emission = nullptr;
    // Every decoded row as the emissions read it (the matrix's columns, then
    // zeros up to the observation length): the segment scores read them.
    std::vector<float> m_observations;
    std::vector<float> m_emissions; // m_numRows x m_numStates where kept, else empty
    std::int64_t m_keptEmissionLimit;
    bool m_emissionsKept = false;
    FloatArray m_delta; // 2 x m_numStates
    // m_numRows x m_numStates during the search, each in the fewest bytes
    // that hold every state's index (one up to 256 states): an hour's rows
    // take 10 MB instead of 40.
    std::unique_ptr<std::uint8_t[]> m_backPointers;
    int m_pointerBytes;
    std::vector<std::int32_t> m_path; // the best state of every row
    FloatArray m_initial;
    FloatArray m_emissionRow;            // one row's emissions, normalised for the recursion
    FloatArray m_transitions;            // one source state's weights, or the weighted row of a uniform step
    std::vector<std::int32_t> m_backRow; // one row's back-pointers
};
