// Built with -mavx: the shared magnitude replacements and magnitude clamps
// with the AVX set's names and argument orders, 16-byte vectors in VEX
// encoding, with the set's traits: from below a NaN sum is flagged, a zero
// double pair keeps its imaginary part, and the float clamps' head pair
// goes by bit 3 of the source's address. Only functions of internal
// linkage besides the declared kernels (kernels/CMakeLists.txt).

#include "kernels/avx/KernelSet.h"

#include "kernels/avx/ComplexThresholdKernels.h"
#include "kernels/avx/VecLanes.h"

#include "kernels/shared/ElementThresholds.inc"

#include "kernels/shared/ComplexThresholds.inc"

#include "kernels/shared/ComplexFloatClampEstimate.inc"

namespace
{
constexpr MisalignedSource kLoad = MisalignedSource::unalignedLoad;
constexpr NanSumBelow kNanBelow = NanSumBelow::scaled;
constexpr FloatClampHead kFloatClampHead = FloatClampHead::sourceBit3Set;

// One routine per direction, chosen once per call.
template <bool InPlace>
void clampMagnitudeFloatByFlag(const float* pLevel, const float* pSrc, float* pDst, int iCount, int aboveFlag)
{
    const FloatClampLevels levels = floatClampLevels(pLevel);
    if (aboveFlag == 1)
        clampMagnitudeFloat<true, InPlace, kFloatClampHead, kNanBelow>(pSrc, pDst, iCount, levels);
    else
        clampMagnitudeFloat<false, InPlace, kFloatClampHead, kNanBelow>(pSrc, pDst, iCount, levels);
}
} // namespace

void replaceBelowComplexInt16_avx(const std::int16_t* pSrc, std::int16_t* pDst, int iCount, int level,
                                  const std::int16_t* pValue)
{
    replaceMagnitudeInt16<false, kLoad>(pSrc, pDst, iCount, static_cast<std::int16_t>(level), pValue);
}

void replaceAboveComplexInt16_avx(const std::int16_t* pSrc, std::int16_t* pDst, int iCount, int level,
                                  const std::int16_t* pValue)
{
    replaceMagnitudeInt16<true, kLoad>(pSrc, pDst, iCount, static_cast<std::int16_t>(level), pValue);
}

void replaceBelowComplexFloat_avx(const float* pSrc, float* pDst, int iCount, const float* pLevel, const float* pValue)
{
    replaceMagnitudeFloat<false, 2, kLoad>(pSrc, pDst, iCount, pLevel, pValue);
}

void replaceAboveComplexFloat_avx(const float* pSrc, float* pDst, int iCount, const float* pLevel, const float* pValue)
{
    replaceMagnitudeFloat<true, 2, kLoad>(pSrc, pDst, iCount, pLevel, pValue);
}

void replaceBelowComplexDouble_avx(const double* pSrc, double* pDst, int iCount, const double* pLevel,
                                   const double* pValue)
{
    replaceMagnitudeDouble<false, 2, false>(pSrc, pDst, iCount, pLevel, pValue);
}

void replaceBelowInPlaceComplexDouble_avx(double* pSrcDst, int iCount, const double* pLevel, const double* pValue)
{
    replaceMagnitudeDouble<false, 2, true>(pSrcDst, pSrcDst, iCount, pLevel, pValue);
}

void replaceAboveComplexDouble_avx(const double* pSrc, double* pDst, int iCount, const double* pLevel,
                                   const double* pValue)
{
    replaceMagnitudeDouble<true, 2, false>(pSrc, pDst, iCount, pLevel, pValue);
}

void replaceAboveInPlaceComplexDouble_avx(double* pSrcDst, int iCount, const double* pLevel, const double* pValue)
{
    replaceMagnitudeDouble<true, 2, true>(pSrcDst, pSrcDst, iCount, pLevel, pValue);
}

void clampToLevelComplexInt16_avx(int level, const std::int16_t* pSrc, std::int16_t* pDst, int iCount, int aboveFlag)
{
    clampMagnitudeInt16<kLoad>(static_cast<std::int16_t>(level), pSrc, pDst, iCount, aboveFlag != 0);
}

void clampToLevelComplexFloat_avx(const float* pLevel, const float* pSrc, float* pDst, int iCount, int aboveFlag)
{
    clampMagnitudeFloatByFlag<false>(pLevel, pSrc, pDst, iCount, aboveFlag);
}

void clampToLevelInPlaceComplexFloat_avx(const float* pLevel, float* pSrcDst, int iCount, int aboveFlag)
{
    clampMagnitudeFloatByFlag<true>(pLevel, pSrcDst, pSrcDst, iCount, aboveFlag);
}

void clampToLevelComplexDouble_avx(const double* pLevel, const double* pSrc, double* pDst, int iCount, int aboveFlag)
{
    clampMagnitudeDouble<2, ZeroSumPair::levelKeepsImaginary, kNanBelow>(pLevel, pSrc, pDst, iCount, aboveFlag != 0);
}
