// The SSE3 set's real-FFT size query and set-up: its split table and level
// size rule as data, the orders it refuses (above 29), the
// record's header, scaling fields and placement, the fit of every table in
// memory of the queried sizes at any alignment, and each table against an
// independent reading of its sine table.

#include "kernels/sse3/Kernels.h"

#include "kernels/common/FftSharedTables.h"
#include "tests/kernels/IndependentSine.h"
#include "tests/kernels/RealFftTestSupport.h"
#include "tests/kernels/support/FloatBits.h"
#include "tests/kernels/support/GuardedBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace realFftSetupSse3Test
{
namespace
{
using namespace realFftTest;

// Runs this set's size query and set-up through the shared Record helper, so each caller checks
// status before it reads the header through get().
Record sse3Record(int order, int flag = fftScaleNone)
{
    return Record(realFftQuerySizes_sse3, realFftSetup_sse3, order, flag);
}

// Byte distance from the record to p, taken on integers because the pointers have different types.
// The result is unsigned: an address below the record wraps to a huge value, so an upper bound on
// the result also rejects pointers that lie in front.
std::uintptr_t offsetIn(const void* p, const RealFftTables* record)
{
    return reinterpret_cast<std::uintptr_t>(p) - reinterpret_cast<std::uintptr_t>(record);
}

TEST(RealFftQuerySizesSse3, RefusalsWriteNothing)
{
    // No size is negative, so -1 left in all three shows that no refusal stored anything, not even
    // a 0.
    int tables = -1;
    int init = -1;
    int work = -1;
    // Flag 3 and order 30 are both refused, and the flag is reported first. With order 31 below,
    // the same flag and three null outputs still give the order error, so that order is turned
    // away before flag or pointers count.
    EXPECT_EQ(realFftQuerySizes_sse3(30, 3, 1, &tables, &init, &work), kernelBadFftFlag);
    EXPECT_EQ(realFftQuerySizes_sse3(30, 8, 1, &tables, &init, &work), kernelBadFftOrder);
    EXPECT_EQ(realFftQuerySizes_sse3(31, 3, 1, nullptr, nullptr, nullptr), kernelBadFftOrder);
    EXPECT_EQ(realFftQuerySizes_sse3(-1, 8, 1, &tables, &init, &work), kernelBadFftOrder);
    // One null output refuses the whole call: the two valid ones beside it must stay at -1 as
    // well.
    EXPECT_EQ(realFftQuerySizes_sse3(12, 8, 1, &tables, nullptr, &work), kernelNullPointer);
    EXPECT_EQ(tables, -1);
    EXPECT_EQ(init, -1);
    EXPECT_EQ(work, -1);
}

// The split per complex order, zero outside 17..30, and the level rule: a
// radix FFT inside up to 2^16 points, a further level above.
TEST(RealFftQuerySizesSse3, SplitTableAndLevelRule)
{
    for (int k = 0; k <= 30; ++k)
    {
        SCOPED_TRACE(k);
        const std::pair<int, int> expected = k < 17    ? std::pair{0, 0}
                                             : k == 17 ? std::pair{4, 9}
                                             : k <= 20 ? std::pair{4, 10}
                                             : k == 21 ? std::pair{6, 13}
                                                       : std::pair{8, 15};
        EXPECT_EQ(fftSplitTables_sse3.split[k], expected.first);
        EXPECT_EQ(fftSplitTables_sse3.slab[k], expected.second);
    }
    int tables = -1;
    int init = -1;
    int work = -1;
    // Complex order 17 splits off 4 bits and leaves 2^13 points inside. Their twiddles take 8 2^13
    // + 32 = 65568 bytes, and the work area is 8 2^13 = 65536.
    realFftLargeSizesLevel_sse3(17, &tables, &init, &work);
    EXPECT_EQ(tables, 65568 + 524288); // radix twiddles of 2^13 points and the level's 4 2^17
    EXPECT_EQ(init, 0);
    EXPECT_EQ(work, 65536);
    // Order 25 splits off 8 bits and leaves 17, which is itself a level. Twiddle bytes add up over
    // the levels, but the work area does not: the result is 262144, not 262144 + 65536.
    realFftLargeSizesLevel_sse3(25, &tables, &init, &work); // inner level 17
    EXPECT_EQ(tables, 65568 + 524288 + (4 << 25));
    EXPECT_EQ(work, 262144); // 8 2^15 of the outer block
    realFftLargeSizes_sse3(17, &tables, &init, &work);
    EXPECT_EQ(tables, 65568 + 524288 + 131104); // with the bit-reversal index
    EXPECT_EQ(work, 65536);
    // Order 20 splits off 4 bits and leaves 2^16 points, the largest size still done by a plain
    // radix FFT: 8 2^16 + 32 = 524320 bytes of twiddles, plus 4 2^20 for the level. The two lists
    // stand where order 17 has its 131104-byte index.
    realFftLargeSizes_sse3(20, &tables, &init, &work);
    EXPECT_EQ(tables, 524320 + 4194304 + 1024 + 4128); // the tile list and swap list
    EXPECT_EQ(work, 524288);
}

TEST(RealFftSetupSse3, RefusesTheOrdersAbove29)
{
    std::vector<std::uint8_t> tables(4096);
    std::vector<std::uint8_t> init(4096);
    RealFftTables unwritten{};
    // The record pointer starts at a local header instead of null, so a refusal that cleared or
    // replaced it would show in the last check.
    RealFftTables* record = &unwritten;
    for (int order : {30, 31, -1})
        EXPECT_EQ(realFftSetup_sse3(&record, order, 8, 1, tables.data(), init.data()), kernelBadFftOrder) << order;
    // Here the order wins over the bad flag, whereas the size query answers the same pair, order
    // 30 and flag 3, with the flag error.
    EXPECT_EQ(realFftSetup_sse3(&record, 30, 3, 1, tables.data(), init.data()), kernelBadFftOrder);
    EXPECT_EQ(record, &unwritten);
}

// The flag's fields; a bad flag leaves iId 0 with iOrder and iHint set and
// *ppTables as it was; above order 10 the init memory is needed, and a
// set-up without it leaves no identifier either.
TEST(RealFftSetupSse3, HeaderOfEveryFlag)
{
    {
        const Record record = sse3Record(10, fftScaleNone);
        ASSERT_EQ(record.status, kernelOk);
        // The bits are compared because a float comparison would also accept -0.
        EXPECT_EQ(floatBits(record.get()->fScale), 0u);
        EXPECT_EQ(record.get()->iScaleForward, 0);
        EXPECT_EQ(record.get()->iScaleInverse, 0);
    }
    {
        const Record record = sse3Record(10, fftScaleForward);
        ASSERT_EQ(record.status, kernelOk);
        EXPECT_EQ(record.get()->fScale, 1.0f / 1024.0f);
        EXPECT_EQ(record.get()->iScaleForward, 1);
        EXPECT_EQ(record.get()->iScaleInverse, 0);
    }
    {
        const Record record = sse3Record(12, fftScaleInverse);
        ASSERT_EQ(record.status, kernelOk);
        EXPECT_EQ(record.get()->fScale, 1.0f / 4096.0f);
        EXPECT_EQ(record.get()->iScaleForward, 0);
        EXPECT_EQ(record.get()->iScaleInverse, 1);
    }
    for (int order : {3, 9, 13})
    {
        const Record record = sse3Record(order, fftScaleBothSqrt);
        ASSERT_EQ(record.status, kernelOk);
        // With odd orders the factor 2^(-order/2) is no power of two, so it is compared within a
        // tolerance. The integer division makes that tolerance follow the factor: order 9 allows
        // 2^-24 on 2^-4.5, and for all three orders the relative error allowed is 2^-19.5.
        EXPECT_NEAR(record.get()->fScale, 1.0 / std::sqrt(std::ldexp(1.0, order)), std::ldexp(1.0, -20 - order / 2));
        EXPECT_EQ(record.get()->iScaleForward, 1);
        EXPECT_EQ(record.get()->iScaleInverse, 1);
    }

    // The fill is nonzero, so an iId of 0 after a refusal must have been written by the set-up.
    std::vector<std::uint8_t> tables(20000, 0xAB);
    // A refused set-up returns no record, so the test finds the header itself by rounding up to
    // the 32-byte grid. An address 16 past the grid moves by 16; one on the grid moves by (32 - 0)
    // & 31 = 0.
    auto* header = reinterpret_cast<RealFftTables*>(
        tables.data() + ((32 - (reinterpret_cast<std::uintptr_t>(tables.data()) & 31)) & 31));
    RealFftTables unwritten{};
    RealFftTables* record = &unwritten;
    EXPECT_EQ(realFftSetup_sse3(&record, 9, 5, 7, tables.data(), nullptr), kernelBadFftFlag);
    EXPECT_EQ(header->iId, 0);
    EXPECT_EQ(header->iOrder, 9);
    EXPECT_EQ(header->iHint, 7);
    EXPECT_EQ(record, &unwritten);

    EXPECT_EQ(realFftSetup_sse3(&record, 11, 8, 1, tables.data(), nullptr), kernelNullPointer);
    EXPECT_EQ(header->iId, 0);
    EXPECT_EQ(record, &unwritten);
    // Order 10 succeeds on the same memory without init memory, which puts the limit between 10
    // and 11. It also confirms that the header address worked out above is the one the set-up
    // uses.
    EXPECT_EQ(realFftSetup_sse3(&record, 10, 8, 1, tables.data(), nullptr), kernelOk);
    EXPECT_EQ(record, header);
}

// Orders 0-4: the header alone, cleared, nothing behind it written.
TEST(RealFftSetupSse3, SmallOrdersWriteOnlyTheHeader)
{
    for (int order = 0; order <= 4; ++order)
    {
        SCOPED_TRACE(order);
        // The set-up is handed an address 8 bytes into this buffer. With storage aligned to 16
        // bytes that is never on the 32-byte grid, so the record has to be moved up.
        std::vector<std::uint8_t> tables(168 + 64, 0xCD);
        RealFftTables* record = nullptr;
        ASSERT_EQ(realFftSetup_sse3(&record, order, fftScaleNone, 3, tables.data() + 8, nullptr), kernelOk);
        const std::uintptr_t start = offsetIn(record, reinterpret_cast<RealFftTables*>(tables.data()));
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(record) & 31, 0u);
        EXPECT_EQ(record->iId, realFftTablesId);
        EXPECT_EQ(record->iOrder, order);
        EXPECT_EQ(record->iHint, 3);
        EXPECT_EQ(record->iWorkBytes, 0);
        EXPECT_EQ(record->pBitReversal, nullptr);
        EXPECT_EQ(record->pRadixTwiddles, nullptr);
        EXPECT_EQ(record->pPostTwiddles, nullptr);
        EXPECT_EQ(record->pPreTwiddles, nullptr);
        for (std::size_t i = 0; i < tables.size(); ++i)
        {
            // The sweep covers the bytes in front of the record too, including the gap skipped for
            // alignment.
            if (i < start || i >= start + sizeof(RealFftTables))
            {
                ASSERT_EQ(tables[i], 0xCD) << i;
            }
        }
    }
}

// Every order the set-up serves, the two areas at every offset from the
// 32-byte grid, against a page right after each: nothing is written past
// the queried sizes.
TEST(RealFftSetupSse3, TablesFitTheQueriedSizesAtAnyAlignment)
{
    for (int order = 0; order <= 17; ++order)
    {
        SCOPED_TRACE(order);
        int tablesBytes = 0;
        int initBytes = 0;
        int workBytes = 0;
        ASSERT_EQ(realFftQuerySizes_sse3(order, fftScaleNone, 1, &tablesBytes, &initBytes, &workBytes), kernelOk);
        for (std::size_t offset = 0; offset < 32; ++offset)
        {
            SCOPED_TRACE(offset);
            GuardedBuffer tables(static_cast<std::size_t>(tablesBytes), offset);
            // 7 is odd, so the init offset also takes each value from 0 to 31 once. It never
            // equals the tables' offset (0 goes with 3, 1 with 10), so a set-up that aligned one
            // area by the other's address would be noticed.
            GuardedBuffer init(static_cast<std::size_t>(initBytes), (7 * offset + 3) % 32);
            RealFftTables* record = nullptr;
            // An init size of 0 is passed on as a null pointer, so the orders that ask for no init
            // memory must also run without it.
            ASSERT_EQ(realFftSetup_sse3(&record, order, fftScaleNone, 1, tables.as<std::uint8_t>(),
                                        initBytes > 0 ? init.as<std::uint8_t>() : nullptr),
                      kernelOk);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(record) & 31, 0u);
            // Aligning may skip at most 31 bytes. A record placed in front of the buffer fails as
            // well, since the unsigned distance wraps.
            EXPECT_LT(offsetIn(record, tables.as<RealFftTables>()), 32u);
            EXPECT_TRUE(tables.guardsIntact());
            EXPECT_TRUE(init.guardsIntact());
        }
    }
}

