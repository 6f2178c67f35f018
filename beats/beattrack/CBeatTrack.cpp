/*
 * Follows a beat through a list of onsets with a set of hypotheses whose periods are fixed
 * multiples of one base period. adaptHypotheses seeds the set and learns from onsets as they
 * arrive; init and initWithGain instead load a stored set and place it at a start, from which
 * trackBackward and trackForward write beats. A tracking step stores the current beat, lets match
 * score the hypotheses against the onsets nearest to their predictions, and lets update move the
 * whole set with the winner's deviation. The passes share the hypotheses, the exponent and the
 * current onset, so a set must be seeded or loaded before tracking.
 */
#include "beats/beattrack/CBeatTrack.h"

#include "beats/base/StatusCodes.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace
{
// The seeded records' main (factor 1) and longest (factor 6) hypotheses.
constexpr int kSeedMain = 2;
constexpr int kSeedLongest = 4;

// Weights and corrections are kept at or above this magnitude so that powers
// and products never turn denormal.
constexpr float kWeightFloor = 5.8774718e-37f;
constexpr double kWeightFloorDouble = 5.8774717541114375e-37;
constexpr float kTiny = 1.1754943508222875e-38f;

// Values below the smallest normal float count as 0.
float flushTiny(float x)
{
    // A NaN fails the comparison and passes through unchanged.
    return std::fabs(x) < kTiny ? 0.0f : x;
}

// A floored position as a sample index. Positions beyond the int range or NaN
// come only from corrupted records; they saturate instead of overflowing.
int toSample(float x)
{
    const float f = std::floor(x);
    // Negated so that a NaN takes this branch too.
    if (!(f >= -2147483648.0f))
        return std::numeric_limits<int>::min();
    // The bound is 2^31 because the largest int has no exact float value.
    if (f >= 2147483648.0f)
        return std::numeric_limits<int>::max();
    return static_cast<int>(f);
}

// A pass ends when its main beat no longer moves strictly its way: a period
// of 0 or less, or a NaN, would otherwise keep it in place for ever.
bool movedForward(float before, float after)
{
    return after > before && std::isfinite(after);
}

bool movedBackward(float before, float after)
{
    return after < before && std::isfinite(after);
}
} // namespace

int CBeatTrack::createInstance(CBeatTrackIf*& pTracker, CBeatMarks* pOnsets, CBeatMarksIf* pBeats, float fTempo,
                               int iSampleRate)
{
    pTracker = nullptr;
    if (pOnsets == nullptr || pBeats == nullptr)
        return kBeatInvalidArgument;
    pTracker = new CBeatTrack(pOnsets, pBeats, fTempo, iSampleRate);
    return kBeatSuccess;
}

CBeatTrack::CBeatTrack(CBeatMarks* pOnsets, CBeatMarksIf* pBeats, float fTempo, int iSampleRate)
    : m_onsets(pOnsets), m_beats(pBeats), m_sampleRate(iSampleRate), m_tempo(fTempo)
{
}

int CBeatTrack::getHypotheses(BeatTrackHypothesis** ppHypotheses, float* pfExponent)
{
    // Hands out the tracker's own records, not a copy, so later passes change what the caller
    // sees.
    if (ppHypotheses != nullptr)
        *ppHypotheses = m_hypotheses;
    if (pfExponent != nullptr)
        *pfExponent = m_exponent;
    return kNumOfHypotheses;
}

void CBeatTrack::setStrengthWeight(float fWeight)
{
    m_strengthWeight = fWeight;
}

void CBeatTrack::setTempoDependentSmoothing(int iOn)
{
    m_smoothing = iOn;
}

// Share of the old score that match keeps. Once the main tempo falls below kSmoothingTempo, the
// squared shortfall is taken off, with kLeastSmoothing as the floor; a smaller share lets the
// score follow the newest match more closely.
float CBeatTrack::scoreSmoothing() const
{
    if (m_smoothing == 0)
        return kScoreSmoothing;
    const float c = std::max(0.0f, kSmoothingTempo - m_hypotheses[m_main].fTempo) / kSmoothingSpan;
    return std::max(kLeastSmoothing, kScoreSmoothing - kSmoothingDepth * (c * c));
}

