// Built with -msse3: the shared clamp, replacement and absolute-value rules
// with the SSE3 set's names, each member with its step (vectors per step)
// and its load for a source off the 16-byte grid. Only functions of
// internal linkage besides the declared kernels (kernels/CMakeLists.txt).

#include "kernels/sse3/KernelSet.h"

#include "kernels/sse3/ElementThresholdKernels.h"
#include "kernels/sse3/Vec.h"

#include "kernels/shared/ElementThresholds.inc"

namespace
{
// In this unit each in-place kernel takes this load. The other two constants appear only in
// out-of-place kernels, so a kernel's choice here follows its own source, not its element type.
constexpr MisalignedSource kUnaligned = MisalignedSource::unalignedLoad;
constexpr MisalignedSource kAcrossLines = MisalignedSource::acrossLines;
constexpr MisalignedSource kAcrossUnless8 = MisalignedSource::acrossLinesUnless8ByteAligned;

using FloatLanes = vec::Lanes<float>;
using DoubleLanes = vec::Lanes<double>;
using Int16Lanes = vec::Lanes<std::int16_t>;
using Int32Lanes = vec::Lanes<std::int32_t>;
} // namespace

// The level is passed by pointer but dereferenced in the call, before the loop stores anything, so
// pLevel may point into the array being clamped.
void clampAtLevelInPlace_sse3(const float* pLevel, float* pSrcDst, int iLength, int iMode)
{
    // The mode test differs from the other element types: only 1 clamps above. With iMode 2, level
    // 3 and x 5, this gives (5 > 3) ? 5 : 3 = 5, where the int16 and double kernels give 3. The
    // final false means that vectors left unchanged are stored as well.
    clampAtLevelElements<float, 2, kUnaligned, false>(pSrcDst, pSrcDst, iLength, *pLevel, iMode == 1);
}

void clampAtLevel_sse3(const float* pLevel, const float* pSrc, float* pDst, int iLength, int iMode)
{
    clampAtLevelElements<float, 2, kAcrossUnless8, false>(pSrc, pDst, iLength, *pLevel, iMode == 1);
}

// The level comes by value here, unlike the floating-point kernels. One vector per step is 8
// elements, the same count as the two float vectors above.
void clampAtLevelInt16_sse3(std::int16_t level, const std::int16_t* pSrc, std::int16_t* pDst, int iLength, int iMode)
{
    // Any non-zero mode, negative ones included, clamps above; only 0 clamps below.
    clampAtLevelElements<std::int16_t, 1, kAcrossLines, false>(pSrc, pDst, iLength, level, iMode != 0);
}

void clampAtLevelDouble_sse3(const double* pLevel, const double* pSrc, double* pDst, int iLength, int iMode)
{
    clampAtLevelElements<double, 1, kUnaligned, false>(pSrc, pDst, iLength, *pLevel, iMode != 0);
}

void clampAtLevelInPlaceDouble_sse3(const double* pLevel, double* pSrcDst, int iLength, int iMode)
{
    clampAtLevelElements<double, 2, kUnaligned, false>(pSrcDst, pSrcDst, iLength, *pLevel, iMode != 0);
}

// The name tells which elements change, not the bound that results: the level becomes a minimum.
// With level 10, 7 becomes 10 while 10 and 12 keep their values.
void clampBelowInPlaceInt32_sse3(std::int32_t* pSrcDst, int iLength, std::int32_t level)
{
    // The final true selects the form that leaves unchanged blocks unwritten, so an array with no
    // element below the level gets no store. The rule's second argument, false, is the direction:
    // raise to the level. The rule holds a whole vector, hence the broadcast before the loop.
    mapElements<Int32Lanes, 2, kUnaligned, true>(pSrcDst, pSrcDst, iLength,
                                                 ClampAtLevelRule<std::int32_t, false>{Int32Lanes::broadcast(level)});
}

