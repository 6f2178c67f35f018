#pragma once

#include "kernels/common/RealFftTables.h"

#include <cstdint>

// The SSE3 set-up's tables of the large-order path (real orders 18 to 29,
// complex order m = 17..28), laid out behind the record's header: the
// bit-reversal data, the innermost radix twiddles, the level tables from the
// innermost level to the outermost. Both return the address behind what
// they reserved, a 32-byte boundary, where the split steps' tables follow.
// The sine table S has order T = m + 1. Built for baseline x86-64; nothing
// is checked.

// The bit-reversal data at dst (the bit-reversal index below complex order
// 20, the tile list and swap list of buildLargeBitReversal(m, 6) from it),
// then the levels of order m from the next 32-byte boundary; iWorkBytes at
// least 65536 from m = 20, for the two tiles of the bit reversal.
void* setupLargeOrder_sse3(RealFftTables* rec, int m, const float* S, int T, std::int32_t* dst);

// Level k at depth: first its inner part at dst (k - V(k) <= 16: the radix
// twiddles of 2^(k - V) points, pRadixTwiddles, and iWorkBytes 8 2^(k - V);
// otherwise the level k - V at depth + 1), then this level's table,
// apLevelTwiddles[depth], and iWorkBytes raised to the block's 8 2^B(k).
// A level of A = 2^(k - V) columns in blocks of C = 2^(B - V) holds, for each
// block D, each outer stage (radix R over L = A E R points, E the product of
// the earlier radices), each row i < E (i < E/2 for the last stage, radix
// 4), each run of four columns j and each power p = 1..R-1 (1 and 2 for the
// last stage): cos(2 pi p t / L) for t = i A + D + j + 0..3, then -sin for
// the same four. Reserves 4 2^k bytes.
std::uint8_t* buildLevelTwiddles_sse3(RealFftTables* rec, int k, const float* S, int T, int depth, std::uint8_t* dst);