// Onset strength times closeness, raised to the current exponent. With a strength weight of 0.5, a
// value of 0.6 and a deviation of a quarter period, t is 0.8 x 0.75 = 0.6; an exponent of 2 makes
// that 0.36. fAbsDev must be below fPeriod, or the base of the power could turn negative.
float CBeatTrack::matchWeight(float fAbsDev, float fPeriod, float fValue) const
{
    const double w = m_strengthWeight;
    const double t = (1.0 - w + w * fValue) * (1.0 - static_cast<double>(fAbsDev) / fPeriod);
    int e = 0;
    // The binary exponent estimates the size of the power cheaply: t = 0.001 has e = -9, so an
    // exponent of 120 gives 1080 and takes the floor. A t of 0 has e = 0 and reaches the floor
    // through max instead.
    std::frexp(t, &e);
    // The power would underflow: take the floor without computing it.
    if (std::abs(e) * static_cast<double>(m_exponent) >= 1000.0)
        return kWeightFloor;
    return static_cast<float>(std::max(kWeightFloorDouble, std::pow(t, static_cast<double>(m_exponent))));
}

int CBeatTrack::matchForward(int iStartOnset, Deviation& best)
{
    return match(iStartOnset, Pass::forward, best);
}

int CBeatTrack::matchBackward(int iStartOnset, Deviation& best)
{
    return match(iStartOnset, Pass::backward, best);
}

// Scores the hypotheses and answers the index of the best one that reached a new onset, or the
// longest hypothesis when there is none. In that case best is not written and keeps what the
// caller had in it.
int CBeatTrack::match(int iStartOnset, Pass pass, Deviation& best)
{
    const bool backward = pass == Pass::backward;
    const float s = scoreSmoothing();
    const float mainPeriod = m_hypotheses[m_main].fPeriod;
    float bestScore = 0.0f;
    int bestIndex = m_longest;
    for (int i = 0; i < kNumOfHypotheses; ++i)
    {
        BeatTrackHypothesis& h = m_hypotheses[i];
        // The nearest-onset walk only runs forwards, so backwards it begins
        // at the stream's first onset.
        const int d = m_onsets->findNearestMark(backward ? 0 : iStartOnset, toSample(h.fNextBeatPos));
        // Without a nearest onset the hypothesis keeps its score, weight and onset index from the
        // step before.
        if (d == -1)
            continue;
        const auto onset = static_cast<float>(m_onsets->getPosition(d));
        // The sign is relative to the direction of travel: positive means the onset lies farther
        // on than predicted, so the period should grow. A prediction of 1000 gives 10 for an onset
        // at 1010 forwards and for one at 990 backwards.
        const float dev = backward ? h.fNextBeatPos - onset : onset - h.fNextBeatPos;
        const float ad = std::fabs(dev);
        // The main period also bounds the long hypotheses, which could otherwise claim an onset
        // several beats away. The second bound keeps matchWeight's base from going negative.
        const float weight =
            ad < mainPeriod && ad < h.fPeriod ? matchWeight(ad, h.fPeriod, m_onsets->getValue(d)) : 0.0f;
        h.fMatchWeight = weight;
        h.fScore = (1.0f - s) * weight + s * h.fScore;
        if (i == m_main)
            m_currentOnset = d;
        // Only a match that reached a new onset may correct the period.
        const bool newOnset = backward ? d < iStartOnset : d > iStartOnset;
        // Strictly greater, so a score of 0 cannot win and a tie goes to the lower index.
        if (h.fScore > bestScore && newOnset)
        {
            bestScore = h.fScore;
            best = {dev, ad};
            bestIndex = i;
        }
        h.iOnsetIndex = d;
    }
    return bestIndex;
}

