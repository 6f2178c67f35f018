// Built with -msse4.2: the shared clamp, replacement and absolute-value rules
// with the SSE4 set's names and argument orders, each member with the step
// (vectors per step) and the load for a source off the 16-byte grid of its
// SSE3 twin. Only functions of internal linkage besides the declared kernels
// (kernels/CMakeLists.txt).

#include "kernels/sse4/KernelSet.h"

#include "kernels/sse4/ElementThresholdKernels.h"
#include "kernels/sse4/Vec.h"

#include "kernels/shared/ElementThresholds.inc"

namespace
{
// Binds the shared per-element rules to fixed signatures, one thin function per element type and
// operation. Replacements and run-time clamps hand plain levels and values to a shared driver,
// while the remaining functions build a rule object first and pass it to mapElements. The template
// arguments choose the vectors per step, the load for a misaligned source and, last, whether
// unchanged blocks stay unwritten. In-place functions pass one pointer as both source and
// destination; no state survives a call and no status is returned.
constexpr MisalignedSource kUnaligned = MisalignedSource::unalignedLoad;
constexpr MisalignedSource kAcrossLines = MisalignedSource::acrossLines;
constexpr MisalignedSource kAcrossUnless8 = MisalignedSource::acrossLinesUnless8ByteAligned;

using FloatLanes = vec::Lanes<float>;
using DoubleLanes = vec::Lanes<double>;
using Int16Lanes = vec::Lanes<std::int16_t>;
using Int32Lanes = vec::Lanes<std::int32_t>;
} // namespace

// The second template argument is the direction, false for below. With level 2 and value 9, {1, 2,
// 3} becomes {9, 2, 3}: an element equal to the level stays.
void replaceBelowDouble_sse4(const double* pSrc, double* pDst, int iLength, const double* pLevel, const double* pValue)
{
    replaceBeyondElements<double, false, 2, kUnaligned, false>(pSrc, pDst, iLength, *pLevel, *pValue);
}

// With direction true, level 2 and value 9, {1, 2, 3} becomes {1, 2, 9}.
void replaceAboveDouble_sse4(const double* pSrc, double* pDst, int iLength, const double* pLevel, const double* pValue)
{
    replaceBeyondElements<double, true, 2, kUnaligned, false>(pSrc, pDst, iLength, *pLevel, *pValue);
}

// The final true selects the store that skips unchanged blocks, so an array with nothing to
// replace is only read. The out-of-place forms need false, because their destination must receive
// the unchanged elements too.
void replaceBelowDoubleInPlace_sse4(double* pSrcDst, int iLength, const double* pLevel, const double* pValue)
{
    replaceBeyondElements<double, false, 2, kUnaligned, true>(pSrcDst, pSrcDst, iLength, *pLevel, *pValue);
}

void replaceAboveDoubleInPlace_sse4(double* pSrcDst, int iLength, const double* pLevel, const double* pValue)
{
    replaceBeyondElements<double, true, 2, kUnaligned, true>(pSrcDst, pSrcDst, iLength, *pLevel, *pValue);
}

void replaceBelowInt16_sse4(const std::int16_t* pSrc, std::int16_t* pDst, int iLength, std::int16_t level,
                            std::int16_t value)
{
    replaceBeyondElements<std::int16_t, false, 2, kAcrossUnless8, false>(pSrc, pDst, iLength, level, value);
}

void replaceAboveInt16_sse4(const std::int16_t* pSrc, std::int16_t* pDst, int iLength, std::int16_t level,
                            std::int16_t value)
{
    replaceBeyondElements<std::int16_t, true, 2, kAcrossUnless8, false>(pSrc, pDst, iLength, level, value);
}

// Although in place, this passes false as the last argument, so elements inside the range may be
// stored again with their old bits. Callers can't count on an in-range array staying unwritten.
void replaceOutsideFloatInPlace_sse4(float* pSrcDst, int iLength, const float* pLowLevel, const float* pLowValue,
                                     const float* pHighLevel, const float* pHighValue)
{
    replaceOutsideElements<float, 1, kUnaligned, false>(pSrcDst, pSrcDst, iLength, *pLowLevel, *pLowValue, *pHighLevel,
                                                        *pHighValue);
}

// Levels and replacement values are independent. With low level 0, low value -1, high level 10 and
// high value 99, {-5, 0, 10, 11} becomes {-1, 0, 10, 99}. The tests look at the source element, so
// a low value above the high level is kept as it is.
void replaceOutsideFloat_sse4(const float* pSrc, float* pDst, int iLength, const float* pLowLevel,
                              const float* pLowValue, const float* pHighLevel, const float* pHighValue)
{
    replaceOutsideElements<float, 1, kUnaligned, false>(pSrc, pDst, iLength, *pLowLevel, *pLowValue, *pHighLevel,
                                                        *pHighValue);
}

void replaceOutsideDoubleInPlace_sse4(double* pSrcDst, int iLength, const double* pLowLevel, const double* pLowValue,
                                      const double* pHighLevel, const double* pHighValue)
{
    replaceOutsideElements<double, 1, kUnaligned, false>(pSrcDst, pSrcDst, iLength, *pLowLevel, *pLowValue, *pHighLevel,
                                                         *pHighValue);
}

