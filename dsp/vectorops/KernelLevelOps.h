#pragma once

// The table operations that exist only at the kernel levels, written in the
// foundation itself rather than taken from a kernel set.

// Slot 29 at levels 3 to 6: the portable multiplyAccumulateSpectrum's formula
// and operand order, two pairs per step in SSE2 arithmetic, so bit for bit
// the portable result.
int multiplyAccumulateSpectrumSse(float* dst, const float* a, const float* b, int pairCount);

// Slot 32 at levels 3 to 5: the portable wrapPhase's formula bit for bit,
// four elements per step in SSE2 arithmetic.
int wrapPhaseSse(float* dst, const float* src, int count);

// Slot 32 at level 6: the same, eight elements per step, then one step of
// four, in AVX arithmetic.
int wrapPhaseAvx(float* dst, const float* src, int count);

// The vector part of wrapPhaseAvx, built with AVX: the number of leading
// elements it wrapped, the rest being left to the element-by-element loop.
// A step reads all its elements before writing any, so it runs only where
// the element-by-element loop reads the same values: dst at or before src, or
// at least a step's width after it.
int wrapPhaseBlocksAvx(float* dst, const float* src, int count);