// Moves the whole set one base period on, with the period corrected by the winner's deviation, or
// re-synchronises it when that deviation is too large. It also adapts the exponent that
// matchWeight applies in the next step.
void CBeatTrack::update(Pass pass, int iBest, const Deviation& best)
{
    // A copy, because the loops below overwrite the record it comes from.
    const BeatTrackHypothesis b = m_hypotheses[iBest];
    const float sc = b.fScore;
    const float mw = b.fMatchWeight;
    // Largest deviation accepted, as a share of the base period. Above kSureScore it tightens as
    // the score rises.
    const float q = sc > kSureScore ? kSureTolerance / sc : kUnsureTolerance;
    // Brings the winner's period back to factor 1 in whole samples: factor 2 with 44100 gives
    // 22050.
    const float base = std::floor(b.fInvFactor * b.fPeriod);
    // Share of the old tempo kept in the blend below; with smoothing on, it is larger for tempos
    // under kTempoMemoryTempo.
    float u = kTempoMemory;
    if (m_smoothing != 0)
    {
        const float c = std::max(0.0f, kTempoMemoryTempo - b.fTempo) * kTempoMemoryScale;
        u = c * c + kTempoMemoryBase;
    }
    const float rate30 = static_cast<float>(m_sampleRate) * kTempoSeconds;
    const float direction = pass == Pass::backward ? -1.0f : 1.0f;

    float anchor, size, correction;
    if (pass == Pass::learning)
    {
        // While learning, the tested size is scaled by score and match weight, so a weak match
        // rarely forces a re-synchronisation and also corrects little. The floor rounds down, not
        // towards 0: 0.4 becomes 0 and -0.4 becomes -1.
        anchor = std::floor(base + b.fLastBeatPos);
        size = flushTiny(best.absDev * b.fInvFactor * sc * mw);
        correction = std::floor(flushTiny(best.dev * b.fInvFactor * sc * mw));
        // The first term grows steeply with the score: 0.5 gives 4 times kExponentStep, 0.9 gives
        // 100 times. A score of 1 divides by 0, and min turns the infinity into the cap.
        m_exponent =
            std::min(kLargestExponent, kExponentStep / ((1.0f - sc) * (1.0f - sc)) + kExponentMemory * m_exponent);
    }
    else
    {
        // When tracking, the raw deviation is tested, without score and weight, and the correction
        // keeps its fraction. The exponent follows the main hypothesis's score and the gain set by
        // init or initWithGain, not the winner's score.
        anchor = pass == Pass::forward ? std::floor(base + b.fLastBeatPos) : std::floor(b.fLastBeatPos - base);
        size = std::floor(flushTiny(b.fInvFactor * best.absDev));
        const float magnitude = std::max(std::fabs(best.dev * b.fInvFactor * sc * mw), kWeightFloor);
        correction = best.dev > 0.0f ? magnitude : -magnitude;
        const float mainScore = m_hypotheses[m_main].fScore;
        m_exponent = std::min(kLargestExponent, kExponentStep * m_gain / ((1.0f - mainScore) * (1.0f - mainScore)) +
                                                    kExponentMemory * m_exponent);
    }

    // With a base of 20000 samples and q = 0.1, deviations up to 2000 are corrected.
    if (size <= base * q)
    {
        for (BeatTrackHypothesis& h : m_hypotheses)
        {
            h.fLastBeatPos = anchor;
            // Rebuilding the periods from one base keeps their ratios fixed.
            h.fPeriod = h.fPeriodFactor * (base + correction);
            h.fNextBeatPos = anchor + direction * h.fPeriod;
            // The factor cancels out, so the records carry the tempo of the base period, not of
            // their own multiple of it.
            h.fTempo = (h.fPeriodFactor * rate30 / h.fPeriod) * (1.0f - u) + u * h.fTempo;
        }
        return;
    }

    // The match is too far off for a correction: re-synchronise on the
    // predicted beat with the best hypothesis's tempo.
    const float resync = std::floor(m_hypotheses[m_main].fNextBeatPos);
    const float period = rate30 / b.fTempo;
    for (BeatTrackHypothesis& h : m_hypotheses)
    {
        h.fLastBeatPos = resync;
        h.fPeriod = h.fPeriodFactor * period;
        h.fTempo = h.fPeriodFactor * rate30 / h.fPeriod;
        h.fNextBeatPos = resync + direction * h.fPeriod;
    }
    // Back to a plain weight, so that matching is lenient again after the jump.
    if (pass == Pass::learning)
        m_exponent = 1.0f;
}