void clampBelowInt32_sse3(const std::int32_t* pSrc, std::int32_t* pDst, int iLength, std::int32_t level)
{
    // Same rule as the in-place form, but every result has to be stored: pDst need not hold the
    // source values yet, so skipping unchanged elements would leave gaps.
    mapElements<Int32Lanes, 2, kAcrossLines, false>(
        pSrc, pDst, iLength, ClampAtLevelRule<std::int32_t, false>{Int32Lanes::broadcast(level)});
}

void clampAboveInPlaceInt32_sse3(std::int32_t* pSrcDst, int iLength, std::int32_t level)
{
    // The direction flag true makes the level a maximum: with level 10, 12 becomes 10 and 7 stays.
    mapElements<Int32Lanes, 2, kUnaligned, true>(pSrcDst, pSrcDst, iLength,
                                                 ClampAtLevelRule<std::int32_t, true>{Int32Lanes::broadcast(level)});
}

void clampAboveInt32_sse3(const std::int32_t* pSrc, std::int32_t* pDst, int iLength, std::int32_t level)
{
    mapElements<Int32Lanes, 2, kAcrossUnless8, false>(
        pSrc, pDst, iLength, ClampAtLevelRule<std::int32_t, true>{Int32Lanes::broadcast(level)});
}

// Unlike a clamp, the replacement is independent of the level. With level 0 and value -1, -3
// becomes -1, 0 stays because 0 <= 0 holds, and a NaN becomes -1.
void replaceBelowDouble_sse3(const double* pSrc, double* pDst, int iLength, const double* pLevel, const double* pValue)
{
    replaceBeyondElements<double, false, 2, kUnaligned, false>(pSrc, pDst, iLength, *pLevel, *pValue);
}

// Not a mirror image of replaceBelowDouble_sse3 for NaN: the test level < x fails for it, so it
// passes through. A caller that wants NaNs replaced has to use the below form.
void replaceAboveDouble_sse3(const double* pSrc, double* pDst, int iLength, const double* pLevel, const double* pValue)
{
    replaceBeyondElements<double, true, 2, kUnaligned, false>(pSrc, pDst, iLength, *pLevel, *pValue);
}

void replaceBelowInPlaceDouble_sse3(double* pSrcDst, int iLength, const double* pLevel, const double* pValue)
{
    // The level and the value are both read ahead of the loop, so either pointer may refer to an
    // element of the array that is then overwritten.
    replaceBeyondElements<double, false, 2, kUnaligned, true>(pSrcDst, pSrcDst, iLength, *pLevel, *pValue);
}

void replaceAboveInPlaceDouble_sse3(double* pSrcDst, int iLength, const double* pLevel, const double* pValue)
{
    replaceBeyondElements<double, true, 2, kUnaligned, true>(pSrcDst, pSrcDst, iLength, *pLevel, *pValue);
}

// Two vectors per step are 16 elements.
void replaceBelowInt16_sse3(const std::int16_t* pSrc, std::int16_t* pDst, int iLength, std::int16_t level,
                            std::int16_t value)
{
    replaceBeyondElements<std::int16_t, false, 2, kAcrossUnless8, false>(pSrc, pDst, iLength, level, value);
}

void replaceAboveInt16_sse3(const std::int16_t* pSrc, std::int16_t* pDst, int iLength, std::int16_t level,
                            std::int16_t value)
{
    replaceBeyondElements<std::int16_t, true, 2, kAcrossUnless8, false>(pSrc, pDst, iLength, level, value);
}

// Each level is followed by its own value, low pair first. With levels 0 and 10 and values -1 and
// 99, -5 becomes -1, 10 stays and 12 becomes 99. Both tests look at the original element, so a
// lower value above the upper level is not replaced again.
void replaceOutsideInPlace_sse3(float* pSrcDst, int iLength, const float* pLevelLo, const float* pValueLo,
                                const float* pLevelHi, const float* pValueHi)
{
    replaceOutsideElements<float, 1, kUnaligned, false>(pSrcDst, pSrcDst, iLength, *pLevelLo, *pValueLo, *pLevelHi,
                                                        *pValueHi);
}

