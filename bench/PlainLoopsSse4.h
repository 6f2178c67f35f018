#pragma once

// The SSE4 set's plain-loop peers: what the compiler makes of the obvious
// loop for a processor with SSE4.2 (built with -O3 -msse4.2). Call only where
// the processor runs the SSE4 level.

// The division and the square root (built without errno, so that it
// vectorises to sqrtps) as plain loops.
void plainDivideSse4(const float* divisor, float* srcDst, int count);
void plainSqrtSse4(float* srcDst, int count);
