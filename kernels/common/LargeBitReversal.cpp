/*
 * Writes index lists for a bit reversal into the caller's memory; the tile list comes first,
 * directly followed by the swap pairs used inside a tile.
 */
#include "kernels/common/LargeBitReversal.h"

#include <cstdint>

namespace
{
std::int64_t reverseBits(std::int64_t value, int bits)
{
    std::int64_t reversed = 0;
    for (int bit = 0; bit < bits; ++bit)
        reversed |= ((value >> bit) & 1) << (bits - 1 - bit);
    return reversed;
}
} // namespace

std::int32_t* buildSwapPairList(int iBits, std::int32_t* p)
{
    if (iBits < 2)
        return p;
    const int bits = iBits - 2;
    const std::int64_t count = std::int64_t{1} << bits;
    std::int64_t front = 0;
    std::int64_t back = count - 1;
    for (std::int64_t k = 1; k < count; ++k)
    {
        const std::int64_t partner = reverseBits(k, bits);
        if (k < partner)
        {
            p[front++] = static_cast<std::int32_t>(4 * k);
            p[front++] = static_cast<std::int32_t>(4 * partner);
        }
        else if (k == partner)
        {
            p[back--] = static_cast<std::int32_t>(4 * k);
        }
    }
    // The count - 1 indices fill from both ends and leave one free slot for this 0: iBits = 4
    // gives 4, 8, 0, 12, 0.
    p[front] = 0;
    p[count] = 0;
    const auto end = reinterpret_cast<std::uintptr_t>(p + count + 1);
    // The outer mask adds nothing when end is already aligned; an end 20 bytes past a boundary
    // skips 3 entries.
    return p + count + 1 + ((32 - (end & 31)) & 31) / sizeof(std::int32_t);
}

std::int32_t* buildLargeBitReversal(int m, int b, std::int32_t* p)
{
    const int bits = m - 2 * b;
    const std::int64_t tiles = std::int64_t{1} << bits;
    for (std::int64_t t = 0; t < tiles; ++t)
        p[t] = static_cast<std::int32_t>(reverseBits(t, bits) << b);
    return buildSwapPairList(2 * b, p + tiles);
}