void replaceOutside_sse3(const float* pSrc, float* pDst, int iLength, const float* pLevelLo, const float* pValueLo,
                         const float* pLevelHi, const float* pValueHi)
{
    replaceOutsideElements<float, 1, kUnaligned, false>(pSrc, pDst, iLength, *pLevelLo, *pValueLo, *pLevelHi,
                                                        *pValueHi);
}

void replaceOutsideInPlaceDouble_sse3(double* pSrcDst, int iLength, const double* pLevelLo, const double* pValueLo,
                                      const double* pLevelHi, const double* pValueHi)
{
    // Although in place, this stores every vector, even those with no element outside the levels.
    // Another thread must not write to the array meanwhile, not even to elements that would stay.
    replaceOutsideElements<double, 1, kUnaligned, false>(pSrcDst, pSrcDst, iLength, *pLevelLo, *pValueLo, *pLevelHi,
                                                         *pValueHi);
}

void replaceOutsideDouble_sse3(const double* pSrc, double* pDst, int iLength, const double* pLevelLo,
                               const double* pValueLo, const double* pLevelHi, const double* pValueHi)
{
    replaceOutsideElements<double, 1, kUnaligned, false>(pSrc, pDst, iLength, *pLevelLo, *pValueLo, *pLevelHi,
                                                         *pValueHi);
}

// With the levels crossed, for example lower 10 and upper 0, an element of 5 is outside both and
// takes valueLo.
void replaceOutsideInPlaceInt16_sse3(std::int16_t* pSrcDst, int iLength, std::int16_t levelLo, std::int16_t valueLo,
                                     std::int16_t levelHi, std::int16_t valueHi)
{
    replaceOutsideElements<std::int16_t, 1, kUnaligned, false>(pSrcDst, pSrcDst, iLength, levelLo, valueLo, levelHi,
                                                               valueHi);
}

void replaceOutsideInt16_sse3(const std::int16_t* pSrc, std::int16_t* pDst, int iLength, std::int16_t levelLo,
                              std::int16_t valueLo, std::int16_t levelHi, std::int16_t valueHi)
{
    replaceOutsideElements<std::int16_t, 1, kAcrossLines, false>(pSrc, pDst, iLength, levelLo, valueLo, levelHi,
                                                                 valueHi);
}

void replaceOutsideInPlaceInt32_sse3(std::int32_t* pSrcDst, int iLength, std::int32_t levelLo, std::int32_t valueLo,
                                     std::int32_t levelHi, std::int32_t valueHi)
{
    // The one in-place kernel of this family that passes true, so vectors with all elements inside
    // the levels are not written.
    replaceOutsideElements<std::int32_t, 1, kUnaligned, true>(pSrcDst, pSrcDst, iLength, levelLo, valueLo, levelHi,
                                                              valueHi);
}

void replaceOutsideInt32_sse3(const std::int32_t* pSrc, std::int32_t* pDst, int iLength, std::int32_t levelLo,
                              std::int32_t valueLo, std::int32_t levelHi, std::int32_t valueHi)
{
    // Two vectors, 8 elements, per step, against one in the in-place form; the out-of-place form
    // also stores everything.
    replaceOutsideElements<std::int32_t, 2, kAcrossLines, false>(pSrc, pDst, iLength, levelLo, valueLo, levelHi,
                                                                 valueHi);
}

// Limits the magnitude but keeps the sign; it does not return absolute values. With level 3, -5
// gives max(min(-5, 3), -3) = -3, and 2 stays 2.
void clampAbsAbove_sse3(const float* pSrc, float* pDst, int iLength, const float* pLevel)
{
    // This rule is built from the scalar level, not from a broadcast vector as ClampAtLevelRule
    // is.
    mapElements<FloatLanes, 2, kAcrossUnless8, false>(pSrc, pDst, iLength, ClampAbsAboveRule<float>(*pLevel));
}

