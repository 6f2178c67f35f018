#pragma once

#include "kernels/common/KernelStatus.h"
#include "kernels/common/RealFftTables.h"
#include "kernels/common/SmallFftShared.h"
#include "kernels/common/StreamingThreshold.h"
#include "tests/kernels/support/KernelTest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

// What a kernel test needs to know of a set: its name, whether this
// processor runs it, and its entry points and kernels by family. A test
// written once over these runs for every set; a set adds itself to
// kernelSets() with its families. A test of a path only one set's
// operations take stays that set's own and says so in its name.

// The inline element-wise operations and the threshold kernel behind
// replaceBelow.
struct ElementwiseFamily
{
    KernelStatus (*add)(const float* pSrc, float* pSrcDst, int iLength);
    KernelStatus (*subtract)(const float* pSrc, float* pSrcDst, int iLength);
    KernelStatus (*multiply)(const float* pSrc, float* pSrcDst, int iLength);
    KernelStatus (*addConstant)(float fValue, float* pSrcDst, int iLength);
    KernelStatus (*multiplyConstant)(float fValue, float* pSrcDst, int iLength);
    KernelStatus (*replaceAbove)(float* pSrcDst, int iLength, float fLevel, float fValue);
    KernelStatus (*replaceBelow)(float* pSrcDst, int iLength, float fLevel, float fValue);
    KernelStatus (*applyAbs)(float* pSrcDst, int iLength);
    KernelStatus (*setZero)(float* pDst, int iLength);
    void (*replaceBelowKernel)(const float* pSrc, float* pDst, int iLength, const float* pLevel, const float* pValue);
    void (*replaceAboveKernel)(const float* pSrc, float* pDst, int iLength, const float* pLevel, const float* pValue);
    void (*absKernel)(const float* pSrc, float* pDst, int iLength);
};

// The zero, fill and byte-copy kernels.
struct MemoryFamily
{
    KernelStatus (*setZeroBytes)(void* pDst, int iBytes);
    void* (*zeroBytes)(void* pDst, std::int64_t iBytes);
    void* (*zeroBytesStreaming)(void* pDst, std::int64_t iBytes);
    void* (*zeroBytesStreamingWithCache)(void* pDst, std::int64_t iBytes, int cacheStatus, int cacheBytes);
    void* (*fillInt32)(std::int32_t value, void* pDst, std::int64_t iCount);
    void* (*fillInt16)(std::int16_t value, void* pDst, std::int64_t iCount);
    void* (*fillInt8)(std::uint8_t value, void* pDst, std::int64_t iCount);
    void* (*copyBytesVector)(const void* pSrc, void* pDst, std::int64_t iBytes);
    void* (*copyBytesString)(const void* pSrc, void* pDst, std::int64_t iBytes);
    void (*zeroFillKernel)(void* pDst, std::int64_t iBytes); // setZero's, by the set's rule
};

// The array sine and cosine, its element routine and the traits in which
// the members differ.
struct SinCosFamily
{
    KernelStatus (*computeSinCos)(const float* pSrc, float* pSinDst, float* pCosDst, int iLength);
    KernelStatus (*sinCosElement)(float x, float* pSin, float* pCos);
    bool checksLengthFirst; // AVX: the length before the pointers
    bool runsInDefaultMode; // SSE: the caller's MXCSR mode set aside for the call
};

// The division and the square root.
struct DivideSqrtFamily
{
    KernelStatus (*divide)(const float* pDivisor, float* pSrcDst, int iLength);
    KernelStatus (*divideFloat)(const float* pDivisor, const float* pDividend, float* pDst, int iCount);
    KernelStatus (*applySqrt)(float* pSrcDst, int iLength);
};

// The complex magnitudes and phases.
struct ComplexFamily
{
    KernelStatus (*computeMagnitude)(const float* pSrcComplex, float* pDst, int iNumComplex);
    KernelStatus (*computePhase)(const float* pSrcComplex, float* pDst, int iNumComplex);
    void (*phaseSplitFloat)(const float* pRe, const float* pIm, float* pDst, int iCount);
};

// The multiply-accumulate, the dot product and the complex products.
struct ProductFamily
{
    KernelStatus (*multiplyAccumulate)(const float* pSrc1, const float* pSrc2, float* pSrcDst, int iLength);
    KernelStatus (*dotProduct)(const float* pSrc1, const float* pSrc2, int iLength, float* pResult);
    KernelStatus (*multiplySpectrum)(const float* pSrc, float* pSrcDst, int iLength);
    void (*dotProductFloat)(const float* pSrc1, const float* pSrc2, int iCount, float* pResult);
    void (*multiplyInPlaceComplexFloat)(const float* pSrc, float* pSrcDst, unsigned iCount);
    void (*multiplyComplexFloat)(const float* pSrc1, const float* pSrc2, float* pDst, unsigned iCount);
    // The dot product of two arrays on different 16-byte offsets reads the
    // misaligned one by unaligned loads, 16 a step (the SSE3 set), instead
    // of realigning it 12 a step.
    bool dotLoadsUnaligned = false;
};

// The sums, means, standard deviations and the norm.
struct SumFamily
{
    KernelStatus (*computeMean)(const float* pSrc, int iLength, float* pMean, int iHint);
    KernelStatus (*computeStdDev)(const float* pSrc, int iLength, float* pStdDev, int iHint);
    float (*stdDevFloat)(const float* pSrc, int iCount, float* pStdDev, int iHint);
    KernelStatus (*computeNorm)(const float* pSrc, int iLength, float* pNorm);
    void (*sumSquaresFloat)(const float* pSrc, unsigned iCount, float* pResult);
};