TEST(RealFftSetupSse3, LayoutOfOrders5And7)
{
    const Record five = sse3Record(5);
    ASSERT_EQ(five.status, kernelOk);
    // Order 5 has N/4 = 8 pairs of floats per split table, 64 bytes, hence 160 and then 224.
    EXPECT_EQ(offsetIn(five.get()->pPostTwiddles, five.get()), 160u);
    EXPECT_EQ(offsetIn(five.get()->pPreTwiddles, five.get()), 224u);
    EXPECT_EQ(five.get()->iWorkBytes, 0);
    EXPECT_EQ(five.get()->pBitReversal, nullptr);

    const Record seven = sse3Record(7);
    ASSERT_EQ(seven.status, kernelOk);
    const RealFftTables& r = *seven.get();
    // The 17 index entries end at 136 + 68 = 204, and the next 32-byte boundary is 224. From there
    // 64 complex slots take 512 bytes, up to 736, and the 32 post pairs take 256, up to 992.
    EXPECT_EQ(offsetIn(r.pBitReversal, &r), 136u);
    EXPECT_EQ(offsetIn(r.pRadixTwiddles, &r), 224u);
    EXPECT_EQ(offsetIn(r.pPostTwiddles, &r), 736u);
    EXPECT_EQ(offsetIn(r.pPreTwiddles, &r), 992u);
    EXPECT_EQ(r.iWorkBytes, 512);
    // The queried work size is 32 bytes above the record's 512.
    EXPECT_EQ(seven.workBytes, 544);
    // Entry i is the 4-bit reversal of i, doubled: 1 becomes 8 and gives 16, 3 becomes 12 and
    // gives 24. A closing 0 follows the 16 entries.
    const std::int32_t index[17] = {0, 16, 8, 24, 4, 20, 12, 28, 2, 18, 10, 26, 6, 22, 14, 30, 0};
    for (int i = 0; i < 17; ++i)
        EXPECT_EQ(r.pBitReversal[i], index[i]) << i;
    const std::vector<const void*> unset = {r.pReserved0,         r.pFallbackTwiddles,  r.pReserved1,
                                            r.apReserved[0],      r.apReserved[1],      r.apReserved[2],
                                            r.apLevelTwiddles[0], r.apLevelTwiddles[1], r.apLevelTwiddles[2]};
    for (const void* p : unset)
        EXPECT_EQ(p, nullptr);
}

