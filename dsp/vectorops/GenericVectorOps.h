/*
 * Declares the portable operations that fill the vector table at start-up and that faster levels
 * fall back on for leftover elements. Callers own every array, and sizes come in different units:
 * packSpectrum, unpackSpectrum and conjugateSpectrum take the FFT length, other spectrum functions
 * take pairs, and the rest mostly count floats. An FFT length of 8 therefore means 4 pairs.
 */
#pragma once

class CDestroyable;

// The portable implementation of every table operation, with the table's
// signatures (see VectorOpSlots.def). Plain single-precision loops: sums run
// in index order in float, and nothing checks its pointers.
namespace genericOps
{
float* allocFloats(int count);
void freeFloats(float** p);
int setZero(float* p, int count);
// indexOut may be null when the position is not wanted; maxOut is required once count is 1 or
// more.
int findMax(const float* src, float* maxOut, int* indexOut, int count);
int findMin(const float* src, float* minOut, int* indexOut, int count);
int computeMean(const float* src, float* out, int count);
int computeStdDev(const float* src, float* out, int count);
int computeRms(const float* src, float* out, int count);
int takeMax(float* dst, const float* src, int count);
int add(float* dst, const float* src, int count);
int addConstant(float* dst, float value, int count);
int subtract(float* dst, const float* src, int count);
int multiply(float* dst, const float* src, int count);
int multiplyConstant(float* dst, float value, int count);
int divide(float* dst, const float* divisor, int count);
int multiplyAccumulate(float* dst, const float* a, const float* b, int count);
int applyAbs(float* p, int count);
int applyExp(float* p, int count);
int applySqrt(float* p, int count);
int applyLogWithFloor(float* p, float level, float value, int count);
int dotProduct(const float* a, const float* b, float* out, int count);
int replaceBelow(float* p, float level, float value, int count);
int replaceAbove(float* p, float level, float value, int count);
int packSpectrum(float* packed, const float* re, const float* im, int fftLength);
int unpackSpectrum(float* re, float* im, const float* packed, int fftLength);
// Every pair is simply added, so this suits packed spectra too, pair 0 included.
int addComplex(float* dst, const float* src, int complexCount);
int multiplySpectrum(float* dst, const float* src, int pairCount);
int reserved();
int computePhase(float* phaseOut, const float* packed, int pairCount);
int multiplyAccumulateSpectrum(float* dst, const float* a, const float* b, int pairCount);
int computeMagnitude(float* magOut, const float* packed, int pairCount);
int conjugateSpectrum(float* packed, int fftLength);
int wrapPhase(float* dst, const float* src, int count);
int computeSinCos(float* sinOut, float* cosOut, const float* src, int count);
// Unlike its neighbours, this and imagIndex return a float offset, not a status: pair 3 lies at 6
// and 7.
int realIndex(int k);
int imagIndex(int k);
int destroyInstance(CDestroyable** p);
} // namespace genericOps