// The searches for the extremes and the element-wise maximum and minimum.
struct ExtremumFamily
{
    KernelStatus (*findMax)(const float* pSrc, int iLength, float* pMax, int* piIndex);
    KernelStatus (*findMin)(const float* pSrc, int iLength, float* pMin, int* piIndex);
    void (*findMaxFloat)(const float* pSrc, int iCount, float* pMax, int* piIndex);
    void (*findMinFloat)(const float* pSrc, int iCount, float* pMin, int* piIndex);
    KernelStatus (*findMaxValueFloat)(const float* pSrc, int iCount, float* pMax);
    KernelStatus (*findMinValueFloat)(const float* pSrc, int iCount, float* pMin);
    void (*maxValueDouble)(const double* pSrc, int iLength, double* pOut);
    void (*minValueDouble)(const double* pSrc, int iLength, double* pOut);
    void (*maxValueInt16)(const std::int16_t* pSrc, int iLength, std::int16_t* pOut);
    void (*minValueInt16)(const std::int16_t* pSrc, int iLength, std::int16_t* pOut);
    KernelStatus (*takeMax)(const float* pSrc, float* pSrcDst, int iLength);
    void (*takeMaxFloat)(const float* pSrc, float* pSrcDst, unsigned iCount);
    void (*takeMinFloat)(const float* pSrc, float* pSrcDst, unsigned iCount);
    // From 34 elements the search with index folds blocks in lanes (the SSE
    // sets): a NaN and a tie of +0.0 with -0.0 follow the fold there, not
    // the sequential rule.
    bool longSearchFoldsLanes = false;
};

// The real FFT's size query, set-up and transforms, and the last order the
// set-up and the transforms serve; the steps behind them and the traits in
// which the sets differ.
struct RealFftFamily
{
    KernelStatus (*querySizes)(int iOrder, int iFlag, int iHint, int* piTablesBytes, int* piInitBytes,
                               int* piWorkBytes);
    KernelStatus (*setup)(RealFftTables** ppTables, int iOrder, int iFlag, int iHint, std::uint8_t* pTablesMem,
                          std::uint8_t* pInitMem);
    KernelStatus (*forward)(const float* pSrc, float* pDst, const RealFftTables* pTables, std::uint8_t* pWork);
    KernelStatus (*inverse)(const float* pSrc, float* pDst, const RealFftTables* pTables, std::uint8_t* pWork);
    int lastOrder;

    // The split steps and their tables' builders.
    void (*postProcessForward)(float* pSrcDst, int iNumComplex, int direction, const float* pTwiddles);
    void (*preProcessInverse)(const float* pSrc, float* pDst, int iNumComplex, int direction,
                              const float* pTwiddles);
    float* (*buildForwardPostTwiddles)(int order, const float* sine, int sineOrder, float* p);
    float* (*buildInversePreTwiddles)(int order, const float* sine, int sineOrder, float* p);
    int twoLevelOrder; // the split tables' first two-level real order

    // The split tables hold each group of four angles as four first values
    // then four second values (the SSE3 set), not as pairs.
    bool splitTablesGrouped = false;

    // The first order of the set's large-order path, whose tables the shared
    // set-up suite leaves to the set's own tests.
    int firstLargeOrder = 30;
};

// Where a scaled complex codelet applies its factor: to its final values, to
// its inputs, or to the operands of its last butterflies.
enum class SmallFftScalePoint
{
    outputs,
    inputs,
    lastButterflies,
};

// The small-order FFT codelets as the real FFT reaches them: the handler
// tables' two halves (real groups at 0 and 6, complex groups at 12 and
// 13 + lastComplexOrder), and the set's scale point of each complex order.
struct SmallFftFamily
{
    const smallFftHandler* forward;
    const smallFftHandler* inverse;
    int lastComplexOrder;
    SmallFftScalePoint complexScalePoints[7];

    // The last real order a complex codelet of N/2 points serves; the radix
    // FFT serves the orders above it.
    int lastRealOrder() const { return lastComplexOrder + 1; }
};

// The routines both SSE sets build from one source, behind their division,
// square root, mean, standard deviation and value-only extremes; their
// steps decide the last bits, so the tests model them.
struct SseSharedFamily
{
    int (*divideLoop)(const float* pDivisor, const float* pDividend, float* pDst, int iCount);
    int (*applySqrtLoop)(const float* pSrc, float* pDst, int iCount);
    double (*sumByHint)(const float* pSrc, int iCount, int iHint);
    void (*sumFloatsBlocked)(const float* pSrc, int iCount, double* pSum);
    void (*sumFloatsDouble)(const float* pSrc, int iCount, double* pSum);
    void (*stdDevBlocked)(const float* pSrc, int iCount, float* pStdDev);
    void (*stdDevDoubleSums)(const float* pSrc, int iCount, float* pStdDev);
    void (*maxValue)(const float* pSrc, int iCount, float* pMax);
    void (*minValue)(const float* pSrc, int iCount, float* pMin);
    void (*sumComplexFloatBlocked)(const float* pSrc, int iCount, double* pSum);
    void (*sumComplexFloatDouble)(const float* pSrc, int iCount, double* pSum);
    void (*sumComplexDouble)(const double* pSrc, int iCount, double* pSum);
};

