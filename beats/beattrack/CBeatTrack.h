#pragma once

#include "beats/beattrack/CBeatTrackIf.h"
#include "beats/marks/CBeatMarks.h"

#include <cstdint>

// Seven period hypotheses that share one beat phase. The one with factor 1
// (main) places the beats; the others look for onsets at multiples and
// fractions of its period. At every beat each hypothesis matches its
// prediction to the nearest onset, and the best-scoring one that reached a
// new onset corrects the common period.
//
// The tracker reads the onset list and writes the beat list; it owns
// neither and never clears them. The onset list is a plain mark list
// because matching walks it with its nearest-mark search.
class CBeatTrack : public CBeatTrackIf
{
public:
    // Answers kBeatInvalidArgument, with pTracker null, when a list is null.
    static int createInstance(CBeatTrackIf*& pTracker, CBeatMarks* pOnsets, CBeatMarksIf* pBeats, float fTempo,
                              int iSampleRate);

    ~CBeatTrack() override = default;

    int initWithGain(float fTempo, float fGain, const BeatTrackHypothesis* pHypotheses, float fExponent,
                     int iStartPosition) override;
    int init(float fTempo, const BeatTrackHypothesis* pHypotheses, float fExponent, int iStartPosition,
             bool bSnapToOnset) override;
    int getHypotheses(BeatTrackHypothesis** ppHypotheses, float* pfExponent) override;
    int trackForward() override;
    int trackBackward() override;
    int adaptHypotheses() override;
    int getBarPhase(int iBeatsPerBar) override;
    void setStrengthWeight(float fWeight) override;
    void setTempoDependentSmoothing(int iOn) override;

    static constexpr int kNumOfHypotheses = 7;

private:
    enum class Pass
    {
        learning,
        forward,
        backward
    };

    // The deviation of the best match, kept by a pass from step to step:
    // a step in which no hypothesis qualifies reuses the previous one.
    struct Deviation
    {
        float dev = 0.0f;
        float absDev = 0.0f;
    };

    CBeatTrack(CBeatMarks* pOnsets, CBeatMarksIf* pBeats, float fTempo, int iSampleRate);

    void seedHypotheses();
    // Each matches every hypothesis's prediction to its nearest onset and
    // answers the index of the best-scoring one that reached a new onset
    // (the longest when none did).
    int matchForward(int iStartOnset, Deviation& best);
    int matchBackward(int iStartOnset, Deviation& best);
    int match(int iStartOnset, Pass pass, Deviation& best);
    void update(Pass pass, int iBest, const Deviation& best);

    float scoreSmoothing() const;
    float matchWeight(float fAbsDev, float fPeriod, float fValue) const;
    // The beat strength of onset e from its neighbouring intervals alone.
    float intervalStrength(int e) const;
    // The strength of the beat about to be placed on onset e: nothing when
    // the onset lies half a period or more from the beat.
    float beatStrength(int e) const;
    float markWeight() const;

    // Copies the records and the exponent and finds main and longest.
    void loadHypotheses(float fTempo, const BeatTrackHypothesis* pHypotheses, float fExponent);
    int startPosition(int iStartPosition, bool bSnapToOnset) const;
    int automaticStart() const;
    void deriveGainAndScore(bool bSnapToOnset);
    void placeAt(int iStart);

    BeatTrackHypothesis m_hypotheses[kNumOfHypotheses] = {};
    float m_exponent = 1.0f;
    CBeatMarks* m_onsets;
    CBeatMarksIf* m_beats;
    std::int32_t m_seeded = 0;
    std::int32_t m_smoothing = 1;
    std::int32_t m_main = 0;
    std::int32_t m_longest = 0;
    std::int32_t m_currentOnset = 0;
    std::int32_t m_sampleRate;
    float m_tempo;
    float m_gain = 0.1f;
    float m_strengthWeight = 0.0f;
};