// The printed digits: order 5's first post and pre groups (lanes j = 2, 1,
// 4, 3), order 7's first radix group (stage 4/16, powers 1 and 2).
TEST(RealFftSetupSse3, FirstGroupsToThePrintedDigits)
{
    const Record five = sse3Record(5);
    ASSERT_EQ(five.status, kernelOk);
    // Four values c / 2 are followed by four values (1 - s) / 2. For j = 2 the angle is 2/32 of a
    // turn, so c = 0.92388 gives 0.46194 and s = 0.38268 gives 0.30866.
    const float post[8] = {0.461939752f, 0.490392625f, 0.353553385f, 0.415734798f,
                           0.308658302f, 0.402454853f, 0.146446615f, 0.222214878f};
    const float pre[8] = {0.923879504f,  0.980785251f,  0.707106769f,  0.831469595f,
                          -0.382683426f, -0.195090324f, -0.707106769f, -0.555570245f};
    for (int i = 0; i < 8; ++i)
    {
        // The tolerance is below half a float step even at the smallest value, 0.146446615, where
        // the step is 2^-26 or about 1.5e-8. A nonzero entry therefore has to be exactly the float
        // printed here.
        EXPECT_NEAR(five.get()->pPostTwiddles[i], post[i], 5e-9) << i;
        EXPECT_NEAR(five.get()->pPreTwiddles[i], pre[i], 5e-9) << i;
    }
    // The last group ends at angle pi/2: c = s = +0 in the post table.
    EXPECT_EQ(floatBits(five.get()->pPostTwiddles[8 + 2]), 0u);
    EXPECT_EQ(floatBits(five.get()->pPostTwiddles[8 + 6]), 0u);

    const Record seven = sse3Record(7);
    ASSERT_EQ(seven.status, kernelOk);
    const float radix[16] = {1.0f,          0.923879504f,  0.707106769f, 0.382683426f, 0.0f, -0.382683426f,
                             -0.707106769f, -0.923879504f, 1.0f,         0.707106769f, 0.0f, -0.707106769f,
                             0.0f,          -0.707106769f, -1.0f,        -0.707106769f};
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(seven.get()->pRadixTwiddles[i], radix[i], 5e-9) << i;
}

