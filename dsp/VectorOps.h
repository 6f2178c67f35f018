#pragma once

#include "dsp/VectorOpSlot.h"

class CDestroyable;
class CorvfFFT_If;
class CorvfCcf_If;

// The table of vector operations every numeric routine goes through. The
// destination comes first (dst, src, count); counts are element counts, pair
// counts are complex pairs of a packed spectrum (N/2 for an FFT length N).
// Packed spectra hold [R0, R(N/2), R1, I1, ..., R(N/2-1), I(N/2-1)].
//
// The table is constant-initialised with the portable operations, so no slot
// is ever null; initVectorOps swaps in the best level the processor offers.
struct VectorOpTable
{
    VectorOpSlot<float*(int count)> allocFloats;                                            //  0
    VectorOpSlot<void(float** p)> freeFloats;                                                //  1
    VectorOpSlot<int(float* p, int count)> setZero;                                          //  2
    VectorOpSlot<int(const float* src, float* maxOut, int* indexOut, int count)> findMax;    //  3
    VectorOpSlot<int(const float* src, float* minOut, int* indexOut, int count)> findMin;    //  4
    VectorOpSlot<int(const float* src, float* out, int count)> computeMean;                  //  5
    VectorOpSlot<int(const float* src, float* out, int count)> computeStdDev;                //  6
    VectorOpSlot<int(const float* src, float* out, int count)> computeRms;                   //  7
    VectorOpSlot<int(float* dst, const float* src, int count)> takeMax;                      //  8
    VectorOpSlot<int(float* dst, const float* src, int count)> add;                          //  9
    VectorOpSlot<int(float* dst, float value, int count)> addConstant;                       // 10
    VectorOpSlot<int(float* dst, const float* src, int count)> subtract;                     // 11
    VectorOpSlot<int(float* dst, const float* src, int count)> multiply;                     // 12
    VectorOpSlot<int(float* dst, float value, int count)> multiplyConstant;                  // 13
    VectorOpSlot<int(float* dst, const float* divisor, int count)> divide;                   // 14
    VectorOpSlot<int(float* dst, const float* a, const float* b, int count)> multiplyAccumulate; // 15
    VectorOpSlot<int(float* p, int count)> applyAbs;                                         // 16
    VectorOpSlot<int(float* p, int count)> applyExp;                                         // 17
    VectorOpSlot<int(float* p, int count)> applySqrt;                                        // 18
    VectorOpSlot<int(float* p, float level, float value, int count)> applyLogWithFloor;      // 19
    VectorOpSlot<int(const float* a, const float* b, float* out, int count)> dotProduct;     // 20
    VectorOpSlot<int(float* p, float level, float value, int count)> replaceBelow;           // 21
    VectorOpSlot<int(float* p, float level, float value, int count)> replaceAbove;           // 22
    VectorOpSlot<int(float* packed, const float* re, const float* im, int fftLength)> packSpectrum;   // 23
    VectorOpSlot<int(float* re, float* im, const float* packed, int fftLength)> unpackSpectrum;       // 24
    VectorOpSlot<int(float* dst, const float* src, int complexCount)> addComplex;            // 25
    VectorOpSlot<int(float* dst, const float* src, int pairCount)> multiplySpectrum;         // 26
    VectorOpSlot<int()> reserved;                                                            // 27
    VectorOpSlot<int(float* phaseOut, const float* packed, int pairCount)> computePhase;     // 28
    VectorOpSlot<int(float* dst, const float* a, const float* b, int pairCount)> multiplyAccumulateSpectrum; // 29
    VectorOpSlot<int(float* magOut, const float* packed, int pairCount)> computeMagnitude;   // 30
    VectorOpSlot<int(float* packed, int fftLength)> conjugateSpectrum;                       // 31
    VectorOpSlot<int(float* dst, const float* src, int count)> wrapPhase;                    // 32
    VectorOpSlot<int(float* sinOut, float* cosOut, const float* src, int count)> computeSinCos; // 33
    VectorOpSlot<int(int k)> realIndex;                                                      // 34
    VectorOpSlot<int(int k)> imagIndex;                                                      // 35
    VectorOpSlot<int(CorvfFFT_If** out, int blockSize, int padFactor, int windowType)> createFft; // 36
    VectorOpSlot<int(CorvfFFT_If** p)> destroyFft;                                           // 37
    VectorOpSlot<int(CorvfCcf_If** out, int length, int value)> createCcf;                   // 38
    VectorOpSlot<int(CDestroyable** p)> destroyInstance;                                     // 39
};

extern VectorOpTable vectorOps;

// Fills vectorOps for the highest level not above cap that the processor and
// operating system support (a negative cap means the highest). The first call
// decides; a later call can only lower the level. Lowering rewrites the table
// while others may read it, so only tests do it.
void initVectorOps(int cap);
