// Built for baseline x86-64: the set-up needs no AVX instruction, and the
// double-precision sine table takes the C runtime's sin and cos. The query,
// the set-up and the shared table builders are the common body; this file
// adds the set's sine table, pass radices and large-order level tables.

#include "kernels/avx/KernelSet.h"

#include "kernels/avx/RealFftSetup.h"

#include "kernels/avx/MemoryKernels.h"

#include "kernels/common/RealFftSetup.inc"

void buildQuarterSineTable_avx(int order, float* p)
{
    buildQuarterSineTable(order, p);
}

int radixPassRadix_avx(int m, int s)
{
    const bool radix8 = m - s == 3 || (s >= 3 && m - s > 4 && m <= 11) || (s == 4 && (m & 1) != 0);
    return radix8 ? 8 : 4;
}

float* buildLargeOrderTwiddles_avx(RealFftTables* pTables, int m, int depth, const float* sine, int sineOrder, float* p)
{
    const int a = fftSplitTables_avx.split[m];
    const int b = fftSplitTables_avx.slab[m];
    const int leafOrder = m - a;
    float* out = p;
    if (leafOrder > kLastLeafOrder)
    {
        out = buildLargeOrderTwiddles_avx(pTables, leafOrder, depth + 1, sine, sineOrder, out);
    }
    else
    {
        pTables->pRadixTwiddles = out;
        out = buildRadixTwiddles_avx(leafOrder, sine, sineOrder, out);
        pTables->iWorkBytes = static_cast<std::int32_t>(roundUp32(std::int64_t{8} << leafOrder));
    }
    float* table = out;
    pTables->apLevelTwiddles[depth] = table;

    const SineReader reader(sine, sineOrder);
    const std::int64_t leaf = std::int64_t{1} << leafOrder;
    const std::int64_t blockColumns = std::int64_t{1} << (b - a);
    for (std::int64_t c0 = 0; c0 < leaf; c0 += blockColumns)
    {
        for (int s = leafOrder; s < m;)
        {
            const int left = m - s;
            const int radix = left == 2 || left == 4 || left == 6 ? 4 : 8;
            const bool last = s + (radix == 8 ? 3 : 2) == m;
            const std::int64_t rowGroups = std::int64_t{1} << (s - leafOrder);
            const std::int64_t stride = (std::int64_t{1} << sineOrder) / ((std::int64_t{radix}) << s); // 2^d / L
            // The last stage keeps the first half of its row groups and the
            // legs 1 and 2.
            const std::int64_t keptGroups = last ? rowGroups / 2 : rowGroups;
            const int legs = last ? 2 : radix - 1;
            for (std::int64_t g = 0; g < keptGroups; ++g)
            {
                for (std::int64_t c = c0; c < c0 + blockColumns; c += 8)
                {
                    for (int j = 1; j <= legs; ++j)
                    {
                        for (std::int64_t i = 0; i < 8; ++i)
                        {
                            const std::int64_t position = g * leaf + c + i;
                            float cosine = 0.0f;
                            float sn = 0.0f;
                            reader.read(j * position * stride, cosine, sn);
                            table[i] = cosine;
                            table[8 + i] = SineReader::negate(sn);
                        }
                        table += 16;
                    }
                }
            }
            s += radix == 8 ? 3 : 2;
        }
    }
    pTables->iWorkBytes = static_cast<std::int32_t>(std::max<std::int64_t>(pTables->iWorkBytes, std::int64_t{8} << b));
    return out + (std::int64_t{2} << (m - 1));
}
