/*
 * Decodes in a fixed order: the templates are built at construction, then decode fills the row
 * times and the optional beat grid before it runs the search with an emission and a transition
 * model. getResult turns the segments of that path into timed entries, so it has something to
 * append only after decode. The emission model stays a member because the search keeps its address
 * for later scoring, while the transition model is needed only during the search.
 */
#include "chords/decoder/Chromagram2ChordSequenceMapper.h"

#include "beats/results/CpolSENAResultIf.h"
#include "chords/decoder/ChordEmission.h"
#include "chords/decoder/ChordTransition.h"
#include "chords/decoder/SegmentMerging.h"
#include "chords/frontend/CFrameMatrix.h"
#include "chords/results/PelmoResult.h"
#include "chords/vocabulary/ChordVocabulary.h"
#include "dsp/base/NumericHelpers.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace
{
constexpr int chromagramWidth = 24;
constexpr int partWidth = 12;
constexpr int binaryGenerator = 0;

// A null dictionary matters only for the user type. A value outside the three cases leaves the
// switch and reaches the last throw.
ChordTemplateSet buildTemplates(DictionaryType dictionaryType, const PelmoDictionary* dictionary)
{
    ChordTemplateSet templates;
    switch (dictionaryType)
    {
    case DictionaryType::majorMinor: buildBuiltInTemplates(templates, 0, binaryGenerator); return templates;
    case DictionaryType::extended: buildBuiltInTemplates(templates, 3, binaryGenerator); return templates;
    case DictionaryType::user:
        if (dictionary == nullptr)
            throw std::invalid_argument("dictionary");
        addDictionaryTemplates(templates, *dictionary, binaryGenerator);
        return templates;
    }
    throw std::invalid_argument("dictionaryType");
}

// A score is the geometric mean of emissions that lie within [0, 1], so it
// does too, but for the last bit of rounding; a confidence never leaves it.
float toConfidence(float score)
{
    // The comparison is false for NaN, so such a score becomes 0, as a negative one does.
    return score > 0.0f ? std::min(score, 1.0f) : 0.0f;
}
} // namespace

// m_templates is declared before m_viterbi and so is built first: its size is known when the
// search is given one state per template.
Chromagram2ChordSequenceMapper::Chromagram2ChordSequenceMapper(int numRows, DictionaryType dictionaryType,
                                                               const PelmoDictionary* dictionary)
    : m_numRows(numRows), m_templates(buildTemplates(dictionaryType, dictionary)),
      m_viterbi(m_templates.getSize(), numRows, chromagramWidth, true)
{
}

Chromagram2ChordSequenceMapper::~Chromagram2ChordSequenceMapper() = default;

void Chromagram2ChordSequenceMapper::decode(const CFrameMatrix& chromagram, const CpolSENAResultIf* beats,
                                            const DecodeSettings& settings)
{
    const int trebleOffset = settings.trebleOffset;
    const int bassOffset = settings.bassOffset;
    // The largest offset is 12, where a part reads values 12 to 23. The check comes before any
    // member is changed, so a refused call leaves the mapper as it was.
    const int maxOffset = chromagramWidth - partWidth;
    if (trebleOffset < 0 || trebleOffset > maxOffset || bassOffset < 0 || bassOffset > maxOffset)
        throw std::invalid_argument("offset");

    // The row count can only shrink here. The row times, the beat grid and the search then cover
    // the same rows.
    m_numRows = std::min(m_numRows, chromagram.getNumRows());
    m_rowTimes.allocate(m_numRows);
    for (int t = 0; t < m_numRows; ++t)
        m_rowTimes[t] = chromagram.getTime(t);

    m_emission = std::make_unique<Obs2Emission>(m_templates, trebleOffset, bassOffset, settings.trebleWeight,
                                                settings.key, settings.keyWeight, settings.noChordFactor);
    // A beat result without beats would pin the first chord to the whole
    // file: it counts as no grid.
    m_hasBeats = beats != nullptr && beats->getNumOfBeats() > 0;
    if (m_hasBeats)
        setBeatGrid(*beats);
    // The grid must be filled by now, because the transition keeps a pointer into m_rowBeats. A
    // null pointer lets the chord change on every row.
    StateTransition transition(m_templates.getSize(), m_hasBeats ? m_rowBeats.data() : nullptr, settings.favourChanges);
    m_viterbi.process(chromagram, *m_emission, transition);
}

