/*
 * Presents a filtered list through an array of indices into the marks. Until setThreshold
 * succeeds, calls act on the whole list; afterwards count and position use view indices, while the
 * inherited getValue and setValue still take list indices.
 */
#include "beats/marks/COnsetMarks.h"

#include "beats/base/StatusCodes.h"

#include <new>

COnsetMarks::~COnsetMarks()
{
    delete[] m_view;
}

int COnsetMarks::getNumOfMarks()
{
    return m_viewActive != 0 ? m_viewCount : m_count;
}

int COnsetMarks::getPosition(int i)
{
    if (m_viewActive == 0 || i < 0)
        return CBeatMarks::getPosition(i);
    if (i >= m_viewCount)
        return -1;
    // View indices stay below the capacity, which never shrinks.
    return m_items[m_view[i]].position;
}

int COnsetMarks::setThreshold(float fThreshold)
{
    int n = 0;
    for (int k = 0; k < m_count; ++k)
        n += m_items[k].value > fThreshold ? 1 : 0;

    // With no mark above the threshold this is a non-null array of length 0, so the view becomes
    // active and empty.
    auto* view = new (std::nothrow) std::int32_t[n];
    if (view == nullptr)
        return kBeatOutOfMemory;
    int j = 0;
    for (int k = 0; k < m_count; ++k)
    {
        if (m_items[k].value > fThreshold)
            view[j++] = k;
    }
    delete[] m_view;
    m_view = view;
    m_viewCount = n;
    m_viewActive = 1;
    m_threshold = fThreshold;
    return kBeatSuccess;
}
