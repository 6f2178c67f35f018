#pragma once

#include "dsp/memory/AlignedObject.h"

// The container in which a beat tracker hands over its beats: tempo, beats per
// bar, the first downbeat and, per beat, its time, local tempo and weight.
// Setters refuse invalid values with false and leave the object as it was.
class CpolSENAResultIf : public CAlignedObject
{
public:
    // Stores a new, empty result in pResult. Raises std::bad_alloc.
    static bool createInstance(CpolSENAResultIf*& pResult);
    // False for a null pointer; otherwise deletes the result and clears
    // pResult.
    static bool destroyInstance(CpolSENAResultIf*& pResult);

    // Zeroes tempo, beats per bar and first downbeat and drops the beats.
    virtual bool reset() = 0;
    virtual int getNumOfBeats() const = 0;
    // Field 0 time in seconds, 1 tempo, 2 weight; 0 for a beat or field out
    // of range.
    virtual float getBeatValue(int iBeat, int iField) const = 0;
    virtual float getTempo() const = 0;
    virtual int getBeatsPerBar() const = 0;
    virtual int getFirstDownbeatIndex() const = 0;
    // Accepts a tempo above 0.
    virtual bool setTempo(float fTempo) = 0;
    // Accepts 0 or more.
    virtual bool setBeatsPerBar(int iBeatsPerBar) = 0;
    // Accepts 0 or more.
    virtual bool setFirstDownbeatIndex(int iIndex) = 0;
    // Replaces the beats by iNumOfBeats zero ones; refuses 0 or less and
    // keeps the old beats. Raises std::bad_alloc, keeping the old beats.
    virtual bool setNumOfBeats(int iNumOfBeats) = 0;
    // Refuses a beat outside 0 .. count-1.
    virtual bool setBeat(int iBeat, float fTimeInS, float fTempo, float fWeight) = 0;
    virtual ~CpolSENAResultIf() = default;

protected:
    CpolSENAResultIf() = default;
    CpolSENAResultIf(const CpolSENAResultIf&) = delete;
    CpolSENAResultIf& operator=(const CpolSENAResultIf&) = delete;
};