// Rates an onset by the gap after it against the gap before it: a long pause afterwards marks a
// strong one. With a guard of 1000 and 5000 samples before, a gap of 20000 after gives 1, 8000
// gives 0.5 and 5000 gives 0.25. The added 1 keeps the division defined for repeated positions and
// for onset 0, whose gap before counts as 0.
float CBeatTrack::intervalStrength(int e) const
{
    const float g = kIntervalGuardInS * static_cast<float>(m_sampleRate);
    const std::int64_t here = m_onsets->getPosition(e);
    const auto prev = static_cast<float>(here - m_onsets->getPosition(std::max(e - 1, 0)));
    const auto next = static_cast<float>(m_onsets->getPosition(e + 1) - here);
    if ((next + g + 1.0f) / (prev + 1.0f) > 2.0f)
        return 1.0f;
    if ((next - 2.0f * g + 1.0f) / (prev + 1.0f) > 1.0f)
        return 0.5f;
    return 0.25f;
}

// An onset half a main period or more from the beat does not belong to it, and the beat gets
// strength 0.
float CBeatTrack::beatStrength(int e) const
{
    const BeatTrackHypothesis& m = m_hypotheses[m_main];
    const float distance = std::fabs(m.fLastBeatPos - static_cast<float>(m_onsets->getPosition(e)));
    return distance < 0.5f * m.fPeriod ? intervalStrength(e) * m_onsets->getValue(e) : 0.0f;
}

// Undoes the exponent of matchWeight, so weights stored under different exponents stay comparable:
// a score of 0.36 under exponent 2 gives 0.6.
float CBeatTrack::markWeight() const
{
    return std::pow(m_hypotheses[m_main].fScore, 1.0f / m_exponent);
}

void CBeatTrack::seedHypotheses()
{
    const float rate30 = static_cast<float>(m_sampleRate) * kTempoSeconds;
    float period, score;
    if (m_tempo != 0.0f)
    {
        period = rate30 / m_tempo;
        score = kSeedScore;
    }
    else
    {
        // A first interval too short for a beat takes in the next ones.
        const int lastGap = std::min(kSeedIntervals, m_onsets->getNumOfMarks() - 2);
        period = static_cast<float>(m_onsets->getInterval(0));
        for (int k = 1; k <= lastGap && rate30 / period > kFastestSeed; ++k)
            period += static_cast<float>(m_onsets->getInterval(k));
        // Repeated positions give no interval to fold.
        if (period < 1.0f)
            period = rate30 / kDefaultSeed;
        // Doubling the period halves the tempo, so 300 BPM becomes 150, and halving the period
        // does the opposite.
        for (;;)
        {
            const float tempo = rate30 / period;
            if (tempo > kFastestFold)
                period *= 2.0f;
            else if (tempo < kSlowestSeed)
                period = std::floor(period / 2.0f);
            else
                break;
        }
        // The fraction left over from the ratio of the first two intervals: 10000 / 8000 gives
        // 0.25. A second interval of 0 makes x - floor(x) a NaN; min then answers kSeedScore
        // because that is its first argument, so the order matters.
        const float x = static_cast<float>(m_onsets->getInterval(0)) / static_cast<float>(m_onsets->getInterval(1));
        score = std::min(kSeedScore, x - std::floor(x));
    }

    const float first = static_cast<float>(m_onsets->getPosition(0));
    for (int i = 0; i < kNumOfHypotheses; ++i)
    {
        BeatTrackHypothesis& h = m_hypotheses[i];
        h.iOnsetIndex = 0;
        h.fLastBeatPos = first;
        h.fPeriodFactor = kPeriodFactors[i];
        h.fPeriod = kPeriodFactors[i] * period;
        h.fNextBeatPos = first + h.fPeriod;
        h.fInvFactor = 1.0f / kPeriodFactors[i];
        h.fTempo = kPeriodFactors[i] * rate30 / h.fPeriod;
        h.fScore = score;
        h.fMatchWeight = 0.0f;
    }
    m_main = kSeedMain;
    m_longest = kSeedLongest;
    // From now on adaptHypotheses learns instead of seeding.
    m_seeded = 1;
}