// The exponential and the logarithm: the entry points and the kernels
// behind them.
struct ExpLogFamily
{
    KernelStatus (*applyExp)(float* pSrcDst, int iLength);
    KernelStatus (*applyLog)(float* pSrcDst, int iLength);
    void (*expKernel)(const float* pSrc, float* pDst, int iCount);
    int (*logKernel)(float* pSrcDst, int iCount, void* pScratch); // 1 to 256 elements, 2048 bytes of scratch
};

// The double-precision logarithms (the table method), double and float
// results.
struct LogDoubleFamily
{
    int (*logDouble)(const double* pSrc, double* pDst, int iCount);
    int (*logDoubleToFloat)(const double* pSrc, float* pDst, int iCount);
};

// The clamps, replacements and absolute values of real elements of every
// type: each member's rule is one comparison or integer operation per
// element, the same in every set that has it.
struct ElementThresholdFamily
{
    void (*clampAtLevelInPlace)(const float* pLevel, float* pSrcDst, int iLength, int iMode);
    void (*clampAtLevel)(const float* pLevel, const float* pSrc, float* pDst, int iLength, int iMode);
    void (*clampAtLevelInt16)(std::int16_t level, const std::int16_t* pSrc, std::int16_t* pDst, int iLength,
                              int iMode);
    void (*clampAtLevelDouble)(const double* pLevel, const double* pSrc, double* pDst, int iLength, int iMode);
    void (*clampAtLevelInPlaceDouble)(const double* pLevel, double* pSrcDst, int iLength, int iMode);
    void (*clampBelowInPlaceInt32)(std::int32_t* pSrcDst, int iLength, std::int32_t level);
    void (*clampBelowInt32)(const std::int32_t* pSrc, std::int32_t* pDst, int iLength, std::int32_t level);
    void (*clampAboveInPlaceInt32)(std::int32_t* pSrcDst, int iLength, std::int32_t level);
    void (*clampAboveInt32)(const std::int32_t* pSrc, std::int32_t* pDst, int iLength, std::int32_t level);
    void (*replaceBelowDouble)(const double* pSrc, double* pDst, int iLength, const double* pLevel,
                               const double* pValue);
    void (*replaceAboveDouble)(const double* pSrc, double* pDst, int iLength, const double* pLevel,
                               const double* pValue);
    void (*replaceBelowInPlaceDouble)(double* pSrcDst, int iLength, const double* pLevel, const double* pValue);
    void (*replaceAboveInPlaceDouble)(double* pSrcDst, int iLength, const double* pLevel, const double* pValue);
    void (*replaceBelowInt16)(const std::int16_t* pSrc, std::int16_t* pDst, int iLength, std::int16_t level,
                              std::int16_t value);
    void (*replaceAboveInt16)(const std::int16_t* pSrc, std::int16_t* pDst, int iLength, std::int16_t level,
                              std::int16_t value);
    void (*replaceOutsideInPlace)(float* pSrcDst, int iLength, const float* pLevelLo, const float* pValueLo,
                                  const float* pLevelHi, const float* pValueHi);
    void (*replaceOutside)(const float* pSrc, float* pDst, int iLength, const float* pLevelLo, const float* pValueLo,
                           const float* pLevelHi, const float* pValueHi);
    void (*replaceOutsideInPlaceDouble)(double* pSrcDst, int iLength, const double* pLevelLo, const double* pValueLo,
                                        const double* pLevelHi, const double* pValueHi);
    void (*replaceOutsideDouble)(const double* pSrc, double* pDst, int iLength, const double* pLevelLo,
                                 const double* pValueLo, const double* pLevelHi, const double* pValueHi);
    void (*replaceOutsideInPlaceInt16)(std::int16_t* pSrcDst, int iLength, std::int16_t levelLo, std::int16_t valueLo,
                                       std::int16_t levelHi, std::int16_t valueHi);
    void (*replaceOutsideInt16)(const std::int16_t* pSrc, std::int16_t* pDst, int iLength, std::int16_t levelLo,
                                std::int16_t valueLo, std::int16_t levelHi, std::int16_t valueHi);
    void (*replaceOutsideInPlaceInt32)(std::int32_t* pSrcDst, int iLength, std::int32_t levelLo, std::int32_t valueLo,
                                       std::int32_t levelHi, std::int32_t valueHi);
    void (*replaceOutsideInt32)(const std::int32_t* pSrc, std::int32_t* pDst, int iLength, std::int32_t levelLo,
                                std::int32_t valueLo, std::int32_t levelHi, std::int32_t valueHi);
    void (*clampAbsAbove)(const float* pSrc, float* pDst, int iLength, const float* pLevel);
    void (*clampAbsAboveDouble)(const double* pSrc, double* pDst, int iLength, const double* pLevel);
    void (*clampAbsAboveInt16)(const std::int16_t* pSrc, std::int16_t* pDst, int iLength, std::int16_t level);
    void (*clampAbsAboveInt32)(const std::int32_t* pSrc, std::int32_t* pDst, int iLength, std::int32_t level);
    void (*clampAbsBelow)(const float* pSrc, float* pDst, int iLength, const float* pLevel);
    void (*clampAbsBelowDouble)(const double* pSrc, double* pDst, int iLength, const double* pLevel);
    void (*clampAbsBelowInt16)(const std::int16_t* pSrc, std::int16_t* pDst, int iLength, std::int16_t level);
    void (*clampAbsBelowInt32)(const std::int32_t* pSrc, std::int32_t* pDst, int iLength, std::int32_t level);
    void (*applyAbsDouble)(const double* pSrc, double* pDst, int iLength);
    void (*applyAbsInt16)(const std::int16_t* pSrc, std::int16_t* pDst, int iLength);
    void (*applyAbsInt32)(const std::int32_t* pSrc, std::int32_t* pDst, int iLength);
};

