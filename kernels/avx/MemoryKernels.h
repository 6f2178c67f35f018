#pragma once

#include "kernels/common/KernelStatus.h"

#include <cstdint>

// Zeroing, filling and copying of byte ranges with 32-byte vectors: a ladder
// of decreasing power-of-two stores below 256 bytes, aligned 256-byte blocks
// for medium sizes, 64-byte steps from the end for large ones.
//
// Sizes are 64-bit (the public operations pass their int counts widened, and
// setZero_avx passes four bytes per float). Apart from setZeroBytes_avx these
// routines check nothing: the count is at least 1 and the ranges do not
// overlap. Each returns its destination.

// pDst null: kernelNullPointer; iBytes <= 0: kernelBadLength; otherwise
// zeroFillKernel_avx.
KernelStatus setZeroBytes_avx(void* pDst, int iBytes);

// iBytes zero bytes, above 2 MB through zeroBytesStreaming_avx.
void zeroFillKernel_avx(void* pDst, std::int64_t iBytes);

// iBytes zero bytes with plain stores.
void* zeroBytes_avx(void* pDst, std::int64_t iBytes);

// iBytes zero bytes; with non-temporal stores closed by a store fence when
// zeroingBypassesCache says so for the processor's largest cache, else as
// zeroBytes_avx.
void* zeroBytesStreaming_avx(void* pDst, std::int64_t iBytes);

// zeroBytesStreaming_avx as on a processor whose largest cache is reported
// by cacheStatus and cacheBytes (a getLargestCacheSize answer).
void* zeroBytesStreaming_avx(void* pDst, std::int64_t iBytes, int cacheStatus, int cacheBytes);

// iCount elements set to value. A 32-bit destination off the 4-byte grid and
// a 16-bit one at an odd address are filled element by element.
void* fillInt32_avx(std::int32_t value, void* pDst, std::int64_t iCount);
void* fillInt16_avx(std::int16_t value, void* pDst, std::int64_t iCount);
void* fillInt8_avx(std::uint8_t value, void* pDst, std::int64_t iCount);

// iBytes bytes from pSrc to pDst with 32-byte vector moves (the choice below
// 32768 bytes).
void* copyBytesVector_avx(const void* pSrc, void* pDst, std::int64_t iBytes);

// iBytes bytes from pSrc to pDst with the widest string move that the two
// addresses' relative alignment allows (the choice from 32768 bytes). The
// direction flag is clear at every call, as the ABI guarantees.
void* copyBytesString_avx(const void* pSrc, void* pDst, std::int64_t iBytes);
