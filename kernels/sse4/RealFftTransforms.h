#pragma once

#include "kernels/common/KernelStatus.h"
#include "kernels/common/RealFftTables.h"

#include <cstdint>

// The SSE4 set's real FFT of N = 2^iOrder samples with a record of
// realFftSetup_sse4: a complex FFT of M = N/2 points over the samples read
// as interleaved pairs, then the forward split step (or the inverse split
// step, then the inverse complex FFT). Scaling by the record's fScale is
// applied to the complex intermediate. Orders 0 to 29 are served: 0-4 by one
// real codelet of the handler tables, 5-6 by a complex codelet of N/2 points
// and the split step, 7-18 by the radix FFT, 19-29 by the cache-blocked
// complex FFT (kernels/sse4/ComplexFftLarge.h), which scales its leaves;
// orders up to 6 never allocate.
//
// Checks in this order: pTables null kernelNullPointer, its iId not
// realFftTablesId kernelTablesMismatch, pSrc null then pDst null
// kernelNullPointer, an order not served kernelBadFftOrder; then, when the
// record asks for a work buffer and pWork is null, one is acquired for the
// call (kernelOutOfMemory when that fails). Nothing is written on an error.
// pWork, when given, holds iWorkBytes + 32 bytes at any alignment and is used
// from its first 32-byte boundary. pSrc may be pDst, with the same result.

// pSrc: N samples; pDst: the packed spectrum [R0, R(N/2), R1, I1, ...] with
// the kernel e^(-i).
KernelStatus realFftForward_sse4(const float* pSrc, float* pDst, const RealFftTables* pTables, std::uint8_t* pWork);

// pSrc: a packed spectrum; pDst: the N samples of its inverse (N times the
// signal without scaling).
KernelStatus realFftInverse_sse4(const float* pSrc, float* pDst, const RealFftTables* pTables, std::uint8_t* pWork);