// Meant to be called again as onsets arrive. The call that seeds writes no beats; later ones run
// until the onsets are used up, and -1 tells that the longest prediction still lies past the last
// onset.
int CBeatTrack::adaptHypotheses()
{
    const int count = m_onsets->getNumOfMarks();
    if (m_seeded == 0)
    {
        if (count > kOnsetsToSeed)
            seedHypotheses();
        return kBeatSuccess;
    }

    const auto last = static_cast<float>(m_onsets->getLastPosition());
    // References, not copies: the loop condition and the calls below must see what update writes.
    const BeatTrackHypothesis& main = m_hypotheses[m_main];
    const BeatTrackHypothesis& longest = m_hypotheses[m_longest];
    if (longest.fNextBeatPos > last)
        return -1;
    Deviation best;
    // The longest hypothesis predicts farthest ahead, so once its beat lies within the onsets,
    // those of the shorter ones do too.
    while (longest.fNextBeatPos < last)
    {
        if (count <= longest.iOnsetIndex + 1)
            break;
        m_beats->addBeat(toSample(main.fLastBeatPos), m_onsets->getValue(m_currentOnset), main.fTempo,
                         main.fMatchWeight);
        const float before = main.fLastBeatPos;
        // matchForward fills best while the arguments are evaluated. update takes it by reference
        // and so reads the new value; by value it could be copied too early.
        update(Pass::learning, matchForward(main.iOnsetIndex, best), best);
        if (!movedForward(before, main.fLastBeatPos))
            break;
    }
    return kBeatSuccess;
}

// Writes beats from the current position until the main prediction reaches the last onset.
int CBeatTrack::trackForward()
{
    const auto last = static_cast<float>(m_onsets->getLastPosition());
    const BeatTrackHypothesis& main = m_hypotheses[m_main];
    Deviation best;
    while (main.fNextBeatPos < last)
    {
        m_beats->addBeat(toSample(main.fLastBeatPos), beatStrength(m_currentOnset), main.fTempo, markWeight());
        const float before = main.fLastBeatPos;
        update(Pass::forward, matchForward(main.iOnsetIndex, best), best);
        if (!movedForward(before, main.fLastBeatPos))
            break;
    }
    // The loop stores a beat before leaving it, so the one reached last is still to be written. If
    // the loop did not run, this writes the start beat.
    m_beats->addBeat(toSample(main.fLastBeatPos), m_onsets->getValue(m_currentOnset), main.fTempo, markWeight());
    return kBeatSuccess;
}

// Fills in the beats before the start position, walking towards sample 0, and then moves the set
// to the first beat.
int CBeatTrack::trackBackward()
{
    const int lastOnset = m_onsets->getNumOfMarks() - 1;
    BeatTrackHypothesis& main = m_hypotheses[m_main];
    // The walk begins one main period before the start, so the start position itself is not
    // inserted here.
    const float step = std::floor(main.fPeriod);
    m_currentOnset = lastOnset;
    for (BeatTrackHypothesis& h : m_hypotheses)
    {
        // Backwards an onset is new when its index is lower than the previous one, so the walk
        // starts from the highest index.
        h.iOnsetIndex = lastOnset;
        h.fLastBeatPos -= step;
        h.fNextBeatPos -= std::floor(kBackwardLead * h.fPeriod);
    }

    Deviation best;
    while (std::floor(main.fLastBeatPos) >= 0.0f)
    {
        // Beats are found latest first, so inserting at the front keeps them ascending.
        m_beats->insertMark(0, toSample(main.fLastBeatPos), beatStrength(m_currentOnset), main.fTempo, markWeight());
        const float before = main.fLastBeatPos;
        const int b = matchBackward(main.iOnsetIndex, best);
        if (m_currentOnset == -1)
            return kBeatSuccess;
        update(Pass::backward, b, best);
        if (!movedBackward(before, main.fLastBeatPos))
            return kBeatSuccess;
    }

    // Leave every hypothesis on the first beat, ready to track forwards.
    float first = main.fLastBeatPos;
    if (m_beats->getNumOfMarks() > 0)
    {
        first = static_cast<float>(m_beats->getPosition(0));
    }
    else
    {
        // Without beats, steps forward to the first position at or after 0: -3000 with a period of
        // 20000 gives 17000. movedForward ends the loop for a period that makes no progress.
        while (first < 0.0f && movedForward(first, first + main.fPeriod))
            first += main.fPeriod;
    }
    for (BeatTrackHypothesis& h : m_hypotheses)
    {
        h.fLastBeatPos = first;
        h.fNextBeatPos = first + h.fPeriod;
    }
    return kBeatSuccess;
}

