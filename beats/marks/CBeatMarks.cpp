/*
 * Keeps marks in one contiguous array obtained through markMemoryHooks. Three sizes describe it,
 * with m_count <= m_capacity <= m_allocated: marks in use, the capacity reported to callers, and
 * the elements really held. Appends and inserts go through makeRoomForOne, while reserve and
 * setMarks size the list through resize; both paths end in allocate, which may move the array and
 * so invalidates pointers from getMarks.
 */
#include "beats/marks/CBeatMarks.h"

#include "beats/base/StatusCodes.h"
#include "beats/marks/MarkMemory.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <limits>

CBeatMarks::~CBeatMarks()
{
    markMemoryHooks.release(m_items);
}

bool CBeatMarks::allocate(std::int64_t elements)
{
    if (elements > std::numeric_limits<std::int32_t>::max())
        return false;
    // At least one element, so that the C runtime never answers a request of
    // zero bytes by freeing the array.
    elements = std::max<std::int64_t>(elements, 1);
    const std::size_t bytes = static_cast<std::size_t>(elements) * sizeof(BeatMark);
    void* p = m_items == nullptr ? markMemoryHooks.allocate(bytes) : markMemoryHooks.reallocate(m_items, bytes);
    if (p == nullptr)
        return false;
    // Assigned only after success: a failed realloc leaves the old block valid and m_items still
    // owns it.
    m_items = static_cast<BeatMark*>(p);
    m_allocated = static_cast<std::int32_t>(elements);
    return true;
}

bool CBeatMarks::resize(std::int64_t newCapacity)
{
    // The null test makes even a capacity of 0 allocate, so the list has an array afterwards.
    if (m_items == nullptr || newCapacity > m_allocated)
    {
        if (!allocate(newCapacity))
            return false;
    }
    m_capacity = static_cast<std::int32_t>(newCapacity);
    return true;
}

bool CBeatMarks::makeRoomForOne()
{
    if (m_count < m_capacity)
        return true;
    // Computed in 64 bits, so a full list at the 32-bit maximum reaches the refusal in allocate
    // instead of overflowing.
    const std::int64_t needed = std::int64_t{m_count} + 1;
    // The array doubles, so that a list built by appends costs constant time
    // per mark; the capacity the list answers still grows by one.
    const std::int64_t doubled =
        std::min<std::int64_t>(2 * std::int64_t{m_allocated}, std::numeric_limits<std::int32_t>::max());
    // Five appends to a fresh list allocate 1, 2, 4, 4 and 8 elements while the capacity reads 1
    // to 5.
    if ((m_items == nullptr || needed > m_allocated) && !allocate(std::max(needed, doubled)))
        return false;
    m_capacity = static_cast<std::int32_t>(needed);
    return true;
}

int CBeatMarks::clear()
{
    if (m_items != nullptr)
        std::memset(m_items, 0, static_cast<std::size_t>(m_capacity) * sizeof(BeatMark));
    m_count = 0;
    return kBeatSuccess;
}

int CBeatMarks::keepLast(int n)
{
    if (n < 0 || n > m_count)
        return kBeatInvalidArgument;
    // The ranges may overlap, hence memmove: keeping 4 of 5 marks shifts them by one. For n = 0
    // the array may still be null and is not touched.
    if (n > 0)
        std::memmove(m_items, m_items + (m_count - n), static_cast<std::size_t>(n) * sizeof(BeatMark));
    m_count = n;
    return kBeatSuccess;
}

int CBeatMarks::reserve(int n)
{
    // setMarks sets this flag too, so reserve answers kBeatNotReady after it as well.
    if (m_reserved != 0)
        return kBeatNotReady;
    // Marks already appended are kept, so the room must hold them.
    if (n < m_count)
        return kBeatInvalidArgument;
    if (!resize(n))
        return kBeatOutOfMemory;
    m_reserved = 1;
    return kBeatSuccess;
}