// How a set's float magnitude clamps group their pairs for the estimate:
// after one pair when the source (in place, the array) sits at 8 mod 16,
// the last two or one pairs as a group of repeats; or after single pairs up
// to the destination's 16-byte boundary, the last pairs singly; or as the
// first, with the head pair where bit 3 of the source's address is set.
enum class ComplexFloatClampGroups
{
    afterSourceHead,
    afterDestinationHead,
    afterSourceBit3Head,
};

// The magnitude clamps and replacements of interleaved complex elements
// (int16 pairs, floats, doubles) and the magnitudes of complex doubles,
// int16 pairs and split floats. The float clamps and the float magnitudes
// go by the reciprocal-square-root estimate, by the set's own steps.
struct ComplexThresholdFamily
{
    void (*clampMagnitudeComplexInt16)(std::int16_t level, const std::int16_t* pSrc, std::int16_t* pDst, int iLength,
                                       int iMode);
    void (*clampMagnitudeComplexDouble)(const double* pLevel, const double* pSrc, double* pDst, int iLength,
                                        int iMode);
    void (*clampMagnitudeInPlaceComplexFloat)(const float* pLevel, float* pSrcDst, int iLength, int iMode);
    void (*clampMagnitudeComplexFloat)(const float* pLevel, const float* pSrc, float* pDst, int iLength, int iMode);
    void (*replaceMagnitudeBelowComplexInt16)(const std::int16_t* pSrc, std::int16_t* pDst, int iLength,
                                              std::int16_t level, const std::int16_t* pValue);
    void (*replaceMagnitudeAboveComplexInt16)(const std::int16_t* pSrc, std::int16_t* pDst, int iLength,
                                              std::int16_t level, const std::int16_t* pValue);
    void (*replaceMagnitudeBelowInPlaceComplexDouble)(double* pSrcDst, int iLength, const double* pLevel,
                                                      const double* pValue);
    void (*replaceMagnitudeAboveInPlaceComplexDouble)(double* pSrcDst, int iLength, const double* pLevel,
                                                      const double* pValue);
    void (*replaceMagnitudeBelowComplexDouble)(const double* pSrc, double* pDst, int iLength, const double* pLevel,
                                               const double* pValue);
    void (*replaceMagnitudeAboveComplexDouble)(const double* pSrc, double* pDst, int iLength, const double* pLevel,
                                               const double* pValue);
    void (*replaceMagnitudeBelowComplexFloat)(const float* pSrc, float* pDst, int iLength, const float* pLevel,
                                              const float* pValue);
    void (*replaceMagnitudeAboveComplexFloat)(const float* pSrc, float* pDst, int iLength, const float* pLevel,
                                              const float* pValue);
    void (*computeMagnitudeSplitDouble)(const double* pRe, const double* pIm, double* pDst, int iLength);
    void (*computeMagnitudeComplexDouble)(const double* pSrc, double* pDst, int iLength);
    void (*computeMagnitudeSplit)(const float* pRe, const float* pIm, float* pDst, int iLength);
    void (*computeMagnitudeComplexInt16)(const std::int16_t* pSrc, float* pDst, int iLength);
    // The set's own steps: the float clamps' groups, and whether the float
    // and double clamps from below keep a zero pair's parts (the double
    // gives (level, its own imaginary part), the float adds the level to
    // the real part and scales the pair as an unflagged one) rather than
    // give (level, +0).
    ComplexFloatClampGroups floatClampGroups = ComplexFloatClampGroups::afterSourceHead;
    bool zeroPairKeepsImaginary = true;
    // The split float magnitude's Newton step on the estimate r of q,
    // g = q r: (g * -0.5) (r g - 3) as the interleaved magnitude (the SSE4
    // set) rather than (g * 0.5) (3 - r g). The same bits when rounding to
    // nearest; apart under a directed rounding mode.
    bool splitMagnitudeNegatedStep = false;
    // Whether the float and double clamps from below flag a NaN square sum
    // (not S <= m), scaling that pair by a NaN factor, rather than leave it
    // (m < S).
    bool nanSumFlaggedBelow = false;
};

// The large-order complex FFT's kernels of the SSE sets: the row copies,
// the bit-reversal permutations, the radix stages, the checked byte copy and
// its kernel with an injected cache size, and the size from which that
// kernel asks for it.
struct LargeFftKernelFamily
{
    void (*gatherRows)(const float* pSrc, float* pDst, std::int64_t iStride, int iRows, int iCols);
    void (*scatterRows)(float* pDst, const float* pSrc, std::int64_t iStride, int iRows, int iCols, int iInterleave);
    void (*bitReverseSwapInPlace)(float* pData, std::int64_t iLength, const std::int32_t* pSwapList);
    void (*bitReversePermuteInPlace)(float* pData, std::int64_t iLength, const std::int32_t* pIndex);
    void (*bitReversePermuteCopy)(const float* pSrc, float* pDst, std::int64_t iLength, const std::int32_t* pIndex);
    void (*radix8PassForward)(float* pData, int iSpan, int iGroups, const float* pTwiddles);
    void (*radix4PassForward)(float* pData, int iSpan, int iGroups, const float* pTwiddles);
    void (*radix8PassInverse)(float* pData, int iSpan, int iGroups, const float* pTwiddles);
    void (*radix4PassInverse)(float* pData, int iSpan, int iGroups, const float* pTwiddles);
    KernelStatus (*copyBytes)(const void* pSrc, void* pDst, int iBytes);
    void* (*copyBytesKernel)(const void* pSrc, void* pDst, std::int64_t iBytes, StreamingThresholdSource cacheBytes);
    std::int64_t copyStreamingFloor;
};