// Needs m_numRows and m_rowTimes of the current decode. Rows are taken as evenly spaced from time
// 0, so the gap between the first two converts a beat time into a row.
void Chromagram2ChordSequenceMapper::setBeatGrid(const CpolSENAResultIf& beats)
{
    const int numBeats = beats.getNumOfBeats();
    m_beatTimes.allocate(numBeats);
    m_rowBeats.assign(static_cast<std::size_t>(m_numRows), -1);
    const float step = m_numRows > 1 ? m_rowTimes[1] - m_rowTimes[0] : 0.0f;
    for (int i = 0; i < numBeats; ++i)
        m_beatTimes[i] = beats.getBeatValue(i, 0);
    // With fewer than two rows, or a step that is zero, negative or NaN, no beat can be placed.
    // All rows then stay at -1 and no row allows a change.
    if (!(step > 0.0f) || !std::isfinite(step))
        return;

    // Each beat marks its nearest row (halves away from zero); a later beat
    // on the same row wins. The range test comes before the conversion, so
    // a beat far off (or not a number) marks nothing.
    for (int i = 0; i < numBeats; ++i)
    {
        const float x = m_beatTimes[i] / step;
        if (!(x > -0.5f) || !(static_cast<double>(x) < m_numRows - 0.5))
            continue;
        // With a step of 0.1, a beat at 0.26 gives x = 2.6, and 3.1 truncates to row 3. With 10
        // rows x must be below 9.5, so the index stays at 9 or less.
        m_rowBeats[static_cast<std::size_t>(static_cast<double>(x) + 0.5)] = i;
    }
}

bool Chromagram2ChordSequenceMapper::getResult(PelmoResultIf* resultIf, bool merge) const
{
    // A null pointer fails this cast too, and so also returns false.
    auto* result = dynamic_cast<PelmoResult*>(resultIf);
    if (result == nullptr)
        return false;

    std::vector<Segment> segments = m_viterbi.getSegments();
    if (merge)
        segments = mergeSharedTriads(segments, m_templates);

    // The chords are copied once into a table that all segments of this call share, which lets an
    // alternative name its chord by state index.
    auto table = std::make_shared<PelmoResult::ChordTable>();
    table->reserve(m_templates.chords.size());
    for (const auto& chord : m_templates.chords)
        table->emplace_back(*chord);
    const PelmoResult::ChordTable& chords = *table;

    std::vector<float> scores(static_cast<std::size_t>(m_templates.getSize()));
    for (const Segment& segment : segments)
    {
        // On a beat grid a segment starting at row 0 keeps this 0, even when a beat falls on that
        // row.
        float time = 0.0f;
        if (!m_hasBeats)
            time = m_rowTimes[segment.start];
        else if (segment.start > 0)
        {
            const std::int32_t beat = m_rowBeats[static_cast<std::size_t>(segment.start)];
            // -1 marks a row without a beat and must not index m_beatTimes.
            if (beat < 0)
                continue;
            time = m_beatTimes[beat];
        }
        m_viterbi.getSegmentScores(segment.start, segment.numRows, scores.data());
        // The confidence is read before addAlternatives, which sorts scores in place, after which
        // an index no longer names a state. The next segment fills the scores afresh.
        const float confidence = toConfidence(scores[static_cast<std::size_t>(segment.state)]);
        result->addChord(ChordEntry(time, chords[static_cast<std::size_t>(segment.state)], confidence));
        addAlternatives(*result, time, segment, table, scores);
    }
    return true;
}

void Chromagram2ChordSequenceMapper::addAlternatives(PelmoResult& result, float time, const Segment& segment,
                                                     const std::shared_ptr<const PelmoResult::ChordTable>& chords,
                                                     std::vector<float>& scores) const
{
    const int numStates = m_templates.getSize();
    std::vector<int> order(static_cast<std::size_t>(numStates));
    // order starts as the state numbers from 0 and is sorted along with scores, so order[j] names
    // the state whose score has rank j.
    linspaceInt(order.data(), numStates, 0, numStates, false);
    sortDescendingWithIndex(scores.data(), order.data(), numStates, 1);

    // Every chord but the segment's own, best first. When the segment's chord
    // is not the best-scored one, the best takes its place in the ranking.
    const PelmoGlobals::Chord& own = (*chords)[static_cast<std::size_t>(segment.state)];
    std::vector<PelmoResult::Alternative> alternatives;
    alternatives.reserve(static_cast<std::size_t>(std::max(numStates - 1, 0)));
    // Rank 0 is passed over: it is either the segment's own chord or the one that the swap below
    // brings back. The list therefore has numStates - 1 entries.
    for (int j = 1; j < numStates; ++j)
    {
        int chord = order[static_cast<std::size_t>(j)];
        if ((*chords)[static_cast<std::size_t>(chord)] == own)
            chord = order[0];
        alternatives.push_back({chord, toConfidence(scores[static_cast<std::size_t>(j)])});
    }
    // The list is filed under the same time as the entry that getResult has just added.
    result.addAlternatives(time, chords, std::move(alternatives));
}
