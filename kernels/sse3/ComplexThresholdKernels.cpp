// Built with -msse3: the shared magnitude replacements and the int16 and
// double magnitude clamps with the SSE3 set's names, and the float magnitude
// clamps by the reciprocal-square-root estimate with the set's head pair. Only
// functions of internal linkage besides the declared kernels
// (kernels/CMakeLists.txt).

#include "kernels/sse3/KernelSet.h"

#include "kernels/sse3/ComplexThresholdKernels.h"
#include "kernels/sse3/Vec.h"

#include "kernels/shared/ElementThresholds.inc"

#include "kernels/shared/ComplexThresholds.inc"

#include "kernels/shared/ComplexFloatClampEstimate.inc"

namespace
{
// Clamps or replaces complex elements by magnitude, comparing squared sums with the squared level
// so that the test needs no root. Each kernel only selects an instantiation of a shared loop: the
// template arguments carry the direction, whether the work is in place, and how misaligned sources
// or special sums are treated. The float clamps first derive their level constants, then choose
// the direction from iMode.
constexpr FloatClampHead kFloatClampHead = FloatClampHead::sourceAt8Mod16;
// All four float clamp instantiations take this constant, so the in-place and copying kernels keep
// one rule for NaN sums.
constexpr NanSumBelow kFloatClampNanBelow = NanSumBelow::stays;
} // namespace

// Example: (30, 40) has q = 2500. Clamped above at level 26 the factor is sqrt(676 / 2500) = 0.52,
// and 15.6 and 20.8 round down to (15, 20).
void clampMagnitudeComplexInt16_sse3(std::int16_t level, const std::int16_t* pSrc, std::int16_t* pDst, int iLength,
                                     int iMode)
{
    clampMagnitudeInt16<MisalignedSource::acrossLines>(level, pSrc, pDst, iLength, iMode != 0);
}

void clampMagnitudeComplexDouble_sse3(const double* pLevel, const double* pSrc, double* pDst, int iLength, int iMode)
{
    clampMagnitudeDouble<2, ZeroSumPair::levelKeepsImaginary>(pLevel, pSrc, pDst, iLength, iMode != 0);
}

void clampMagnitudeInPlaceComplexFloat_sse3(const float* pLevel, float* pSrcDst, int iLength, int iMode)
{
    // The level is read before the loop writes, so a level stored inside the array still counts
    // with its original value.
    const FloatClampLevels levels = floatClampLevels(pLevel);
    // An iMode of 2 clamps below here, while the int16 and double kernels, which test for
    // non-zero, clamp above.
    if (iMode == 1)
        clampMagnitudeFloat<true, true, kFloatClampHead, kFloatClampNanBelow>(pSrcDst, pSrcDst, iLength, levels);
    else
        clampMagnitudeFloat<false, true, kFloatClampHead, kFloatClampNanBelow>(pSrcDst, pSrcDst, iLength, levels);
}

void clampMagnitudeComplexFloat_sse3(const float* pLevel, const float* pSrc, float* pDst, int iLength, int iMode)
{
    const FloatClampLevels levels = floatClampLevels(pLevel);
    // The second template argument is false here: blocks without a flagged pair must still be
    // copied, or pDst would keep old data.
    if (iMode == 1)
        clampMagnitudeFloat<true, false, kFloatClampHead, kFloatClampNanBelow>(pSrc, pDst, iLength, levels);
    else
        clampMagnitudeFloat<false, false, kFloatClampHead, kFloatClampNanBelow>(pSrc, pDst, iLength, levels);
}

// The comparison is strict: at level 5 the pair (3, 4) has q = 25 = S and stays, both here and in
// the replacement above.
void replaceMagnitudeBelowComplexInt16_sse3(const std::int16_t* pSrc, std::int16_t* pDst, int iLength,
                                            std::int16_t level, const std::int16_t* pValue)
{
    replaceMagnitudeInt16<false, MisalignedSource::acrossLines>(pSrc, pDst, iLength, level, pValue);
}

// The pair (-32768, -32768) is replaced at every valid level, as its q of 2147483648 exceeds even
// 32767 squared, 1073676289.
void replaceMagnitudeAboveComplexInt16_sse3(const std::int16_t* pSrc, std::int16_t* pDst, int iLength,
                                            std::int16_t level, const std::int16_t* pValue)
{
    replaceMagnitudeInt16<true, MisalignedSource::acrossLines>(pSrc, pDst, iLength, level, pValue);
}

// The array is passed as both source and destination, and the last template argument marks this,
// so pairs that stay are not stored again.
void replaceMagnitudeBelowInPlaceComplexDouble_sse3(double* pSrcDst, int iLength, const double* pLevel,
                                                    const double* pValue)
{
    replaceMagnitudeDouble<false, 4, true>(pSrcDst, pSrcDst, iLength, pLevel, pValue);
}

void replaceMagnitudeAboveInPlaceComplexDouble_sse3(double* pSrcDst, int iLength, const double* pLevel,
                                                    const double* pValue)
{
    replaceMagnitudeDouble<true, 4, true>(pSrcDst, pSrcDst, iLength, pLevel, pValue);
}

void replaceMagnitudeBelowComplexDouble_sse3(const double* pSrc, double* pDst, int iLength, const double* pLevel,
                                             const double* pValue)
{
    replaceMagnitudeDouble<false, 2, false>(pSrc, pDst, iLength, pLevel, pValue);
}

// A NaN sum fails q <= S and so becomes the value, whereas the replacement below keeps it.
void replaceMagnitudeAboveComplexDouble_sse3(const double* pSrc, double* pDst, int iLength, const double* pLevel,
                                             const double* pValue)
{
    replaceMagnitudeDouble<true, 2, false>(pSrc, pDst, iLength, pLevel, pValue);
}

void replaceMagnitudeBelowComplexFloat_sse3(const float* pSrc, float* pDst, int iLength, const float* pLevel,
                                            const float* pValue)
{
    replaceMagnitudeFloat<false, 2, MisalignedSource::unalignedLoad>(pSrc, pDst, iLength, pLevel, pValue);
}

// S is a float too: a level above about 1.8e19 squares to infinity, no sum can then exceed it, and
// only NaN sums are replaced.
void replaceMagnitudeAboveComplexFloat_sse3(const float* pSrc, float* pDst, int iLength, const float* pLevel,
                                            const float* pValue)
{
    replaceMagnitudeFloat<true, 2, MisalignedSource::unalignedLoad>(pSrc, pDst, iLength, pLevel, pValue);
}