// The out-of-place single-precision logarithm (the SSE sets): the float
// logarithm's steps, its exponents kept in the work area and its reduced
// values in the destination between the passes.
struct LogOutOfPlaceFamily
{
    int (*logFloat)(const float* pSrc, float* pDst, int iCount, std::int32_t* pWork);
};

// Where a scaled integer logarithm keeps its two-pass blocks: every member
// in the work area, 64 bytes a block (the AVX set), or each member as its
// arrays leave room (the SSE sets: the out-of-place members keep half in
// the destination and need 32 bytes a block of work area). The in-place
// int16 member keeps a block's reduced values before its exponents (the
// SSE3 set) or, as the in-place int32 member, after them (the SSE4 set).
enum class LogScaledWork
{
    blocksInWork,
    apartWhereRoom,
    apartWhereRoomExponentsFirst,
};

// The scaled logarithms of 32- and 16-bit integers, the multiplier of a
// scale factor and the traits in which the sets differ.
struct LogScaledFamily
{
    int (*int32)(const std::int32_t* pSrc, std::int32_t* pDst, int iCount, const float* pMultiplier, void* pWork);
    int (*inPlaceInt32)(std::int32_t* pSrcDst, int iCount, const float* pMultiplier, void* pWork);
    int (*int32ToInt16)(const std::int32_t* pSrc, std::int16_t* pDst, int iCount, int scaleFactor, void* pWork);
    int (*int16)(const std::int16_t* pSrc, std::int16_t* pDst, int iCount, int scaleFactor, void* pWork);
    int (*inPlaceInt16)(std::int16_t* pSrcDst, int iCount, int scaleFactor, void* pWork);
    void (*scaleFactorToFloat)(int scaleFactor, float* pOut);
    bool multipliesReducedFirst; // P (s v) rather than (s P) v
    LogScaledWork work;
};

// The scaled magnitudes of complex 16-bit integers, interleaved and split,
// and of complex 32-bit integers.
struct ScaledMagnitudeFamily
{
    void (*complexInt16)(const std::int16_t* pSrc, std::int16_t* pDst, int iCount, int scaleFactor);
    void (*splitInt16)(const std::int16_t* pRe, const std::int16_t* pIm, std::int16_t* pDst, int iCount,
                       int scaleFactor);
    void (*complexInt32)(const std::int32_t* pSrc, std::int32_t* pDst, int iCount, int scaleFactor);
};

// The square roots of other element types that both SSE sets build from
// one body: doubles, complex doubles and scaled integers. (Their complex
// float roots are each set's own code, tested as such.)
struct SqrtOtherTypesFamily
{
    int (*applySqrtDouble)(const double* pSrc, double* pDst, int iLength);
    void (*applySqrtComplexDouble)(const double* pSrc, double* pDst, int iNumComplex);
    int (*applySqrtInt16Scaled)(const std::int16_t* pSrc, std::int16_t* pDst, int iLength, int iScaleFactor);
    void (*applySqrtUInt16Scaled)(const std::uint16_t* pSrc, std::uint16_t* pDst, int iLength, int iScaleFactor);
    int (*applySqrtInt32ToInt16Scaled)(const std::int32_t* pSrc, std::int16_t* pDst, int iLength, int iScaleFactor);
    int (*applySqrtInt64ToInt16Scaled)(const std::int64_t* pSrc, std::int16_t* pDst, int iLength, int iScaleFactor);
    void (*applySqrtComplexInt16)(const std::int16_t* pSrc, std::int16_t* pDst, int iNumComplex);
    void (*applySqrtComplexInt16Scaled)(const std::int16_t* pSrc, std::int16_t* pDst, int iNumComplex,
                                        int iScaleFactor);
    void (*applySqrtComplexInt16ScaledClamped)(const std::int16_t* pSrc, std::int16_t* pDst, int iNumComplex,
                                               int iScaleFactor);
};

// The standard deviations, value-only extremes and byte lookup of other
// element types that both SSE sets build from one body.
struct OtherTypeStatisticsFamily
{
    void (*computeStdDevDouble)(const double* pSrc, int iLength, double* pStdDev);
    std::int32_t (*computeStdDevInt16Scaled)(const std::int16_t* pSrc, int iLength, std::int32_t* pStdDev,
                                             int iScaleFactor);
    void (*findMaxValueDouble)(const double* pSrc, std::int64_t iLength, double* pMax);
    void (*findMinValueDouble)(const double* pSrc, std::int64_t iLength, double* pMin);
    void (*findMaxValueInt16)(const std::int16_t* pSrc, std::int64_t iLength, std::int16_t* pMax);
    void (*findMinValueInt16)(const std::int16_t* pSrc, std::int64_t iLength, std::int16_t* pMin);
    void (*applyLookupTableUInt8)(const std::uint8_t* pSrc, std::uint8_t* pDst, int iLength,
                                  const std::uint8_t* pTable);
};

