#pragma once

#include <cstdint>

// Table pieces that the real-FFT set-ups of all three kernel sets share;
// built for baseline x86-64.

// s[k] = sin(2 pi k / 1024) correctly rounded to float, k = 0..256 (s[256]
// is exactly 1): the sine source of every FFT table up to order 10.
extern const float quarterSineTable[257];

// For m >= 2 writes 2^(m-2) + 1 entries at p: entry i = 2 rev(i), rev
// reversing the low m - 2 bits of i, then a final 0. Returns the first
// 32-byte boundary at or after the end of the entries. For m < 2 writes
// nothing and returns p.
std::int32_t* buildBitReversalIndex(int m, std::int32_t* p);
