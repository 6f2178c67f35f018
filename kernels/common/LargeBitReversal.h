#pragma once

#include <cstdint>

// The lists that drive the large-order FFTs' input bit reversal by square
// tiles, shared by the real-FFT set-ups of all three kernel sets; built for
// baseline x86-64.

// The swap-pair list of a b-bit reversal done four values at a time: with K
// = 2^(iBits - 2) and rev over iBits - 2 bits, the pairs (4k, 4 rev(k)) for
// every k = 1..K-1 with k < rev(k) in increasing k from entry 0, then a 0;
// the singles 4k with k = rev(k) from entry K - 1 downwards; entry K = 0
// (K + 1 entries). Returns the first 32-byte boundary at or after the end of
// entry K. For iBits < 2 writes nothing and returns p.
std::int32_t* buildSwapPairList(int iBits, std::int32_t* p);

// The bit-reversal data of 2^m values in tiles of 2^b x 2^b: the tile list,
// 2^(m - 2b) entries rev(t) 2^b with rev over m - 2b bits (the first column
// of tile t's partner), then buildSwapPairList(2b) for the reversal inside a
// tile, whose answer it returns.
std::int32_t* buildLargeBitReversal(int m, int b, std::int32_t* p);
