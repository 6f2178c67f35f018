#pragma once

#include <cstdint>

// A run of rows on which the decoded path stays in one state.
struct Segment
{
    std::int32_t start;   // first row
    std::int32_t numRows; // at least 1
    std::int32_t state;
};