void replaceOutsideDouble_sse4(const double* pSrc, double* pDst, int iLength, const double* pLowLevel,
                               const double* pLowValue, const double* pHighLevel, const double* pHighValue)
{
    replaceOutsideElements<double, 1, kUnaligned, false>(pSrc, pDst, iLength, *pLowLevel, *pLowValue, *pHighLevel,
                                                         *pHighValue);
}

// Integer levels and values arrive by value, so writing the array can't alter them during the
// loop.
void replaceOutsideInt16InPlace_sse4(std::int16_t* pSrcDst, int iLength, std::int16_t lowLevel, std::int16_t lowValue,
                                     std::int16_t highLevel, std::int16_t highValue)
{
    replaceOutsideElements<std::int16_t, 1, kUnaligned, false>(pSrcDst, pSrcDst, iLength, lowLevel, lowValue, highLevel,
                                                               highValue);
}

void replaceOutsideInt16_sse4(const std::int16_t* pSrc, std::int16_t* pDst, int iLength, std::int16_t lowLevel,
                              std::int16_t lowValue, std::int16_t highLevel, std::int16_t highValue)
{
    replaceOutsideElements<std::int16_t, 1, kAcrossLines, false>(pSrc, pDst, iLength, lowLevel, lowValue, highLevel,
                                                                 highValue);
}

// The one range replacement here that passes true as its last argument and so leaves unchanged
// blocks unwritten.
void replaceOutsideInt32InPlace_sse4(std::int32_t* pSrcDst, int iLength, std::int32_t lowLevel, std::int32_t lowValue,
                                     std::int32_t highLevel, std::int32_t highValue)
{
    replaceOutsideElements<std::int32_t, 1, kUnaligned, true>(pSrcDst, pSrcDst, iLength, lowLevel, lowValue, highLevel,
                                                              highValue);
}

// Two vectors per step against one in place, and another load for misaligned sources; both forms
// keep the same element rule.
void replaceOutsideInt32_sse4(const std::int32_t* pSrc, std::int32_t* pDst, int iLength, std::int32_t lowLevel,
                              std::int32_t lowValue, std::int32_t highLevel, std::int32_t highValue)
{
    replaceOutsideElements<std::int32_t, 2, kAcrossLines, false>(pSrc, pDst, iLength, lowLevel, lowValue, highLevel,
                                                                 highValue);
}

// The last argument asks for the minimum, and only mode 1 does so. With level 5 and mode 2, an
// element 7 stays 7 because the maximum is taken.
void clampLevelFloatInPlace_sse4(const float* pLevel, float* pSrcDst, int iLength, int iMode)
{
    clampAtLevelElements<float, 2, kUnaligned, false>(pSrcDst, pSrcDst, iLength, *pLevel, iMode == 1);
}

void clampLevelFloat_sse4(const float* pLevel, const float* pSrc, float* pDst, int iLength, int iMode)
{
    clampAtLevelElements<float, 2, kAcrossUnless8, false>(pSrc, pDst, iLength, *pLevel, iMode == 1);
}

// Here any non-zero mode means the minimum, so with level 5 and mode 2 an element 7 becomes 5,
// unlike in the float form. Making the two tests alike would change results for modes other than 0
// and 1.
void clampLevelDoubleInPlace_sse4(const double* pLevel, double* pSrcDst, int iLength, int iMode)
{
    clampAtLevelElements<double, 2, kUnaligned, false>(pSrcDst, pSrcDst, iLength, *pLevel, iMode != 0);
}

void clampLevelDouble_sse4(const double* pLevel, const double* pSrc, double* pDst, int iLength, int iMode)
{
    clampAtLevelElements<double, 1, kUnaligned, false>(pSrc, pDst, iLength, *pLevel, iMode != 0);
}

void clampLevelInt16_sse4(std::int16_t level, const std::int16_t* pSrc, std::int16_t* pDst, int iLength, int iMode)
{
    clampAtLevelElements<std::int16_t, 1, kAcrossLines, false>(pSrc, pDst, iLength, level, iMode != 0);
}

// The direction is fixed at compile time, so the rule is built here with the level copied into
// every lane instead of going through clampAtLevelElements. False keeps the larger value: level 5
// turns {3, 5, 9} into {5, 5, 9}.
void clampBelowInt32InPlace_sse4(std::int32_t* pSrcDst, int iLength, std::int32_t level)
{
    mapElements<Int32Lanes, 2, kUnaligned, true>(pSrcDst, pSrcDst, iLength,
                                                 ClampAtLevelRule<std::int32_t, false>{Int32Lanes::broadcast(level)});
}

void clampBelowInt32_sse4(const std::int32_t* pSrc, std::int32_t* pDst, int iLength, std::int32_t level)
{
    mapElements<Int32Lanes, 2, kAcrossLines, false>(
        pSrc, pDst, iLength, ClampAtLevelRule<std::int32_t, false>{Int32Lanes::broadcast(level)});
}