// The stage plans of the radix twiddles, complex orders 6 to 16, as
// (radix, group length).
std::vector<std::pair<int, std::int64_t>> stagePlan(int r)
{
    // Each length is the one before it times its own radix, starting from 4 points, and the last
    // is 2^r: order 9 goes 4, 16, 128, 512.
    switch (r)
    {
    case 6: return {{4, 16}, {4, 64}};
    case 7: return {{8, 32}, {4, 128}};
    case 8: return {{4, 16}, {4, 64}, {4, 256}};
    case 9: return {{4, 16}, {8, 128}, {4, 512}};
    case 10: return {{8, 32}, {8, 256}, {4, 1024}};
    case 11: return {{8, 32}, {8, 256}, {8, 2048}};
    case 12: return {{4, 16}, {8, 128}, {8, 1024}, {4, 4096}};
    case 13: return {{8, 32}, {8, 256}, {8, 2048}, {4, 8192}};
    case 14: return {{8, 32}, {8, 256}, {8, 2048}, {8, 16384}};
    case 15: return {{4, 16}, {8, 128}, {8, 1024}, {8, 8192}, {4, 32768}};
    // Reached with r = 16 alone, as the caller passes 6 to 16.
    default: return {{4, 16}, {8, 128}, {8, 1024}, {8, 8192}, {8, 65536}};
    }
}