// The extremes of int16 blocks and of double arrays.
struct OtherTypeExtremumFamily
{
    int (*blockMinInt16)(const std::int16_t* pBlock, unsigned count);
    int (*blockMaxInt16)(const std::int16_t* pBlock, unsigned count);
    int (*findValueIndexInt16)(const std::int16_t* pBlock, int value);
    void (*findMinDouble)(const double* pSrc, int iLength, double* pMin, int* piIndex);
    void (*findMaxDouble)(const double* pSrc, int iLength, double* pMax, int* piIndex);
};

// The dot products of real and complex vectors of the other element types.
struct DotProductFamily
{
    void (*toDouble)(const float* pSrc1, const float* pSrc2, int iLength, double* pResult);
    void (*realComplexToDouble)(const float* pSrc, const float* pSrcComplex, int iLength, double* pResult);
    void (*complexFloatToDouble)(const float* pSrcComplex1, const float* pSrcComplex2, int iLength, double* pResult);
    void (*realComplex)(const float* pSrc, const float* pSrcComplex, int iLength, float* pResult);
    void (*complexFloat)(const float* pSrcComplex1, const float* pSrcComplex2, int iLength, float* pResult);
    void (*realDouble)(const double* pSrc1, const double* pSrc2, int iLength, double* pResult);
    void (*realComplexDouble)(const double* pSrc, const double* pSrcComplex, int iLength, double* pResult);
    void (*complexDouble)(const double* pSrcComplex1, const double* pSrcComplex2, int iLength, double* pResult);
    void (*int32Scaled)(const std::int32_t* pSrc1, const std::int32_t* pSrc2, int iLength, std::int32_t* pResult,
                        const double* pScale);
    void (*realComplexInt32Scaled)(const std::int32_t* pSrc, const std::int32_t* pSrcComplex, int iLength,
                                   std::int32_t* pResult, const double* pScale);
    void (*complexInt32Scaled)(const std::int32_t* pSrcComplex1, const std::int32_t* pSrcComplex2, int iLength,
                               std::int32_t* pResult, const double* pScale);
    void (*int16Int32Scaled)(const std::int16_t* pSrc1, const std::int32_t* pSrc2, int iLength, std::int32_t* pResult,
                             const double* pScale);
    void (*int16ToInt64)(const std::int16_t* pSrc1, const std::int16_t* pSrc2, int iLength, std::int64_t* pResult);
    void (*realComplexInt16ToInt64)(const std::int16_t* pSrc, const std::int16_t* pSrcComplex, int iLength,
                                    std::int64_t* pResult);
    void (*complexInt16ToInt64)(const std::int16_t* pSrcComplex1, const std::int16_t* pSrcComplex2, int iLength,
                                std::int64_t* pResult);
    void (*int16ToInt64Direct)(const std::int16_t* pSrc1, const std::int16_t* pSrc2, int iLength,
                               std::int64_t* pResult);
};

// The norms of int16, float and double arrays and of their differences
// (the float sum of squares is the sum family's).
struct VectorNormFamily
{
    void (*maxAbsInt16)(const std::int16_t* pSrc, int iLength, std::int32_t* pResult);
    void (*sumAbsInt16)(const std::int16_t* pSrc, int iLength, std::int32_t* pResult);
    void (*sumSquaresInt16)(const std::int16_t* pSrc, int iLength, std::int64_t* pResult);
    void (*maxAbsDiffInt16)(const std::int16_t* pSrc1, const std::int16_t* pSrc2, int iLength, std::int64_t* pResult);
    void (*sumAbsDiffInt16)(const std::int16_t* pSrc1, const std::int16_t* pSrc2, int iLength, std::int64_t* pResult);
    void (*sumSquaredDiffInt16)(const std::int16_t* pSrc1, const std::int16_t* pSrc2, int iLength,
                                std::int64_t* pResult);
    void (*maxAbsFloat)(const float* pSrc, int iLength, float* pResult);
    void (*sumAbsFloat)(const float* pSrc, int iLength, float* pResult);
    void (*maxAbsDiffFloat)(const float* pSrc1, const float* pSrc2, int iLength, float* pResult);
    void (*sumAbsDiffFloat)(const float* pSrc1, const float* pSrc2, int iLength, float* pResult);
    void (*sumSquaredDiffFloat)(const float* pSrc1, const float* pSrc2, int iLength, float* pResult);
    void (*maxAbsDouble)(const double* pSrc, int iLength, double* pResult);
    void (*sumAbsDouble)(const double* pSrc, int iLength, double* pResult);
    void (*sumSquaresDouble)(const double* pSrc, int iLength, double* pResult);
    void (*maxAbsDiffDouble)(const double* pSrc1, const double* pSrc2, int iLength, double* pResult);
    void (*sumAbsDiffDouble)(const double* pSrc1, const double* pSrc2, int iLength, double* pResult);
    void (*sumSquaredDiffDouble)(const double* pSrc1, const double* pSrc2, int iLength, double* pResult);
    // The maxima skip a NaN element (the AVX set), instead of keeping it in
    // its lane until the lane's next value replaces it.
    bool maximumSkipsNan = false;
};

// The divisions of a constant by floats, of complex floats, doubles and
// complex doubles (the SSE sets).
struct FloatDivisionFamily
{
    int (*divideConstantBy)(const float* pSrc, const float* pValue, float* pDst, int iLength);
    int (*divideComplexFloat)(const float* pDivisor, const float* pDividend, float* pDst, int iNumComplex);
    int (*divideDouble)(const double* pDivisor, const double* pDividend, double* pDst, int iLength);
    int (*divideComplexDouble)(const double* pDivisor, const double* pDividend, double* pDst, int iNumComplex);
};

