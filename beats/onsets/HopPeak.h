#pragma once

// The largest magnitude |x| of iCount samples, at least 0, and the first
// index that holds it (0 when it is 0). NaN samples are passed over.
struct HopPeak
{
    float peak;
    int index;
};

HopPeak findHopPeak(const float* pfSamples, int iCount);
