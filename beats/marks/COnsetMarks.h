#pragma once

#include "beats/marks/CBeatMarks.h"

#include <cstdint>

// A mark list that can also present the marks above a threshold. The view is
// a snapshot taken by setThreshold: marks added or changed later do not enter
// it, and only getNumOfMarks and getPosition read through it.
class COnsetMarks : public CBeatMarks
{
public:
    COnsetMarks() = default;
    ~COnsetMarks() override;

    int getNumOfMarks() override;
    int getPosition(int i) override;
    // Keeps the indices of the marks whose value lies strictly above
    // fThreshold; the previous view stays when memory cannot be had.
    int setThreshold(float fThreshold) override;

private:
    std::int32_t* m_view = nullptr;
    std::int32_t m_viewCount = 0;
    std::int32_t m_viewActive = 0;
    float m_threshold = 0.0f;
};
