/*
 * Stores a beat result as three scalars and one owned block of beats. setNumOfBeats has to come
 * before setBeat, because it creates the block that setBeat fills; both setBeat and getBeatValue
 * reach an entry through findBeat, which holds the range check. A new block starts from zeros and
 * takes over nothing from the old one.
 */
#include "beats/results/CpolSENAResult.h"

#include "dsp/platform/AlignedMemory.h"

#include <limits>
#include <memory>
#include <new>

namespace
{
constexpr int kEntryAlignment = 8;
}

CpolSENAResult::BeatArray::BeatArray(int numOfBeats) : count(numOfBeats), entries(nullptr)
{
    // The allocator takes its size as an int, so more than 178956970 beats of 12 bytes would
    // overflow the product below.
    if (numOfBeats > std::numeric_limits<int>::max() / static_cast<int>(sizeof(BeatEntry)))
        throw std::bad_alloc();
    entries = static_cast<BeatEntry*>(allocAligned(numOfBeats * static_cast<int>(sizeof(BeatEntry)), kEntryAlignment));
    // A beat read before it is set answers zeros, never old heap contents.
    std::uninitialized_value_construct_n(entries, numOfBeats);
}

CpolSENAResult::BeatArray::~BeatArray()
{
    freeAligned(entries);
}

bool CpolSENAResult::reset()
{
    m_tempo = 0.0f;
    m_firstDownbeatIndex = 0;
    m_beatsPerBar = 0;
    m_beats.reset(nullptr);
    return true;
}

int CpolSENAResult::getNumOfBeats() const
{
    return m_beats.get() == nullptr ? 0 : m_beats.get()->count;
}

BeatEntry* CpolSENAResult::findBeat(int iBeat) const
{
    const BeatArray* beats = m_beats.get();
    if (beats == nullptr || iBeat < 0 || iBeat >= beats->count)
        return nullptr;
    // The pointer holds only until reset or setNumOfBeats replaces the block.
    return beats->entries + iBeat;
}

float CpolSENAResult::getBeatValue(int iBeat, int iField) const
{
    // A 0 answer is ambiguous: it may be a stored zero or an index out of range.
    const BeatEntry* beat = findBeat(iBeat);
    if (beat == nullptr)
        return 0.0f;
    switch (iField)
    {
    case 0: return beat->fTimeInS;
    case 1: return beat->fTempo;
    case 2: return beat->fWeight;
    default: return 0.0f;
    }
}

bool CpolSENAResult::setTempo(float fTempo)
{
    // Written as a negated comparison so that NaN is refused too.
    if (!(fTempo > 0.0f))
        return false;
    m_tempo = fTempo;
    return true;
}

bool CpolSENAResult::setBeatsPerBar(int iBeatsPerBar)
{
    if (iBeatsPerBar < 0)
        return false;
    m_beatsPerBar = iBeatsPerBar;
    return true;
}

bool CpolSENAResult::setFirstDownbeatIndex(int iIndex)
{
    // Not compared with the number of beats, so the index may be set before the beats exist.
    if (iIndex < 0)
        return false;
    m_firstDownbeatIndex = iIndex;
    return true;
}

bool CpolSENAResult::setNumOfBeats(int iNumOfBeats)
{
    if (iNumOfBeats <= 0)
        return false;
    // The new block is complete before the old one is released, so an exception leaves the old
    // beats in place.
    m_beats.reset(new BeatArray(iNumOfBeats));
    return true;
}

bool CpolSENAResult::setBeat(int iBeat, float fTimeInS, float fTempo, float fWeight)
{
    BeatEntry* beat = findBeat(iBeat);
    if (beat == nullptr)
        return false;
    *beat = {fTimeInS, fTempo, fWeight};
    return true;
}
