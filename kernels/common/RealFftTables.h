#pragma once

#include <cstddef>
#include <cstdint>

// The real-FFT set-up record of every kernel set (AVX, SSE4, SSE3): built by
// the set's set-up inside the caller's tables memory, at its first 32-byte
// boundary, and only read by the transforms afterwards, so one record may
// serve any number of threads that each bring their own work buffer.

// The scaling flag of the size queries and set-ups.
enum FftScaling : int
{
    fftScaleForward = 1,  // forward multiplied by 1/N, inverse unscaled
    fftScaleInverse = 2,  // inverse multiplied by 1/N, forward unscaled
    fftScaleBothSqrt = 4, // both directions multiplied by 1/sqrt(N)
    fftScaleNone = 8,     // inverse(forward(x)) = N x
};

// iId of a record whose set-up completed; a transform refuses any other.
constexpr std::int32_t realFftTablesId = 6;

// 136 bytes, zeroed by the set-up before any field is written; the slots
// named reserved stay zero.
struct RealFftTables
{
    std::int32_t iId;
    std::int32_t iOrder;        // N = 2^iOrder real samples
    std::int32_t iScaleForward; // 1: the forward transform multiplies by fScale
    std::int32_t iScaleInverse; // 1: the inverse transform multiplies by fScale
    float fScale;
    std::int32_t iHint;      // stored, never read
    std::int32_t iWorkBytes; // work buffer a transform needs; 0 for none
    std::int32_t iReserved;
    void* pReserved0;
    std::int32_t* pBitReversal; // right after the header, not aligned
    float* pRadixTwiddles;
    float* pFallbackTwiddles; // no order uses it
    void* pReserved1;
    float* pPostTwiddles; // forward split step
    float* pPreTwiddles;  // inverse split step
    void* apReserved[3];
    float* apLevelTwiddles[3]; // large orders: one table per split level, outermost first
};

static_assert(sizeof(void*) == 8, "the record's layout is that of a 64-bit target");
static_assert(offsetof(RealFftTables, iId) == 0);
static_assert(offsetof(RealFftTables, iOrder) == 4);
static_assert(offsetof(RealFftTables, iScaleForward) == 8);
static_assert(offsetof(RealFftTables, iScaleInverse) == 12);
static_assert(offsetof(RealFftTables, fScale) == 16);
static_assert(offsetof(RealFftTables, iHint) == 20);
static_assert(offsetof(RealFftTables, iWorkBytes) == 24);
static_assert(offsetof(RealFftTables, iReserved) == 28);
static_assert(offsetof(RealFftTables, pReserved0) == 32);
static_assert(offsetof(RealFftTables, pBitReversal) == 40);
static_assert(offsetof(RealFftTables, pRadixTwiddles) == 48);
static_assert(offsetof(RealFftTables, pFallbackTwiddles) == 56);
static_assert(offsetof(RealFftTables, pReserved1) == 64);
static_assert(offsetof(RealFftTables, pPostTwiddles) == 72);
static_assert(offsetof(RealFftTables, pPreTwiddles) == 80);
static_assert(offsetof(RealFftTables, apReserved) == 88);
static_assert(offsetof(RealFftTables, apLevelTwiddles) == 112);
static_assert(sizeof(RealFftTables) == 136);

// A set's large-order split per complex order m = 0..30: the split bits a(m)
// and the slab parameter b(m) (0 where the large-order path is not used).
struct FftSplitTables
{
    std::int32_t split[31];
    std::int32_t slab[31];
};

// The tables and work bytes of a set's large-order path for one complex
// order, before the split steps' tables.
struct FftLargeOrderSizes
{
    std::int64_t tables;
    std::int64_t work;
};