// Every entry of the radix tables of complex orders 6 to 16 (the stage
// plans as data) and of the split tables of real orders 5 to 19, bit for
// bit, against the set-up's sine table read independently; no -0 anywhere.
TEST(RealFftTablesSse3, EveryEntryFromTheSineTable)
{
    for (int order = 7; order <= 17; ++order)
    {
        SCOPED_TRACE(order);
        // The real transform of 2^order points runs on a complex one of half the length.
        const int r = order - 1;
        const Record record = sse3Record(order);
        ASSERT_EQ(record.status, kernelOk);
        const SineTable sineTable(order);
        const IndependentSine sine(sineTable.sine, sineTable.sineOrder);
        const std::int64_t resolution = std::int64_t{1} << sineTable.sineOrder;
        const float* table = record.get()->pRadixTwiddles;
        std::size_t at = 0;
        bool same = true;
        // d is the log2 of the length reached so far, 2 after the first 4 points. For r = 9 it
        // goes 2, 4, 7, 9, and ending at r shows that the plan covers the whole transform.
        int d = 2;
        for (const auto& [radix, length] : stagePlan(r))
        {
            EXPECT_EQ(radixStageRadix_sse3(r, d), radix);
            d += radix == 8 ? 3 : 2;
            for (std::int64_t j = 0; j < length / radix; j += 4)
                for (int p = 1; p < radix; ++p, at += 8)
                    for (std::int64_t lane = 0; lane < 4; ++lane)
                    {
                        // The angle is p (j + lane) / length of a turn, counted in steps of the
                        // sine table. It goes past the first quarter: p = 3 with j + lane = 3 at
                        // length 16 is 9/16 of a turn.
                        const std::int64_t t = p * (j + lane) * (resolution / length);
                        same = same && floatBits(table[at + lane]) == floatBits(sine.cos(t));
                        // Subtracting from 0.0f turns a zero sine into +0, where a plain negation
                        // of +0 would give -0 and other bits.
                        same = same && floatBits(table[at + 4 + lane]) == floatBits(0.0f - sine.sin(t));
                    }
        }
        EXPECT_EQ(d, r);
        EXPECT_TRUE(same);
        // A stage fills length - length / radix complex slots, so the sum over the stages is 2^r -
        // 4: for r = 6 that is 12 + 48 = 60 of 64.
        EXPECT_LE(at, std::size_t{2} << r);
    }

    for (int order = 5; order <= 19; ++order)
    {
        SCOPED_TRACE(order);
        const SineTable sineTable(order);
        const IndependentSine sine(sineTable.sine, sineTable.sineOrder);
        const std::int64_t n = std::int64_t{1} << order;
        // The sine table may be finer than this order needs; stride is the number of its steps per
        // 1/N of a turn.
        const std::int64_t stride = (std::int64_t{1} << sineTable.sineOrder) / n;
        const bool twoLevel = order >= 19;
        const std::int64_t grouped = twoLevel ? 1024 : n / 4;
        // At order 19 there are 1024 fine pairs and 2^19 / 4096 = 128 coarse ones. Fine angles 1
        // to 1024 on top of coarse steps of 1024 reach 128 * 1024 = N/4, the same range as a
        // one-level table.
        const std::int64_t pairs = grouped + (twoLevel ? n / 4096 : 0);
        AlignedFloats post(static_cast<std::size_t>(2 * pairs) + 8);
        AlignedFloats pre(static_cast<std::size_t>(2 * pairs) + 8);
        // The builder returns the end of what it wrote, so this checks the table's length as well.
        EXPECT_EQ(buildForwardPostTwiddles_sse3(order, sineTable.sine, sineTable.sineOrder, post.data()),
                  post.data() + 2 * pairs);
        EXPECT_EQ(buildInversePreTwiddles_sse3(order, sineTable.sine, sineTable.sineOrder, pre.data()),
                  pre.data() + 2 * pairs);
        bool same = true;
        const int lanes[4] = {2, 1, 4, 3};
        for (std::int64_t g = 0; g < grouped / 4; ++g)
            for (int lane = 0; lane < 4; ++lane)
            {
                const std::int64_t t = (4 * g + lanes[lane]) * stride;
                const float c = sine.cos(t);
                const float s = sine.sin(t);
                const float postC = twoLevel ? c : 0.5f * c;
                // The one-level post table keeps halved values, with (1 - s) / 2 formed in double
                // and rounded to float once; doing it in float could change the last bit. The
                // two-level table keeps plain (c, -s), the same as the pre table.
                const float postS = twoLevel ? 0.0f - s : static_cast<float>(0.5 - 0.5 * static_cast<double>(s));
                same = same && floatBits(post[8 * g + lane]) == floatBits(postC);
                same = same && floatBits(post[8 * g + 4 + lane]) == floatBits(postS);
                same = same && floatBits(pre[8 * g + lane]) == floatBits(c);
                same = same && floatBits(pre[8 * g + 4 + lane]) == floatBits(0.0f - s);
            }
        for (std::int64_t t = 0; twoLevel && t < n / 4096; ++t)
        {
            const std::size_t at = static_cast<std::size_t>(2 * (1024 + t));
            same = same && floatBits(post[at]) == floatBits(sine.cos(1024 * t * stride));
            same = same && floatBits(post[at + 1]) == floatBits(0.0f - sine.sin(1024 * t * stride));
        }
        EXPECT_TRUE(same);
        if (twoLevel)
        {
            // With two levels both directions share the same values; only one-level tables differ
            // between post and pre.
            EXPECT_TRUE(sameBits(post.values(), pre.values()));
            // Coarse pair 0 follows the 1024 fine pairs, at float 2048. It is (1, +0), the factor
            // that belongs to the angles up to 1024.
            EXPECT_EQ(post[2048], 1.0f);
            EXPECT_EQ(floatBits(post[2049]), 0u);
        }
        // Bits again, because -0 and +0 compare equal as floats.
        for (std::size_t i = 0; i < static_cast<std::size_t>(2 * pairs); ++i)
            ASSERT_NE(floatBits(post[i]), 0x80000000u) << i;
    }
}

