/*
 * Works out the table and work bytes of the large-order path from the split of each level.
 * levelSizes goes inwards until at most 2^16 points are left for the radix FFT, then adds up the
 * tables on the way back out and keeps the largest work area. The query for a whole order adds the
 * bit-reversal data to that sum.
 */
#include "kernels/sse3/RealFftLargeSizes.h"

#include "kernels/common/FftTableBuilders.h"

#include <algorithm>
#include <cstdint>

namespace
{
constexpr std::int64_t kTileWorkBytes = 65536; // two 64 x 64 tiles
constexpr std::int64_t kSwapListBytes = 4128;  // the 1025 entries of a 10-bit reversal, rounded to 32

constexpr FftSplitTables makeSplitTables()
{
    FftSplitTables tables{};
    tables.split[17] = 4;
    tables.slab[17] = 9;
    for (int k = 18; k <= 20; ++k)
    {
        tables.split[k] = 4;
        tables.slab[k] = 10;
    }
    tables.split[21] = 6;
    tables.slab[21] = 13;
    for (int k = 22; k <= 30; ++k)
    {
        tables.split[k] = 8;
        tables.slab[k] = 15;
    }
    return tables;
}

struct LargeSizes
{
    std::int64_t tables;
    std::int64_t work;
};

LargeSizes levelSizes(int k)
{
    // k = 28 goes to 28 - 8 = 20 and then to 20 - 4 = 16, where the recursion ends; k = 17 ends at
    // once with 13.
    const int inner = k - fftSplitTables_sse3.split[k];
    LargeSizes sizes{};
    if (inner <= kSse3LargeLastRadixOrder)
    {
        const std::int64_t radixBytes = std::int64_t{8} << inner;
        sizes = {roundUp32(radixBytes + 8), radixBytes};
    }
    else
    {
        sizes = levelSizes(inner);
    }
    sizes.tables += std::int64_t{4} << k;
    // Levels share one work area, so the largest block counts, while their tables lie side by side
    // and add up.
    sizes.work = std::max(sizes.work, std::int64_t{8} << fftSplitTables_sse3.slab[k]);
    return sizes;
}

void write(const LargeSizes& sizes, int* tables, int* init, int* work)
{
    *tables = static_cast<int>(sizes.tables);
    *init = 0;
    *work = static_cast<int>(sizes.work);
}
} // namespace

constinit const FftSplitTables fftSplitTables_sse3 = makeSplitTables();

void realFftLargeSizesLevel_sse3(int k, int* tables, int* init, int* work)
{
    write(levelSizes(k), tables, init, work);
}

void realFftLargeSizes_sse3(int m, int* tables, int* init, int* work)
{
    LargeSizes sizes = levelSizes(m);
    if (m >= kSse3LargeFirstTileOrder)
    {
        // At m = 20 the first term is 4 * 2^8 = 1024 bytes.
        sizes.tables += (std::int64_t{4} << (m - 12)) + kSwapListBytes;
        sizes.work = std::max(sizes.work, kTileWorkBytes);
    }
    else
    {
        sizes.tables += roundUp32((std::int64_t{1} << m) + 4); // the bit-reversal index
    }
    write(sizes, tables, init, work);
}