void clampAbsAboveDouble_sse3(const double* pSrc, double* pDst, int iLength, const double* pLevel)
{
    mapElements<DoubleLanes, 2, kUnaligned, false>(pSrc, pDst, iLength, ClampAbsAboveRule<double>(*pLevel));
}

// The level has to be at least 0: with -2 the formula max(min(x, -2), 2) would give 2 for every
// element.
void clampAbsAboveInt16_sse3(const std::int16_t* pSrc, std::int16_t* pDst, int iLength, std::int16_t level)
{
    mapElements<Int16Lanes, 2, kAcrossUnless8, false>(pSrc, pDst, iLength, ClampAbsAboveRule<std::int16_t>(level));
}

void clampAbsAboveInt32_sse3(const std::int32_t* pSrc, std::int32_t* pDst, int iLength, std::int32_t level)
{
    mapElements<Int32Lanes, 2, kAcrossUnless8, false>(pSrc, pDst, iLength, ClampAbsAboveRule<std::int32_t>(level));
}

// Pushes small magnitudes away from zero. With level 3, 1 becomes 3, -1 becomes -3 and -5 stays.
// The two zeros part: +0.0 goes to 3 and -0.0 to -3.
void clampAbsBelow_sse3(const float* pSrc, float* pDst, int iLength, const float* pLevel)
{
    mapElements<FloatLanes, 2, kAcrossUnless8, false>(pSrc, pDst, iLength, ClampAbsBelowRule<float>(*pLevel));
}

void clampAbsBelowDouble_sse3(const double* pSrc, double* pDst, int iLength, const double* pLevel)
{
    mapElements<DoubleLanes, 2, kUnaligned, false>(pSrc, pDst, iLength, ClampAbsBelowRule<double>(*pLevel));
}

// Integers have a single zero, which counts as positive: with level 100, 0 becomes 100, -7 becomes
// -100 and 250 stays.
void clampAbsBelowInt16_sse3(const std::int16_t* pSrc, std::int16_t* pDst, int iLength, std::int16_t level)
{
    mapElements<Int16Lanes, 2, kAcrossUnless8, false>(pSrc, pDst, iLength, ClampAbsBelowRule<std::int16_t>(level));
}

void clampAbsBelowInt32_sse3(const std::int32_t* pSrc, std::int32_t* pDst, int iLength, std::int32_t level)
{
    // One vector, 4 elements, per step, where the other clampAbs kernels take two.
    mapElements<Int32Lanes, 1, kAcrossUnless8, false>(pSrc, pDst, iLength, ClampAbsBelowRule<std::int32_t>(level));
}

// Clearing the sign bit also turns -0.0 into +0.0. Four vectors of two doubles make 8 elements per
// step.
void applyAbsDouble_sse3(const double* pSrc, double* pDst, int iLength)
{
    mapElements<DoubleLanes, 4, kAcrossLines, false>(pSrc, pDst, iLength, AbsRule<double>{});
}

// Saturation keeps the result non-negative: -32768 has no positive counterpart in 16 bits and
// becomes 32767, one less than its true magnitude.
void applyAbsInt16_sse3(const std::int16_t* pSrc, std::int16_t* pDst, int iLength)
{
    mapElements<Int16Lanes, 2, kAcrossUnless8, false>(pSrc, pDst, iLength, AbsRule<std::int16_t>{});
}

// As for 16 bits, -2147483648 becomes 2147483647, so the result can be used as a non-negative
// number without a separate test.
void applyAbsInt32_sse3(const std::int32_t* pSrc, std::int32_t* pDst, int iLength)
{
    mapElements<Int32Lanes, 2, kAcrossUnless8, false>(pSrc, pDst, iLength, AbsRule<std::int32_t>{});
}
