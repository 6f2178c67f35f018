#pragma once

// The radix complex FFT's stage plan and its twiddle table, which the set-up
// builds for orders 7-17 and the large-order path for its inner transform.
// Baseline code (SSE2).

// The radix of the stage of the radix complex FFT of 2^r points that starts
// with d bits done (d >= 2; the first stage, radix 4 without twiddles, does
// bits 0 and 1): 8 when 3 bits are left, or more than 4 are left after the
// second stage, or for the second stage of r = 7, 10, 11, 13 and 14; 4
// otherwise.
int radixStageRadix_sse3(int r, int d);

// The radix twiddles of the complex FFT of 2^r points (4 <= r <= 16) at dst,
// 32-byte aligned: every stage after the first in order; per run of four
// positions j (j < L/R), per power p = 1..R-1, cos(2 pi p j / L) for the
// four positions then -sin for the same four. Reads the sine table S of
// order T >= r + 1. Returns the first 32-byte boundary at or after dst + 8
// 2^r bytes (the space reserved, a little more than the stages fill).
float* buildRadixTwiddles_sse3(int r, const float* S, int T, float* dst);
