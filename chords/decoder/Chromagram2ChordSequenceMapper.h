#pragma once

#include "chords/base/DictionaryType.h"
#include "chords/decoder/Segment.h"
#include "chords/decoder/Viterbi.h"
#include "chords/handles/PelmoGlobalsChord.h"
#include "chords/handles/PelmoGlobalsKey.h"
#include "chords/vocabulary/ChordTemplateSet.h"
#include "dsp/buffers/FloatArray.h"

#include <cstdint>
#include <memory>
#include <vector>

class CFrameMatrix;
class CpolSENAResultIf;
class PelmoDictionary;
class PelmoResult;
class PelmoResultIf;

// Turns a chromagram (a treble and a bass part of 12 pitch-class values per
// row) into a chord sequence: every chord of the vocabulary is a hidden
// state, the Viterbi search finds the best chord path, and each run of one
// chord becomes a result entry with a confidence and the other chords ranked
// by score. On a beat grid, chords change only on rows where a beat falls.
// Built for one decoding, read by any number of getResult calls.
// How decode reads and weighs a chromagram. The row's treble part starts at
// trebleOffset, its bass part at bassOffset (each 0..12 within the 24
// values); trebleWeight mixes them. key and keyWeight set the key prior;
// favourChanges lowers the weight of staying on a chord; noChordFactor scales
// the no-chord's emission.
struct DecodeSettings
{
    int trebleOffset;
    int bassOffset;
    float trebleWeight;
    PelmoGlobals::Key key;
    float keyWeight;
    bool favourChanges;
    float noChordFactor;
};

class Chromagram2ChordSequenceMapper
{
public:
    class Obs2Emission;
    class StateTransition;

    // The vocabulary of dictionaryType, each with the no-chord: the major and
    // minor triads, the extended vocabulary (triads, sixths and sevenths),
    // or for DictionaryType::user the dictionary's chords with their
    // weights. At most numRows rows are decoded. Raises std::bad_alloc, and
    // std::invalid_argument "dictionaryType" for a value that names no type
    // or "dictionary" for DictionaryType::user without a dictionary.
    Chromagram2ChordSequenceMapper(int numRows, DictionaryType dictionaryType, const PelmoDictionary* dictionary);
    virtual ~Chromagram2ChordSequenceMapper();

    Chromagram2ChordSequenceMapper(const Chromagram2ChordSequenceMapper&) = delete;
    Chromagram2ChordSequenceMapper& operator=(const Chromagram2ChordSequenceMapper&) = delete;

    // Decodes the chromagram once with settings. beats, when not null and
    // holding beats, gives the grid; its times are copied, so it need not
    // outlive the call. Raises std::bad_alloc, and std::invalid_argument
    // "offset" for an offset outside 0..12.
    void decode(const CFrameMatrix& chromagram, const CpolSENAResultIf* beats, const DecodeSettings& settings);

    // Appends one entry per chord segment, with its alternatives, to result;
    // merge first joins neighbours that share their triad. On a beat grid an
    // entry starts at its beat's time (the first at 0), and a segment that
    // starts on a row without beat gets no entry. False, appending nothing,
    // when result was not made by PelmoResultIf::createInstance. Raises
    // std::bad_alloc.
    bool getResult(PelmoResultIf* result, bool merge) const;

    // The vocabulary, one template chord per state.
    const ChordTemplateSet& getTemplates() const noexcept { return m_templates; }

private:
    void setBeatGrid(const CpolSENAResultIf& beats);
    // Ranks the other chords by their scores over the segment, every
    // state's (reordered on the way).
    void addAlternatives(PelmoResult& result, float time, const Segment& segment,
                         const std::shared_ptr<const std::vector<PelmoGlobals::Chord>>& chords,
                         std::vector<float>& scores) const;

    int m_numRows;
    FloatArray m_rowTimes;
    bool m_hasBeats = false;
    FloatArray m_beatTimes;
    std::vector<std::int32_t> m_rowBeats; // per row the beat on it, or -1
    ChordTemplateSet m_templates;
    // The emission model of the last decode: the segment scores ask it again.
    std::unique_ptr<Obs2Emission> m_emission;
    Viterbi m_viterbi;
};
