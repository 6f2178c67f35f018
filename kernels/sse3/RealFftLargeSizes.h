#pragma once

#include "kernels/common/RealFftTables.h"

// What the SSE3 set's size query needs to know of its large-order path
// (real orders 18 to 29, complex order m = 17..28): the split of each level
// and the tables and work bytes it takes. The set-up and the transforms
// plan their levels by the same values.

// The longest sub-transform (complex order) a level leaves to the radix FFT;
// a longer one is a further level.
constexpr int kSse3LargeLastRadixOrder = 16;

// From this complex order the bit reversal goes by 64 x 64 tiles and a swap
// list; below it by the bit-reversal index.
constexpr int kSse3LargeFirstTileOrder = 20;

// The radix of a level's next outer stage with bitsLeft of its outer bits
// to do: 4 while 2, 4 or 6 are left, else 8 (plans 4,4 / 4,4,4 / 8,8,4).
constexpr int sse3LargeOuterRadix(int bitsLeft)
{
    return bitsLeft == 2 || bitsLeft == 4 || bitsLeft == 6 ? 4 : 8;
}

// The SSE3 set's split per complex order k of a level: the outer bits V(k)
// (split) and the block parameter B(k) (slab): 4/9 for k = 17, 4/10 for
// 18-20, 6/13 for 21, 8/15 for 22-30; 0 elsewhere.
extern const FftSplitTables fftSplitTables_sse3;

// The bytes of the large part of the tables (everything before the split
// steps' tables: bit-reversal data, innermost radix twiddles, level tables)
// and of the work area without its alignment slack, for complex order m =
// 17..28. The large part takes no init memory (*init is 0).
void realFftLargeSizes_sse3(int m, int* tables, int* init, int* work);

// The same for one level of complex order k and the levels inside it,
// without the bit-reversal data of the top level.
void realFftLargeSizesLevel_sse3(int k, int* tables, int* init, int* work);
