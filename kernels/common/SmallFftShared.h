#pragma once

// What the small-order FFT codelets of every kernel set share: the entry type
// of the sets' handler tables, and the two order-0 codelets, which copy bit
// patterns and so serve every set and both directions.

// An entry of a handler table: a codelet reads only its arguments; pDst may
// be pSrc (in place, with the same result) and no alignment is required.
using SmallFftUnscaled = void (*)(const float* pSrc, float* pDst);
using SmallFftScaled = void (*)(const float* pSrc, float* pDst, float fScale);

// The index of an entry tells which member is set: the scaled groups hold
// scaled codelets, the others unscaled ones.
union smallFftHandler
{
    SmallFftUnscaled unscaled;
    SmallFftScaled scaled;
};

// pDst[0] = pSrc[0] as a 32-bit pattern (a NaN keeps its payload).
void realFftOrder0(const float* pSrc, float* pDst);

// One complex value copied as a 64-bit pattern.
void complexFftOrder0(const float* pSrc, float* pDst);
