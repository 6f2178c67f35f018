#include "beats/onsets/OnsetGrouping.h"

#include "beats/marks/CBeatMarks.h"

#include <algorithm>
#include <cmath>

namespace
{
// Onset marks carry no tempo and no weight, so while grouping a head is
// flagged in its tempo and keeps its group's total in its weight; its value
// becomes 0 so that neither a later search nor a later walk takes it again.
constexpr float kHeadFlag = 1.0f;

float takeGroup(BeatMark* marks, int count, int head, int mergeDistance)
{
    const int position = marks[head].position;
    float sum = marks[head].value;
    marks[head].value = 0.0f;
    marks[head].tempo = kHeadFlag;
    for (int k = head - 1; k >= 0 && position - marks[k].position < mergeDistance; --k)
    {
        sum += marks[k].value;
        marks[k].value = 0.0f;
    }
    for (int k = head + 1; k < count && marks[k].position - position < mergeDistance; ++k)
    {
        sum += marks[k].value;
        marks[k].value = 0.0f;
    }
    marks[head].weight = sum;
    return sum;
}
} // namespace

void groupOnsets(CBeatMarks& onsets, int iMergeDistance)
{
    BeatMark* marks = nullptr;
    onsets.getMarks(&marks);
    // The list's own count: a thresholded view must not hide marks here.
    const int count = onsets.CBeatMarks::getNumOfMarks();
    for (int k = 0; k < count; ++k)
        marks[k].tempo = 0.0f;

    float largest = 0.0f;
    for (;;)
    {
        int head = -1;
        float best = 0.0f;
        for (int k = 0; k < count; ++k)
        {
            if (marks[k].value > best)
            {
                best = marks[k].value;
                head = k;
            }
        }
        if (head < 0)
            break;
        largest = std::max(largest, takeGroup(marks, count, head, iMergeDistance));
    }

    // Heads move to the back in list order, then keepLast brings them to the
    // front. A group whose negative neighbours outweigh its head has no
    // strength left and is dropped.
    int first = count;
    for (int k = count - 1; k >= 0; --k)
    {
        const float sum = marks[k].weight;
        if (marks[k].tempo == kHeadFlag && sum > 0.0f)
            marks[--first] = BeatMark{marks[k].position, 1.0f - std::exp(3.0f * -sum / largest), 0.0f, 0.0f};
    }
    onsets.keepLast(count - first);
}