// True keeps the smaller value, compared as signed: level -1 turns {-3, 0} into {-3, -1}.
void clampAboveInt32InPlace_sse4(std::int32_t* pSrcDst, int iLength, std::int32_t level)
{
    mapElements<Int32Lanes, 2, kUnaligned, true>(pSrcDst, pSrcDst, iLength,
                                                 ClampAtLevelRule<std::int32_t, true>{Int32Lanes::broadcast(level)});
}

void clampAboveInt32_sse4(const std::int32_t* pSrc, std::int32_t* pDst, int iLength, std::int32_t level)
{
    mapElements<Int32Lanes, 2, kAcrossUnless8, false>(
        pSrc, pDst, iLength, ClampAtLevelRule<std::int32_t, true>{Int32Lanes::broadcast(level)});
}

// One level gives both bounds, the lower being its negation: level 3 turns {-5, 2, 7} into {-3, 2,
// 3}.
void clampSymmetricFloat_sse4(const float* pSrc, float* pDst, int iLength, const float* pLevel)
{
    mapElements<FloatLanes, 2, kAcrossUnless8, false>(pSrc, pDst, iLength, ClampAbsAboveRule<float>(*pLevel));
}

void clampSymmetricDouble_sse4(const double* pSrc, double* pDst, int iLength, const double* pLevel)
{
    mapElements<DoubleLanes, 2, kUnaligned, false>(pSrc, pDst, iLength, ClampAbsAboveRule<double>(*pLevel));
}

// The element is compared with both bounds and never negated, so -32768 with level 100 correctly
// gives -100.
void clampSymmetricInt16_sse4(const std::int16_t* pSrc, std::int16_t* pDst, int iLength, std::int16_t level)
{
    mapElements<Int16Lanes, 2, kAcrossUnless8, false>(pSrc, pDst, iLength, ClampAbsAboveRule<std::int16_t>(level));
}

// The 16-bit floor's rule works on the unsigned patterns: it is this clamp.
void clampSymmetricUint16_sse4(const std::uint16_t* pSrc, std::uint16_t* pDst, int iLength, std::uint16_t level)
{
    // The casts reinterpret the same bits and convert no element. With level 10 the upper bound is
    // 65526: 3 becomes 10, 40000 stays and 65530 becomes 65526. Read as signed, that last step
    // takes -6 to -10, which is the magnitude floor. A level of 0 makes both bounds 0, so every
    // element becomes 0.
    mapElements<Int16Lanes, 2, kAcrossUnless8, false>(
        reinterpret_cast<const std::int16_t*>(pSrc), reinterpret_cast<std::int16_t*>(pDst), iLength,
        ClampAbsBelowRule<std::int16_t>(static_cast<std::int16_t>(level)));
}

void clampSymmetricInt32_sse4(const std::int32_t* pSrc, std::int32_t* pDst, int iLength, std::int32_t level)
{
    mapElements<Int32Lanes, 2, kAcrossUnless8, false>(pSrc, pDst, iLength, ClampAbsAboveRule<std::int32_t>(level));
}

// The mirror of the symmetric clamp: small magnitudes are pushed out to the level and large ones
// stay. Level 2 turns {1, -0.5, -7} into {2, -2, -7}.
void raiseMagnitudeFloat_sse4(const float* pSrc, float* pDst, int iLength, const float* pLevel)
{
    mapElements<FloatLanes, 2, kAcrossUnless8, false>(pSrc, pDst, iLength, ClampAbsBelowRule<float>(*pLevel));
}

void raiseMagnitudeDouble_sse4(const double* pSrc, double* pDst, int iLength, const double* pLevel)
{
    mapElements<DoubleLanes, 2, kUnaligned, false>(pSrc, pDst, iLength, ClampAbsBelowRule<double>(*pLevel));
}

// Zero counts as non-negative, so level 4 turns {0, -1, -9} into {4, -4, -9}.
void raiseMagnitudeInt32_sse4(const std::int32_t* pSrc, std::int32_t* pDst, int iLength, std::int32_t level)
{
    mapElements<Int32Lanes, 1, kAcrossUnless8, false>(pSrc, pDst, iLength, ClampAbsBelowRule<std::int32_t>(level));
}

// The rule needs no level and is built empty. Four vectors per step make eight doubles.
void absDouble_sse4(const double* pSrc, double* pDst, int iLength)
{
    mapElements<DoubleLanes, 4, kAcrossLines, false>(pSrc, pDst, iLength, AbsRule<double>{});
}

// Plain negation of -32768 would wrap back to itself; saturation gives 32767, while -5 gives 5.
void absInt16Saturated_sse4(const std::int16_t* pSrc, std::int16_t* pDst, int iLength)
{
    mapElements<Int16Lanes, 2, kAcrossUnless8, false>(pSrc, pDst, iLength, AbsRule<std::int16_t>{});
}

// The same saturation at 32 bits: -2147483648 gives 2147483647, so no result is negative.
void absInt32Saturated_sse4(const std::int32_t* pSrc, std::int32_t* pDst, int iLength)
{
    mapElements<Int32Lanes, 2, kAcrossUnless8, false>(pSrc, pDst, iLength, AbsRule<std::int32_t>{});
}