int CBeatMarks::getMarks(BeatMark** ppMarks)
{
    if (ppMarks != nullptr)
        *ppMarks = m_items;
    // Entries from m_count on are not marks: they may be leftovers or memory never written.
    return m_capacity;
}

int CBeatMarks::getNumOfMarks()
{
    return m_count;
}

float CBeatMarks::getValue(int i)
{
    if (i < 0 || i >= m_count)
        return -1.0f;
    return m_items[i].value;
}

int CBeatMarks::getLastPosition()
{
    if (m_count == 0)
        return -1;
    return m_items[m_count - 1].position;
}

int CBeatMarks::removeLast()
{
    if (m_count > 0)
        --m_count;
    return kBeatSuccess;
}

int CBeatMarks::addBeat(int iPosition, float fValue, float fTempo, float fWeight)
{
    if (!makeRoomForOne())
        return kBeatOutOfMemory;
    m_items[m_count++] = BeatMark{iPosition, fValue, fTempo, fWeight};
    return kBeatSuccess;
}

int CBeatMarks::addOnset(int iPosition, float fValue)
{
    return addBeat(iPosition, fValue, 0.0f, 0.0f);
}

int CBeatMarks::getPosition(int i)
{
    if (i < 0 || i >= m_count)
        return -1;
    return m_items[i].position;
}

int CBeatMarks::setValue(int i, float fValue)
{
    if (i < 0 || i >= m_count)
        return kBeatInvalidArgument;
    m_items[i].value = fValue;
    return kBeatSuccess;
}

int CBeatMarks::setThreshold(float)
{
    return kBeatSuccess;
}

int CBeatMarks::setMarks(const BeatMark* pMarks, int n)
{
    if (n < 0 || (n > 0 && pMarks == nullptr))
        return kBeatInvalidArgument;
    // A list that grew by appends alone has no room of its own choosing; only
    // its exact size may be replaced.
    if (m_reserved == 0 && m_capacity != 0 && m_capacity != n)
        return kBeatInvalidArgument;
    if ((m_items == nullptr || m_capacity < n) && !resize(n))
        return kBeatOutOfMemory;
    if (n > 0)
        std::memmove(m_items, pMarks, static_cast<std::size_t>(n) * sizeof(BeatMark));
    m_count = n;
    m_reserved = 1;
    return kBeatSuccess;
}

int CBeatMarks::insertMark(int i, int iPosition, float fValue, float fTempo, float fWeight)
{
    if (i < 0 || i > m_count)
        return kBeatInvalidArgument;
    // Room comes first because growing may move m_items, which the shift below uses.
    if (!makeRoomForOne())
        return kBeatOutOfMemory;
    // With 3 marks and i = 1, two marks move up; with i = m_count nothing moves and the insert is
    // an append.
    std::memmove(m_items + i + 1, m_items + i, static_cast<std::size_t>(m_count - i) * sizeof(BeatMark));
    m_items[i] = BeatMark{iPosition, fValue, fTempo, fWeight};
    ++m_count;
    return kBeatSuccess;
}

int CBeatMarks::findNearestMark(int iStartIndex, int iPosition) const
{
    if (iStartIndex < 0 || iStartIndex >= m_count - 1)
        return -1;
    // Widened to 64 bits, since the difference of two 32-bit positions can overflow.
    auto distance = [&](int k) { return std::llabs(std::int64_t{m_items[k].position} - iPosition); };
    // For positions 100, 200, 300 and a start of 0, 240 stops at k = 2 because 40 < 60 and answers
    // 1.
    for (int k = iStartIndex + 1; k < m_count; ++k)
    {
        if (distance(k - 1) < distance(k))
            return k - 1;
    }
    // The walk found no turning point: with the same marks 290 answers 2, while 300 or 350 answers
    // -1.
    return iPosition < m_items[m_count - 1].position ? m_count - 1 : -1;
}

int CBeatMarks::getInterval(int i) const
{
    if (i < 0 || i >= m_count - 1)
        return -1;
    return m_items[i + 1].position - m_items[i].position;
}
