#pragma once

#include "beats/marks/BeatMark.h"
#include "dsp/memory/AlignedObject.h"

// A growable list of marks (onsets, beats, steady grids). Positions are sample
// indices. Operations answer the library's status codes unless they read a
// position, a value or a count.
class CBeatMarksIf : public CAlignedObject
{
public:
    virtual ~CBeatMarksIf() = default;

    // Zeroes every element of the array and empties the list; the array and
    // its capacity stay.
    virtual int clear() = 0;
    // Moves the last n marks to the front and keeps only them.
    virtual int keepLast(int n) = 0;
    // Allocates room for n marks once; a second call answers kBeatNotReady.
    virtual int reserve(int n) = 0;
    // Stores the array in *ppMarks and answers the capacity, not the count.
    virtual int getMarks(BeatMark** ppMarks) = 0;
    virtual int getNumOfMarks() = 0;
    // -1.0 for an index outside the list.
    virtual float getValue(int i) = 0;
    // -1 for an empty list.
    virtual int getLastPosition() = 0;
    virtual int removeLast() = 0;
    virtual int addBeat(int iPosition, float fValue, float fTempo, float fWeight) = 0;
    virtual int addOnset(int iPosition, float fValue) = 0;
    // -1 for an index outside the list.
    virtual int getPosition(int i) = 0;
    virtual int setValue(int i, float fValue) = 0;
    virtual int setThreshold(float fThreshold) = 0;
    // Replaces the whole list by n marks copied from pMarks.
    virtual int setMarks(const BeatMark* pMarks, int n) = 0;
    // Inserts a mark before index i (0..count).
    virtual int insertMark(int i, int iPosition, float fValue, float fTempo, float fWeight) = 0;

protected:
    CBeatMarksIf() = default;
    CBeatMarksIf(const CBeatMarksIf&) = delete;
    CBeatMarksIf& operator=(const CBeatMarksIf&) = delete;
};