// The scaled integer divisions (the SSE sets).
struct ScaledDivisionFamily
{
    int (*divideInt32Scaled)(const std::int32_t* pDivisor, const std::int32_t* pDividend, std::int32_t* pDst,
                             int iLength, int iScaleFactor);
    int (*divideInt16Scaled)(const std::int16_t* pDivisor, const std::int16_t* pDividend, std::int16_t* pDst,
                             int iLength, int iScaleFactor);
    int (*divideComplexInt16Scaled)(const std::int16_t* pDivisor, const std::int16_t* pDividend, std::int16_t* pDst,
                                    int iNumComplex, int iScaleFactor);
    int (*divideUInt8Scaled)(const std::uint8_t* pDivisor, const std::uint8_t* pDividend, std::uint8_t* pDst,
                             int iLength, int iScaleFactor);
    int (*divideInt32ByInt16Scaled)(const std::int16_t* pDivisor, const std::int32_t* pDividend, std::int16_t* pDst,
                                    int iLength, int iScaleFactor);
    void (*divideByConstantInt16Scaled)(const std::int16_t* pSrc, std::int16_t iValue, std::int16_t* pDst, int iLength,
                                        int iScaleFactor);
    void (*divideByConstantComplexInt16Scaled)(const std::int16_t* pSrc, std::uint32_t iValue, std::int16_t* pDst,
                                               int iNumComplex, int iScaleFactor);
    void (*divideByConstantUInt8Scaled)(const std::uint8_t* pSrc, std::uint8_t iValue, std::uint8_t* pDst, int iLength,
                                        int iScaleFactor);
    int (*divideConstantByUInt16)(const std::uint16_t* pSrc, std::uint16_t iValue, std::uint16_t* pDst, int iLength);
    // The int16 division's single-precision regime takes one Newton step
    // and scales in the exponent field, in groups of eight (the SSE4 set),
    // instead of the third-order steps of eight and correctly rounded
    // single elements.
    bool int16ByNewtonStep = false;
};

// The sums of doubles and 16-bit integers and the scaled conversions of
// doubles to int32 (the SSE sets).
struct ScaledSumFamily
{
    void (*sumDouble)(const double* pSrc, int iLength, double* pSum);
    void (*sumInt16)(const std::int16_t* pSrc, double* pSum, int iLength);
    void (*sumComplexInt16)(const std::int16_t* pSrc, double* pSum, int iNumComplex);
    int (*roundToInt32Scaled)(const double* pSrc, int iScaleFactor);
    void (*roundPairToInt32Scaled)(const double* pSrc, std::int32_t* pDst, int iScaleFactor);
};

// A bit-reversal permutation with its element type set aside, so that one
// test runs every member of a set: in place (inPlace) or into a distinct
// destination (copy), driven by a bit-reversal index or a swap list.
struct BitReversalKernel
{
    const char* name;
    int elementBytes;
    bool byIndex; // else by the swap list
    void (*inPlace)(void* pData, std::int64_t iLength, const std::int32_t* pTable);
    void (*copy)(const void* pSrc, void* pDst, std::int64_t iLength, const std::int32_t* pTable);
};

// Every bit-reversal permutation of a set, of 4-, 8- and 16-byte elements,
// the complex-float ones of the real FFT included.
struct BitReversalFamily
{
    const BitReversalKernel* kernels;
    int count;
};

// The row copies between split complex rows and 4-blocks (the SSE sets).
struct SplitRowCopyFamily
{
    void (*gather)(const float* pSrcRe, const float* pSrcIm, float* pDst, std::int64_t iStride, int iRows, int iCols);
    void (*scatter)(float* pDstRe, float* pDstIm, const float* pSrc, std::int64_t iStride, int iRows, int iCols);
};

// The radix complex FFTs on split arrays (the SSE sets), with the
// interleaved siblings whose bits they give: natural order from 8 points to
// 2^maxOrder, and in place on bit-reversed input (core) from 64; the
// set's radix twiddle builder; the smallest order the natural-order sibling
// runs.
struct ComplexFftSplitFamily
{
    using Split = void (*)(const float* pSrcRe, const float* pSrcIm, float* pDstRe, float* pDstIm,
                           std::int32_t iNumComplex, const float* pTwiddles, const std::int32_t* pBitReversal,
                           float* pWork);
    using Interleaved = void (*)(const float* pSrc, float* pDst, std::int64_t iNumComplex, const float* pTwiddles,
                                 const std::int32_t* pBitReversal, float* pWork);
    using SplitCore = void (*)(float* pRe, float* pIm, std::int64_t iNumComplex, const float* pTwiddles,
                               float* pWork);
    using InterleavedCore = void (*)(float* pSrcDst, std::int64_t iNumComplex, const float* pTwiddles, float* pWork,
                                     int bInterleave);

    Split forward;
    Split inverse;
    SplitCore coreForward;
    SplitCore coreInverse;
    Interleaved siblingForward;
    Interleaved siblingInverse;
    InterleavedCore siblingCoreForward;
    InterleavedCore siblingCoreInverse;
    float* (*buildTwiddles)(int m, const float* sine, int sineOrder, float* p);
    int maxOrder;
    int siblingMinOrder;
};