// Above order 10 the sine table in the init memory: sin up to N/8 and cos
// of the complementary angle above, from the double functions.
TEST(RealFftTablesSse3, QuarterSineTableOfLargeOrders)
{
    for (int order : {11, 14})
    {
        SCOPED_TRACE(order);
        const std::int64_t n = std::int64_t{1} << order;
        // The builder returns an end rounded up to 32 bytes, hence the spare 8 floats: order 11
        // has 513 entries and ends at 520.
        AlignedFloats table(static_cast<std::size_t>(n / 4 + 1) + 8);
        const float* end = buildQuarterSineTable_sse3(order, table.data());
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(end) & 31, 0u);
        EXPECT_GE(end, table.data() + n / 4 + 1);
        EXPECT_LT(end, table.data() + n / 4 + 1 + 8);
        const double step = 6.283185307179586 / static_cast<double>(n);
        for (std::int64_t k = 0; k <= n / 4; ++k)
        {
            // Changing functions at N/8 keeps every argument within pi/4. For N = 2048, entry 256
            // is the last one by sine and entry 257 is cos(255 step). The test needs the same
            // switch, because the two formulas may round differently and the bits are compared.
            const double expected =
                k <= n / 8 ? std::sin(static_cast<double>(k) * step) : std::cos(static_cast<double>(n / 4 - k) * step);
            ASSERT_EQ(floatBits(table[static_cast<std::size_t>(k)]), floatBits(static_cast<float>(expected))) << k;
        }
        // The last entry is the cosine of 0, so it is exactly 1, with no error from the rounded
        // step.
        EXPECT_EQ(table[static_cast<std::size_t>(n / 4)], 1.0f);
    }
}
} // namespace
} // namespace realFftSetupSse3Test
