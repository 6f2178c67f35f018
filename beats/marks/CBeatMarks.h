#pragma once

#include "beats/marks/CBeatMarksIf.h"

#include <cstdint>

// The plain mark list. Once the reserved capacity is used up, every append or
// insert grows the capacity by exactly one element; the array beneath grows
// by doubling. A growth that cannot get memory leaves the list as it was and
// answers kBeatOutOfMemory.
class CBeatMarks : public CBeatMarksIf
{
public:
    CBeatMarks() = default;
    ~CBeatMarks() override;

    int clear() override;
    int keepLast(int n) override;
    int reserve(int n) override;
    int getMarks(BeatMark** ppMarks) override;
    int getNumOfMarks() override;
    float getValue(int i) override;
    int getLastPosition() override;
    int removeLast() override;
    int addBeat(int iPosition, float fValue, float fTempo, float fWeight) override;
    int addOnset(int iPosition, float fValue) override;
    int getPosition(int i) override;
    int setValue(int i, float fValue) override;
    int setThreshold(float fThreshold) override;
    int setMarks(const BeatMark* pMarks, int n) override;
    int insertMark(int i, int iPosition, float fValue, float fTempo, float fWeight) override;

    // The index from iStartIndex on whose position is nearest to iPosition,
    // for marks in ascending order: the walk stops at the first mark farther
    // away than its predecessor (a tie goes to the later mark). -1 when
    // iStartIndex is negative or at or after the last index, or when every
    // mark after the start lies nearer and iPosition is not before the last
    // position.
    int findNearestMark(int iStartIndex, int iPosition) const;
    // position(i + 1) - position(i); -1 when i is outside 0..count-2.
    int getInterval(int i) const;

protected:
    std::int32_t m_capacity = 0;
    std::int32_t m_count = 0;
    BeatMark* m_items = nullptr;
    std::int32_t m_reserved = 0;
    // Elements the array holds; at least the capacity.
    std::int32_t m_allocated = 0;

private:
    // Sets the capacity to newCapacity elements, growing the array to exactly
    // that when it is smaller and keeping the marks; false, with nothing
    // changed, when memory cannot be had.
    bool resize(std::int64_t newCapacity);
    // Reallocates the array to hold elements marks (at least one).
    bool allocate(std::int64_t elements);
    // Makes room for one more mark when the array is full.
    bool makeRoomForOne();
};
