/*
 * Walks the marks forward, carrying the best distance along so each step measures one new mark.
 */
#include "beats/beattrack/NearestMark.h"

#include <cstdlib>

int scanToNearestMark(const BeatMark* pMarks, int iNumOfMarks, int iFrom, std::int64_t iTarget)
{
    int k = iFrom;
    std::int64_t distance = std::llabs(pMarks[k].position - iTarget);
    while (k + 1 < iNumOfMarks)
    {
        const std::int64_t next = std::llabs(pMarks[k + 1].position - iTarget);
        // A tie stops too: target 15 between 10 and 20 stays on 10.
        if (next >= distance)
            break;
        distance = next;
        ++k;
    }
    return k;
}