struct KernelSetDescriptor
{
    std::string name;   // the suffix without its underscore: "avx"
    bool (*runsHere)(); // whether this processor and its system run the set
    ElementwiseFamily elementwise;
    MemoryFamily memory;
    SinCosFamily sinCos;
    DivideSqrtFamily divideSqrt;
    ComplexFamily complex;
    ProductFamily product;
    SumFamily sum;
    ExtremumFamily extremum;
    RealFftFamily realFft;
    SmallFftFamily smallFft;
    SseSharedFamily sseShared;
    ExpLogFamily expLog;
    LogDoubleFamily logDouble;
    ElementThresholdFamily elementThreshold;
    ComplexThresholdFamily complexThreshold;
    LargeFftKernelFamily largeFft;
    LogOutOfPlaceFamily logOutOfPlace;
    LogScaledFamily logScaled;
    ScaledMagnitudeFamily scaledMagnitude;
    SqrtOtherTypesFamily sqrtOtherTypes;
    OtherTypeStatisticsFamily otherTypeStatistics;
    OtherTypeExtremumFamily otherTypeExtremum;
    DotProductFamily dotProducts;
    VectorNormFamily vectorNorm;
    FloatDivisionFamily floatDivision;
    ScaledDivisionFamily scaledDivision;
    ScaledSumFamily scaledSum;
    BitReversalFamily bitReversal;
    SplitRowCopyFamily splitRowCopy;
    ComplexFftSplitFamily complexFftSplit;
};

// The set's name, for gtest's messages and test list.
void PrintTo(const KernelSetDescriptor& set, std::ostream* os);

// Every set the tests know, highest level first.
const std::vector<KernelSetDescriptor>& kernelSets();

// The set's name as the test name's parameter part.
std::string kernelSetName(const ::testing::TestParamInfo<KernelSetDescriptor>& info);

// The tests of one family over every set: a set this processor cannot run
// skips with the reason.
class KernelSetTest : public KernelTest, public ::testing::WithParamInterface<KernelSetDescriptor>
{
protected:
    void SetUp() override;

    const KernelSetDescriptor& set() const { return GetParam(); }
};

// The same over every set and each value of a second parameter (an order):
// the parameter is the pair.
template <typename Value>
class KernelSetValueTest : public KernelTest,
                           public ::testing::WithParamInterface<std::tuple<KernelSetDescriptor, Value>>
{
protected:
    void SetUp() override
    {
        KernelTest::SetUp();
        if (!set().runsHere())
            GTEST_SKIP() << "this processor does not run the " << set().name << " set";
    }

    const KernelSetDescriptor& set() const { return std::get<0>(this->GetParam()); }
    const Value& value() const { return std::get<1>(this->GetParam()); }
};

// Instantiates SUITE (a KernelSetTest) for every set, named SUITE.Test/set.
#define INSTANTIATE_FOR_EVERY_KERNEL_SET(suite)                                                                        \
    INSTANTIATE_TEST_SUITE_P(, suite, ::testing::ValuesIn(kernelSets()), kernelSetName)

// Every set, also those whose families are not all built yet, highest
// level first: a family missing in a set holds null pointers.
const std::vector<KernelSetDescriptor>& kernelSetsSoFar();

// The sets of kernelSetsSoFar() with a member (as set.elementwise.add):
// the ones that have the family a suite tests.
std::vector<KernelSetDescriptor> kernelSetsWith(bool (*has)(const KernelSetDescriptor& set));

#define INSTANTIATE_FOR_EVERY_KERNEL_SET_WITH(suite, member)                                                           \
    INSTANTIATE_TEST_SUITE_P(                                                                                          \
        , suite,                                                                                                       \
        ::testing::ValuesIn(kernelSetsWith([](const KernelSetDescriptor& set) { return set.member != nullptr; })),     \
        kernelSetName)

// The same for a KernelSetValueTest and each of VALUES, named as
// INSTANTIATE_FOR_EVERY_KERNEL_SET_AND names them.
#define INSTANTIATE_FOR_EVERY_KERNEL_SET_WITH_AND(prefix, suite, member, values, valueName)                           \
    INSTANTIATE_TEST_SUITE_P(                                                                                          \
        prefix, suite,                                                                                                 \
        ::testing::Combine(                                                                                            \
            ::testing::ValuesIn(kernelSetsWith([](const KernelSetDescriptor& set) { return set.member != nullptr; })), \
            values),                                                                                                   \
        [](const auto& info) { return std::get<0>(info.param).name + "_" + valueName(std::get<1>(info.param)); })

// Every set with the array sine and cosine: the AVX set and the two SSE sets.
#define INSTANTIATE_FOR_EVERY_SIN_COS_SET(suite) INSTANTIATE_FOR_EVERY_KERNEL_SET_WITH(suite, sinCos.computeSinCos)

// Instantiates SUITE (a KernelSetValueTest) for every set and each of VALUES
// (a gtest generator), named PREFIX/SUITE.Test/set_NAME, NAME the string
// that VALUE_NAME gives for the value.
#define INSTANTIATE_FOR_EVERY_KERNEL_SET_AND(prefix, suite, values, valueName)                                         \
    INSTANTIATE_TEST_SUITE_P(                                                                                          \
        prefix, suite, ::testing::Combine(::testing::ValuesIn(kernelSets()), values),                                  \
        [](const auto& info) { return std::get<0>(info.param).name + "_" + valueName(std::get<1>(info.param)); })