// Replaces the set with stored records. A tempo other than 0 overrides their periods and tempos;
// the positions are left for placeAt to set.
void CBeatTrack::loadHypotheses(float fTempo, const BeatTrackHypothesis* pHypotheses, float fExponent)
{
    std::copy(pHypotheses, pHypotheses + kNumOfHypotheses, m_hypotheses);
    m_exponent = fExponent;
    if (fTempo != 0.0f)
    {
        const float period = static_cast<float>(m_sampleRate) * kTempoSeconds / fTempo;
        for (BeatTrackHypothesis& h : m_hypotheses)
        {
            h.fPeriod = h.fPeriodFactor * period;
            h.fTempo = fTempo;
        }
    }
    // Stored records need not have the order of the seeded ones, so the main and the longest
    // hypothesis are looked up by factor.
    for (int i = 0; i < kNumOfHypotheses; ++i)
    {
        if (m_hypotheses[i].fPeriodFactor == 1.0f)
            m_main = i;
    }
    m_longest = 0;
    for (int i = 1; i < kNumOfHypotheses; ++i)
    {
        if (m_hypotheses[i].fPeriodFactor > m_hypotheses[m_longest].fPeriodFactor)
            m_longest = i;
    }
}

// Picks the onset with the largest product of interval strength and value within a fixed part of
// the list. The earliest wins a tie, and onset 0 is used when none there has a strength above 0.
int CBeatTrack::automaticStart() const
{
    const auto count = static_cast<float>(m_onsets->getNumOfMarks());
    const auto from = static_cast<int>(std::floor(kStartSearchFrom * count));
    const auto to = static_cast<int>(std::floor(kStartSearchTo * count));
    int chosen = 0;
    float strongest = 0.0f;
    for (int k = from; k < to; ++k)
    {
        const float strength = intervalStrength(k) * m_onsets->getValue(k);
        if (strength > strongest)
        {
            strongest = strength;
            chosen = k;
        }
    }
    return m_onsets->getPosition(chosen);
}

int CBeatTrack::startPosition(int iStartPosition, bool bSnapToOnset) const
{
    // 0 asks for an automatic start, so it cannot name sample 0 itself.
    const int start = iStartPosition == 0 ? automaticStart() : iStartPosition;
    // A start outside the onsets goes to the nearest onset; at or past the
    // last one there is none left (kNoStart), nor with fewer than two onsets.
    if (bSnapToOnset || start < 1 || start >= m_onsets->getLastPosition())
        return m_onsets->getPosition(m_onsets->findNearestMark(0, start));
    return start;
}

