#pragma once

// The kernel library's own small dispatch level, above the three sets: four
// stubs without a set suffix that read dispatchLevelIndex and continue in
// the entry of their row of levelDispatchTable at that column, arguments
// unchanged, returning its status. Nothing in the system sets the index or
// calls the stubs; at index 0 they reach the generic complex add and
// subtract and the SSE3 set's magnitude and phase.
//
// The entries' arithmetic is baseline x86-64 code, except the Wide add and
// subtract, which are AVX code (kernels/dispatch/WideArithmetic.cpp) and
// belong only in a column for a processor with AVX, and the magnitude and
// phase, which are the SSE4 set's (kernels/dispatch/Kernels.h) and belong
// only in a column for a processor with SSE4.

#include "kernels/common/KernelStatus.h"

#include <cstdint>

// The column every stub reads: zero-initialised, written by nothing.
extern std::int32_t dispatchLevelIndex;

// The two argument lists of the table's rows.
using ComplexBinaryEntry = KernelStatus (*)(const float* pSrc1, const float* pSrc2, float* pDst, int iNumComplex);
using ComplexUnaryEntry = KernelStatus (*)(const float* pSrcComplex, float* pDst, int iNumComplex);

constexpr int kDispatchLevels = 6;

// Four rows of six entries, row-major, one row per operation.
struct LevelDispatchTable
{
    ComplexBinaryEntry complexAdd[kDispatchLevels];
    ComplexBinaryEntry complexSubtract[kDispatchLevels];
    ComplexUnaryEntry computeMagnitude[kDispatchLevels];
    ComplexUnaryEntry computePhase[kDispatchLevels];
};

extern const LevelDispatchTable levelDispatchTable;

// The stubs, one per row.
KernelStatus complexAddDispatch(const float* pSrc1, const float* pSrc2, float* pDst, int iNumComplex);
KernelStatus complexSubtractDispatch(const float* pSrc1, const float* pSrc2, float* pDst, int iNumComplex);
KernelStatus computeMagnitudeDispatch(const float* pSrcComplex, float* pDst, int iNumComplex);
KernelStatus computePhaseDispatch(const float* pSrcComplex, float* pDst, int iNumComplex);

// The complex add and subtract entries on 2 iNumComplex floats of
// interleaved pairs: iNumComplex <= 0 kernelBadLength before any pointer is
// looked at (2^30 or more too: the float count would not fit an int), then
// their checked functions. Add: pDst[i] = pSrc1[i] + pSrc2[i]; subtract:
// pDst[i] = pSrc2[i] - pSrc1[i], the second source minus the first.
KernelStatus complexAdd_gen(const float* pSrc1, const float* pSrc2, float* pDst, int iNumComplex);
KernelStatus complexAddWide_gen(const float* pSrc1, const float* pSrc2, float* pDst, int iNumComplex);
KernelStatus complexSubtract_gen(const float* pSrc1, const float* pSrc2, float* pDst, int iNumComplex);
KernelStatus complexSubtractAlt_gen(const float* pSrc1, const float* pSrc2, float* pDst, int iNumComplex);
KernelStatus complexSubtractWide_gen(const float* pSrc1, const float* pSrc2, float* pDst, int iNumComplex);

// The checked functions on iCount floats: any pointer null
// kernelNullPointer, iCount <= 0 kernelBadLength, else the element-wise sum
// or difference and kernelOk. The Alt subtract is the plain one.
KernelStatus complexAddChecked_gen(const float* pSrc1, const float* pSrc2, float* pDst, int iCount);
KernelStatus complexAddWideChecked_gen(const float* pSrc1, const float* pSrc2, float* pDst, int iCount);
KernelStatus complexSubtractChecked_gen(const float* pSrc1, const float* pSrc2, float* pDst, int iCount);
KernelStatus complexSubtractAltChecked_gen(const float* pSrc1, const float* pSrc2, float* pDst, int iCount);
KernelStatus complexSubtractWideChecked_gen(const float* pSrc1, const float* pSrc2, float* pDst, int iCount);

// The plain add and subtract kernels on iCount >= 1 floats, any alignment:
// fewer than 11 one at a time; a destination off the 4-byte grid in groups
// of eight with unaligned stores; otherwise one at a time up to the
// destination's 16-byte boundary, then groups of eight, streaming stores
// when more than 10922 groups follow the head (the three arrays then exceed
// about 1 MiB and would only evict the caches). Test nothing.
void addVectorsKernel_gen(const float* pSrc1, const float* pSrc2, float* pDst, int iCount);
void subtractVectorsKernel_gen(const float* pSrc1, const float* pSrc2, float* pDst, int iCount);

// Magnitude and phase: the SSE4 set's entries built again under the level's
// names, so with the SSE4 set's checks in front of the level's copies of
// its kernels (computeMagnitudeKernel_gen, computePhaseKernel_gen): either
// pointer null kernelNullPointer, then iNumComplex < 1 kernelBadLength,
// else kernelOk.
KernelStatus computeMagnitude_gen(const float* pSrcComplex, float* pDst, int iNumComplex);
KernelStatus computePhase_gen(const float* pSrcComplex, float* pDst, int iNumComplex);
