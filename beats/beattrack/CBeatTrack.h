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

    // The tuning of the tracker, public so that tests derive their
    // expectations from it.
    //
    // The period multiples tracked side by side, in record order: a bar of
    // four and of two, the main period, its half, and the triple groupings.
    static constexpr float kPeriodFactors[kNumOfHypotheses] = {4.0f, 2.0f, 1.0f, 0.5f, 6.0f, 3.0f, 1.5f};
    // A tempo in BPM and a main period in samples convert through this many
    // seconds: period = kTempoSeconds x rate / tempo.
    static constexpr float kTempoSeconds = 30.0f;
    // Hypotheses are seeded once more than this many onsets have arrived.
    static constexpr int kOnsetsToSeed = 5;
    // The score of every seeded record: this when a tempo was given, and at
    // most this when the period comes from the onset intervals.
    static constexpr float kSeedScore = 0.4f;
    // Seeding from the intervals: a first interval faster than kFastestSeed
    // BPM takes in up to kSeedIntervals more; no interval at all seeds
    // kDefaultSeed BPM; the period is then halved or doubled until its tempo
    // lies within [kSlowestSeed, kFastestFold].
    static constexpr int kSeedIntervals = 5;
    static constexpr float kFastestSeed = 180.0f;
    static constexpr float kDefaultSeed = 120.0f;
    static constexpr float kSlowestSeed = 80.0f;
    static constexpr float kFastestFold = 200.0f;
    // The score smoothing: kScoreSmoothing, or with tempo-dependent
    // smoothing lowered by kSmoothingDepth x c^2 (c the main tempo's distance
    // below kSmoothingTempo in units of kSmoothingSpan) down to kLeastSmoothing.
    static constexpr float kScoreSmoothing = 0.98f;
    static constexpr float kSmoothingTempo = 140.0f;
    static constexpr float kSmoothingSpan = 40.0f;
    static constexpr float kSmoothingDepth = 0.1f;
    static constexpr float kLeastSmoothing = 0.9f;
    // A best match corrects the period when its deviation stays within this
    // fraction of the period divided by the score (kSureScore and above), or
    // within kUnsureTolerance of it for a weaker score; otherwise the
    // hypotheses re-synchronise.
    static constexpr float kSureScore = 0.2f;
    static constexpr float kSureTolerance = 0.05f;
    static constexpr float kUnsureTolerance = 0.25f;
    // The tempo's memory in an update: kTempoMemory, or with tempo-dependent
    // smoothing kTempoMemoryBase plus the square of the tempo's distance below
    // kTempoMemoryTempo times kTempoMemoryScale.
    static constexpr float kTempoMemory = 0.9f;
    static constexpr float kTempoMemoryTempo = 160.0f;
    static constexpr float kTempoMemoryScale = 0.0039f;
    static constexpr float kTempoMemoryBase = 0.7f;
    // The match exponent follows kExponentStep / (1 - score)^2 (times the
    // gain in the tracking passes) with memory kExponentMemory, capped at
    // kLargestExponent.
    static constexpr float kExponentStep = 0.1f;
    static constexpr float kExponentMemory = 0.9f;
    static constexpr float kLargestExponent = 50.0f;
    // The interval strength of an onset: whether the next interval, widened
    // by kIntervalGuardInS, is more than twice the previous one (full
    // strength), or, narrowed by twice the guard, still longer (half),
    // otherwise a quarter.
    static constexpr float kIntervalGuardInS = 0.025f;
    // The automatic start is the strongest onset between these fractions of
    // the onset list.
    static constexpr float kStartSearchFrom = 0.05f;
    static constexpr float kStartSearchTo = 0.25f;
    // The backward pass starts this many periods before the last prediction.
    static constexpr float kBackwardLead = 3.0f;
    // Gain and score from the onset intervals: m is the mean interval over
    // the main period. Snapped, a regular list (spread below kRegularSpread
    // of the period) or an m within kNearWhole of a whole number gives gain
    // 2 x 10^min(m, kLargestRatio), anything else kSnappedGain; unsnapped,
    // an m below 1 is mirrored (1 - m) x kMirrorScale + 1 and the gain is
    // 0.5 x 10^min(m, kLargestRatio). The gain is at least kLeastGain
    // (kLeastGivenGain when given), the score 1 - |m - round(m)| at most
    // kLargestScore.
    static constexpr float kSnappedGain = 5.0f;
    static constexpr double kRegularSpread = 0.015;
    static constexpr float kNearWhole = 0.1f;
    static constexpr float kLargestRatio = 2.0f;
    static constexpr float kMirrorScale = 0.25f;
    static constexpr float kLeastGain = 1.0f;
    static constexpr float kLeastGivenGain = 0.01f;
    static constexpr float kLargestScore = 0.95f;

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
    // The position tracking starts from; kNoStart when no onset is left at
    // or after it.
    int startPosition(int iStartPosition, bool bSnapToOnset) const;
    static constexpr int kNoStart = -1;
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