// Judges how well the loaded period fits the onsets, from the ratio m of their mean gap to the
// main period. The gain grows with m as a power of ten, and the scores show how near m is to a
// whole number. It needs the periods from loadHypotheses.
void CBeatTrack::deriveGainAndScore(bool bSnapToOnset)
{
    const int n = m_onsets->getNumOfMarks();
    const int divisor = std::max(1, n);
    const double period = std::max(1.0, static_cast<double>(m_hypotheses[m_main].fPeriod));
    // In double: one squared term alone passes the int range at high sample
    // rates and long gaps.
    double sum = 0.0;
    for (int k = 0; k < n; ++k)
    {
        const int gap = m_onsets->getInterval(k);
        if (gap > 0)
            sum += gap;
    }
    const double mean = sum / divisor;
    const double meanFloor = std::trunc(mean);
    double spread = 0.0;
    for (int k = 0; k < n; ++k)
    {
        const double d = m_onsets->getInterval(k) - meanFloor;
        spread += d * d;
    }

    auto m = static_cast<float>(mean / period);
    float gain;
    if (bSnapToOnset)
    {
        gain = kSnappedGain;
        const bool regular = std::sqrt(spread) / divisor / period < kRegularSpread;
        // m = 2.05 rounds to 2 and is off by 0.025. Below 0.5 the rounded value is 0, the quotient
        // is infinite or NaN, and this test fails.
        if (regular || std::fabs(m / std::floor(m + 0.5f) - 1.0f) < kNearWhole)
        {
            m = std::min(m, kLargestRatio);
            gain = 2.0f * std::pow(10.0f, m);
        }
    }
    else
    {
        // Ratios below 1 are mirrored to the other side of 1: 0.5 becomes 1 + 0.5 x kMirrorScale.
        if (m < 1.0f)
            m = (1.0f - m) * kMirrorScale + 1.0f;
        m = std::min(m, kLargestRatio);
        gain = 0.5f * std::pow(10.0f, m);
    }
    m_gain = std::max(kLeastGain, gain);
    // m = 2.25 gives 0.75, and a whole ratio gives 1 before the cap.
    const float score = std::min(kLargestScore, 1.0f - std::fabs(m - std::floor(m + 0.5f)));
    for (BeatTrackHypothesis& h : m_hypotheses)
        h.fScore = score;
    m_currentOnset = 0;
}

void CBeatTrack::placeAt(int iStart)
{
    const auto start = static_cast<float>(iStart);
    for (BeatTrackHypothesis& h : m_hypotheses)
    {
        h.iOnsetIndex = 0;
        h.fMatchWeight = 0.0f;
        h.fLastBeatPos = start;
        h.fNextBeatPos = start + h.fPeriod;
    }
    // A later adaptHypotheses seeds afresh instead of learning on from these records.
    m_seeded = 0;
}

int CBeatTrack::initWithGain(float fTempo, float fGain, const BeatTrackHypothesis* pHypotheses, float fExponent,
                             int iStartPosition)
{
    if (pHypotheses == nullptr)
        return kBeatInvalidArgument;
    loadHypotheses(fTempo, pHypotheses, fExponent);
    const int start = startPosition(iStartPosition, false);
    // The scores stay as stored here, whereas init derives gain and scores from the onsets.
    m_gain = std::max(kLeastGivenGain, fGain);
    placeAt(start);
    return start == kNoStart ? kBeatInvalidArgument : kBeatSuccess;
}

int CBeatTrack::init(float fTempo, const BeatTrackHypothesis* pHypotheses, float fExponent, int iStartPosition,
                     bool bSnapToOnset)
{
    if (pHypotheses == nullptr)
        return kBeatInvalidArgument;
    loadHypotheses(fTempo, pHypotheses, fExponent);
    const int start = startPosition(iStartPosition, bSnapToOnset);
    // Has to follow loadHypotheses, whose main period it reads; placeAt then leaves the scores as
    // they are.
    deriveGainAndScore(bSnapToOnset);
    placeAt(start);
    return start == kNoStart ? kBeatInvalidArgument : kBeatSuccess;
}

// Finds which beat of the bar carries the most value times weight. With 4 beats per bar and 10
// marks, phase 1 sums marks 1, 5 and 9. The lowest phase wins a tie, and 0 is the answer when no
// sum is above 0.
int CBeatTrack::getBarPhase(int iBeatsPerBar)
{
    BeatMark* marks = nullptr;
    m_beats->getMarks(&marks);
    const int count = m_beats->getNumOfMarks();
    // Phases at or past the count sum nothing and cannot win.
    const int phases = std::min(iBeatsPerBar, count);
    int phase = 0;
    float largest = 0.0f;
    for (int k = 0; k < phases; ++k)
    {
        float sum = 0.0f;
        // The 64-bit index keeps a very large bar length from overflowing the addition.
        for (std::int64_t j = k; j < count; j += iBeatsPerBar)
            sum += marks[j].value * marks[j].weight;
        if (sum > largest)
        {
            largest = sum;
            phase = k;
        }
    }
    return phase;
}
