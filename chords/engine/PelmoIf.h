#pragma once

#include "chords/base/DictionaryType.h"
#include "chords/handles/PelmoDictionaryIf.h"
#include "chords/handles/PelmoGlobalsKey.h"
#include "chords/results/PelmoResultIf.h"
#include "dsp/memory/AlignedObject.h"

#include <cstdint>

class CpolSENAResultIf;

// The chord recognition engine: one instance per audio file. The caller
// pushes the file's audio through process in blocks, closes the input with
// finishProcessing, lets computeChords decode the chord sequence (optionally
// on a beat grid) and fetches it with getResult. The network runs once per
// instance; a later computeChords with other settings decodes the kept
// chromagram again. Every operation answers a PelmoStatus code and lets no
// exception escape. One thread at a time per instance.
class PelmoIf : public CAlignedObject
{
public:
    // Builds an engine for a file of the given sample rate (4 kHz to 768 kHz,
    // kMinFileSampleRate to kMaxFileSampleRate of dsp/signal/AudioInputLimits.h),
    // length in frames (at least 1, otherwise unused) and channel count (1 to
    // kMaxNumOfChannels). kPelmoSuccess with the engine in pPelmo;
    // kPelmoInvalidParameter for an invalid argument, kPelmoOutOfMemory when
    // memory runs out or the embedded network cannot be loaded; pPelmo is
    // left as it was on failure.
    static int createInstance(PelmoIf*& pPelmo, float fSampleRate, int iFileSizeInFrames, int iNumOfChannels);

    // Deletes the engine, when there is one, and clears the pointer.
    static void destroyInstance(PelmoIf*& pPelmo);

    // Part 0 the major version (2), 1 the minor (0), 3 the build (27461);
    // 0 for any other part.
    static int getVersion(int iPart);

    // Replaces the tuning frequency; kPelmoInvalidParameter outside half a
    // semitone of 440 Hz.
    // Only the first computeChords uses it.
    virtual int setTuningFrequency(float fFrequency) = 0;

    // Sets the key prior: a key and its weight in [0, 1] (0 turns it off).
    virtual int setKey(PelmoGlobals::Key key, float fKeyWeight) = 0;

    // The weight in [0, 1] of the bass chroma against the treble; 0.58 until
    // set.
    virtual int setBassWeight(float fWeight) = 0;

    // The vocabulary by its DictionaryType number: 0 major and minor triads,
    // 1 the extended vocabulary (the default). Any other value, 2 included,
    // answers kPelmoInvalidParameter and changes nothing: type 2 comes only
    // with setDictionary.
    virtual int setDictionaryType(int iType) = 0;
    // The DictionaryType number of the vocabulary the next computeChords
    // decodes with: 0, 1 or 2.
    virtual int getDictionaryType() const = 0;

    // Decodes with a copy of dictionary from now on (type 2), with the
    // no-chord added at weight 0.5 when the dictionary lacks it. A dictionary
    // whose entries all weigh 0 answers kPelmoInvalidParameter and changes
    // nothing.
    virtual int setDictionary(const PelmoDictionaryIf& dictionary) = 0;

    // Analyses iNumOfFrames frames (at most 16384, else
    // kPelmoInvalidParameter), one pointer per channel. kPelmoInputFinished
    // once the input is finished, kPelmoInvalidState after a block or the
    // closing of the input ran out of memory.
    virtual int process(float** ppfAudio, int iNumOfFrames) = 0;

    // Closes the input. kPelmoInputFinished when it was closed already,
    // kPelmoInvalidState as for process.
    virtual int finishProcessing() = 0;

    // Decodes the chord sequence with the current settings; chords change
    // only on the beats of pBeats when given. bFavourChanges lowers the
    // weight of staying on a chord. kPelmoInputNotFinished before the input
    // is finished; on failure the previous chords stay.
    virtual int computeChords(const CpolSENAResultIf* pBeats, bool bFavourChanges) = 0;

    // Appends the chords to pResult (one made by PelmoResultIf), merging
    // neighbours that share their triad when bMerge is set. kPelmoNoResult
    // before computeChords, kPelmoInvalidParameter for a null or foreign
    // result.
    virtual int getResult(PelmoResultIf* pResult, bool bMerge) const = 0;

    // The tuning frequency in Hz; kPelmoInputNotFinished before the input is
    // finished.
    virtual int getTuningFrequency(float& fFrequency) const = 0;

    // Writes the feature-data block of type iType (0 network input, 1
    // chromagram) into piBuffer, which holds getFeatureDataSize(iType) bytes.
    // kPelmoInputNotFinished before the input is finished,
    // kPelmoInvalidParameter for another type or a null buffer,
    // kPelmoNoResult for type 1 while no chromagram exists.
    virtual int getFeatureData(int* piBuffer, int iType) const = 0;

    // The byte size of that block; 0 before the input is finished.
    virtual std::int64_t getFeatureDataSize(int iType) const = 0;

    // Imports a feature-data block of iSizeInBytes bytes in any state and
    // finishes the input: network input (type 0, replacing the chromagram
    // held so far) or chromagram (type 1). kPelmoInvalidFeatureData for a
    // malformed block, kPelmoInvalidParameter for an unknown type; nothing
    // changes on a refusal.
    virtual int setFeatureData(const int* piBuffer, int iSizeInBytes) = 0;

    virtual ~PelmoIf() = default;

protected:
    PelmoIf() = default;
    PelmoIf(const PelmoIf&) = delete;
    PelmoIf& operator=(const PelmoIf&) = delete;
};
