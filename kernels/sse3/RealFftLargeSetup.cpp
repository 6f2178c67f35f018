// Baseline code (SSE2): level 3 runs the set-up.

#include "kernels/sse3/RealFftLargeSetup.h"

#include "kernels/common/FftSharedTables.h"
#include "kernels/common/FftTableBuilders.h"
#include "kernels/common/LargeBitReversal.h"
#include "kernels/sse3/RadixTwiddles.h"
#include "kernels/sse3/RealFftLargeSizes.h"

#include <algorithm>
#include <cstdint>

namespace
{
constexpr int kTileBits = 6;                   // tiles of 64 x 64 values
// 2 * 64 * 64 values of 8 bytes.
constexpr std::int32_t kTileWorkBytes = 65536; // two tiles in the work area

void raiseWork(RealFftTables* rec, std::int64_t bytes)
{
    rec->iWorkBytes = std::max(rec->iWorkBytes, static_cast<std::int32_t>(bytes));
}

// The table of level k, in the order the transform reads it.
void writeLevelTable(int k, const float* S, int T, float* out)
{
    const SineReader reader(S, T);
    const int outerBits = fftSplitTables_sse3.split[k];
    const std::int64_t columns = std::int64_t{1} << (k - outerBits);
    // All stages of one block of columns are written before the next block. A block must be a
    // multiple of 4 columns, because the lanes are filled four at a time.
    const std::int64_t blockColumns = std::int64_t{1} << (fftSplitTables_sse3.slab[k] - outerBits);
    for (std::int64_t block = 0; block < columns; block += blockColumns)
    {
        std::int64_t earlier = 1;
        for (int done = 0; done < outerBits;)
        {
            const int radix = sse3LargeOuterRadix(outerBits - done);
            const int bits = radix == 8 ? 3 : 2;
            const bool last = done + bits == outerBits;
            // Exact only while 2^T is at least the divisor, which reaches 2^k at the last stage.
            const std::int64_t stride = (std::int64_t{1} << T) / (columns * earlier * radix);
            // The last stage stores half its rows and only powers 1 and 2. With outerBits 4 as two
            // radix-4 stages, the stages fill 6 and 8 floats a column, within the 16 that the
            // caller reserves.
            const std::int64_t rows = last ? earlier / 2 : earlier;
            const int powers = last ? 2 : radix - 1;
            for (std::int64_t i = 0; i < rows; ++i)
            {
                for (std::int64_t j = 0; j < blockColumns; j += 4)
                {
                    for (int p = 1; p <= powers; ++p, out += 8)
                    {
                        for (int lane = 0; lane < 4; ++lane)
                        {
                            float c = 0.0f;
                            float s = 0.0f;
                            reader.read(p * (i * columns + block + j + lane) * stride, c, s);
                            out[lane] = c;
                            out[4 + lane] = SineReader::negate(s);
                        }
                    }
                }
            }
            earlier *= radix;
            done += bits;
        }
    }
}
} // namespace

void* setupLargeOrder_sse3(RealFftTables* rec, int m, const float* S, int T, std::int32_t* dst)
{
    std::int32_t* levels =
        m < kSse3LargeFirstTileOrder ? buildBitReversalIndex(m, dst) : buildLargeBitReversal(m, kTileBits, dst);
    // The level tables start where the bit-reversal data ends. This call must precede the raise
    // below, since it assigns iWorkBytes afresh.
    std::uint8_t* end = buildLevelTwiddles_sse3(rec, m, S, T, 0, reinterpret_cast<std::uint8_t*>(levels));
    if (m >= kSse3LargeFirstTileOrder)
        raiseWork(rec, kTileWorkBytes);
    return end;
}

// Recurses to the innermost transform first, so memory holds the radix twiddles, then the level
// tables from the deepest out to depth 0. Each call returns the first free byte, where the next
// outer table begins.
std::uint8_t* buildLevelTwiddles_sse3(RealFftTables* rec, int k, const float* S, int T, int depth, std::uint8_t* dst)
{
    const int inner = k - fftSplitTables_sse3.split[k];
    std::uint8_t* table = nullptr;
    if (inner <= kSse3LargeLastRadixOrder)
    {
        rec->pRadixTwiddles = reinterpret_cast<float*>(dst);
        table = reinterpret_cast<std::uint8_t*>(buildRadixTwiddles_sse3(inner, S, T, rec->pRadixTwiddles));
        // A plain assignment, not a raise: it discards any earlier value and runs before the
        // levels raise the size while the recursion unwinds.
        rec->iWorkBytes = static_cast<std::int32_t>(std::int64_t{8} << inner);
    }
    else
    {
        table = buildLevelTwiddles_sse3(rec, inner, S, T, depth + 1, dst);
    }
    rec->apLevelTwiddles[depth] = reinterpret_cast<float*>(table);
    writeLevelTable(k, S, T, rec->apLevelTwiddles[depth]);
    // One slab of 2^slab[k] values at 8 bytes each; the levels share the work area, so the largest
    // need decides its size.
    raiseWork(rec, std::int64_t{8} << fftSplitTables_sse3.slab[k]);
    // Reserves 2^k floats, a multiple of 32 bytes at these orders, so the next outer table keeps
    // the alignment set after the radix twiddles.
    return table + (std::int64_t{4} << k);
}
