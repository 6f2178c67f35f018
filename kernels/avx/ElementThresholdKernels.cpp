// Built with -mavx: the shared clamp and replacement rules with the AVX set's
// names and argument orders, 16-byte vectors in VEX encoding, two a step,
// unaligned loads for a source off the grid. In-place members write back
// only what changes. Only functions of internal linkage besides the
// declared kernels (kernels/CMakeLists.txt).

#include "kernels/avx/KernelSet.h"

#include "kernels/avx/ElementThresholdKernels.h"
#include "kernels/avx/VecLanes.h"

#include "kernels/shared/ElementThresholds.inc"

namespace
{
// Runs each kernel as one pass of the shared mapElements loop over a rule object that decides what
// an element becomes. A kernel narrows or dereferences its levels and values, builds the rule from
// them, and hands it to mapOutOfPlace or mapInPlace, which fix the remaining template arguments.
// The rule is complete before the loop starts, so a level or value that lies inside the
// destination array is still read with its old contents. Nothing is kept between calls.
constexpr int kVectorsPerStep = 2;
constexpr MisalignedSource kLoad = MisalignedSource::unalignedLoad;

// T is deduced from the pointers and the rule's type is a template argument, so each pairing of
// element type and rule gets its own loop. The closing false is fixed here and not derived from
// the pointers: a call with pSrc == pDst still runs the out-of-place form.
template <typename T, typename Rule>
void mapOutOfPlace(const T* pSrc, T* pDst, int iCount, const Rule& rule)
{
    mapElements<vec::Lanes<T>, kVectorsPerStep, kLoad, false>(pSrc, pDst, iCount, rule);
}

// The same array goes in as source and destination, and the closing true selects the form that
// writes back only what changes.
template <typename T, typename Rule>
void mapInPlace(T* pSrcDst, int iCount, const Rule& rule)
{
    mapElements<vec::Lanes<T>, kVectorsPerStep, kLoad, true>(pSrcDst, pSrcDst, iCount, rule);
}

// Above appears in no parameter, so callers spell out both template arguments. Level and value
// have the same type: swapping them would compile and give wrong results.
template <typename T, bool Above>
ReplaceBeyondRule<T, Above> replaceBeyond(T level, T value)
{
    return {vec::Lanes<T>::broadcast(level), vec::Lanes<T>::broadcast(value)};
}

// T is deduced from all four arguments, which must therefore agree exactly in type. The order is
// level before value, low pair before high pair, and the compiler cannot notice a swap.
template <typename T>
ReplaceOutsideRule<T> replaceOutside(T lowLevel, T lowValue, T highLevel, T highValue)
{
    using L = vec::Lanes<T>;
    return {L::broadcast(lowLevel), L::broadcast(lowValue), L::broadcast(highLevel), L::broadcast(highValue)};
}

// One vector is enough, since the level is both the bound and the replacement. The direction is a
// template argument, so a run-time flag has to be branched on before this call.
template <typename T, bool Above>
ClampAtLevelRule<T, Above> clampAt(T level)
{
    return {vec::Lanes<T>::broadcast(level)};
}

// An int16 level or value: the low 16 bits of its int.
std::int16_t low16(int x)
{
    // The upper bits are dropped, not saturated: 70000 becomes 4464 and 40000 becomes -25536.
    return static_cast<std::int16_t>(x);
}
} // namespace

void replaceBelowDouble_avx(const double* pSrc, double* pDst, int iCount, const double* pLevel, const double* pValue)
{
    // With level 2.0 and value -1.0, the elements 1.5, 2.0 and NaN become -1.0, 2.0 and -1.0.
    mapOutOfPlace(pSrc, pDst, iCount, replaceBeyond<double, false>(*pLevel, *pValue));
}

void replaceBelowInPlaceDouble_avx(double* pSrcDst, int iCount, const double* pLevel, const double* pValue)
{
    mapInPlace(pSrcDst, iCount, replaceBeyond<double, false>(*pLevel, *pValue));
}

void replaceAboveDouble_avx(const double* pSrc, double* pDst, int iCount, const double* pLevel, const double* pValue)
{
    // With level 2.0 and value -1.0, the elements 2.0, 3.0 and NaN become 2.0, -1.0 and NaN.
    mapOutOfPlace(pSrc, pDst, iCount, replaceBeyond<double, true>(*pLevel, *pValue));
}

void replaceAboveInPlaceDouble_avx(double* pSrcDst, int iCount, const double* pLevel, const double* pValue)
{
    mapInPlace(pSrcDst, iCount, replaceBeyond<double, true>(*pLevel, *pValue));
}

void replaceBelowInt16_avx(const std::int16_t* pSrc, std::int16_t* pDst, int iCount, int level, int value)
{
    mapOutOfPlace(pSrc, pDst, iCount, replaceBeyond<std::int16_t, false>(low16(level), low16(value)));
}

void replaceAboveInt16_avx(const std::int16_t* pSrc, std::int16_t* pDst, int iCount, int level, int value)
{
    mapOutOfPlace(pSrc, pDst, iCount, replaceBeyond<std::int16_t, true>(low16(level), low16(value)));
}

void replaceOutsideFloat_avx(const float* pSrc, float* pDst, int iCount, const float* pLowLevel, const float* pLowValue,
                             const float* pHighLevel, const float* pHighValue)
{
    // With low level -1, low value 0, high level 1 and high value 9, the elements -2, -1, 1, 3 and
    // NaN become 0, -1, 1, 9 and 0.
    mapOutOfPlace(pSrc, pDst, iCount, replaceOutside(*pLowLevel, *pLowValue, *pHighLevel, *pHighValue));
}

void replaceOutsideInPlaceFloat_avx(float* pSrcDst, int iCount, const float* pLowLevel, const float* pLowValue,
                                    const float* pHighLevel, const float* pHighValue)
{
    mapInPlace(pSrcDst, iCount, replaceOutside(*pLowLevel, *pLowValue, *pHighLevel, *pHighValue));
}

void replaceOutsideDouble_avx(const double* pSrc, double* pDst, int iCount, const double* pLowLevel,
                              const double* pLowValue, const double* pHighLevel, const double* pHighValue)
{
    mapOutOfPlace(pSrc, pDst, iCount, replaceOutside(*pLowLevel, *pLowValue, *pHighLevel, *pHighValue));
}

void replaceOutsideInPlaceDouble_avx(double* pSrcDst, int iCount, const double* pLowLevel, const double* pLowValue,
                                     const double* pHighLevel, const double* pHighValue)
{
    mapInPlace(pSrcDst, iCount, replaceOutside(*pLowLevel, *pLowValue, *pHighLevel, *pHighValue));
}

void replaceOutsideInt16_avx(const std::int16_t* pSrc, std::int16_t* pDst, int iCount, int lowLevel, int lowValue,
                             int highLevel, int highValue)
{
    // low16 also sets the rule's element type: plain ints would deduce a rule of 32-bit lanes for
    // 16-bit elements.
    mapOutOfPlace(pSrc, pDst, iCount,
                  replaceOutside(low16(lowLevel), low16(lowValue), low16(highLevel), low16(highValue)));
}

void replaceOutsideInPlaceInt16_avx(std::int16_t* pSrcDst, int iCount, int lowLevel, int lowValue, int highLevel,
                                    int highValue)
{
    mapInPlace(pSrcDst, iCount, replaceOutside(low16(lowLevel), low16(lowValue), low16(highLevel), low16(highValue)));
}

void replaceOutsideInt32_avx(const std::int32_t* pSrc, std::int32_t* pDst, int iCount, std::int32_t lowLevel,
                             std::int32_t lowValue, std::int32_t highLevel, std::int32_t highValue)
{
    // A low level of INT32_MIN or a high level of INT32_MAX switches that side off, as no element
    // lies beyond it.
    mapOutOfPlace(pSrc, pDst, iCount, replaceOutside(lowLevel, lowValue, highLevel, highValue));
}

void replaceOutsideInPlaceInt32_avx(std::int32_t* pSrcDst, int iCount, std::int32_t lowLevel, std::int32_t lowValue,
                                    std::int32_t highLevel, std::int32_t highValue)
{
    mapInPlace(pSrcDst, iCount, replaceOutside(lowLevel, lowValue, highLevel, highValue));
}

void clampToLevelInt16_avx(int level, const std::int16_t* pSrc, std::int16_t* pDst, int iCount, int aboveFlag)
{
    // The flag is tested once per call, outside the loop. With level 100, the elements 50 and 150
    // become 50 and 100 from above, 100 and 150 from below.
    if (aboveFlag != 0)
        mapOutOfPlace(pSrc, pDst, iCount, clampAt<std::int16_t, true>(low16(level)));
    else
        mapOutOfPlace(pSrc, pDst, iCount, clampAt<std::int16_t, false>(low16(level)));
}

void clampToLevelDouble_avx(const double* pLevel, const double* pSrc, double* pDst, int iCount, int aboveFlag)
{
    if (aboveFlag != 0)
        mapOutOfPlace(pSrc, pDst, iCount, clampAt<double, true>(*pLevel));
    else
        mapOutOfPlace(pSrc, pDst, iCount, clampAt<double, false>(*pLevel));
}

void clampToLevelInPlaceDouble_avx(const double* pLevel, double* pSrcDst, int iCount, int aboveFlag)
{
    // An element of +0.0 compares equal to a level of -0.0 and takes its bits, so it counts as
    // changed and is stored.
    if (aboveFlag != 0)
        mapInPlace(pSrcDst, iCount, clampAt<double, true>(*pLevel));
    else
        mapInPlace(pSrcDst, iCount, clampAt<double, false>(*pLevel));
}

void clampBelowInt32_avx(const std::int32_t* pSrc, std::int32_t* pDst, int iCount, std::int32_t level)
{
    mapOutOfPlace(pSrc, pDst, iCount, clampAt<std::int32_t, false>(level));
}

void clampBelowInPlaceInt32_avx(std::int32_t* pSrcDst, int iCount, std::int32_t level)
{
    mapInPlace(pSrcDst, iCount, clampAt<std::int32_t, false>(level));
}

void clampAboveInt32_avx(const std::int32_t* pSrc, std::int32_t* pDst, int iCount, std::int32_t level)
{
    mapOutOfPlace(pSrc, pDst, iCount, clampAt<std::int32_t, true>(level));
}

void clampAboveInPlaceInt32_avx(std::int32_t* pSrcDst, int iCount, std::int32_t level)
{
    mapInPlace(pSrcDst, iCount, clampAt<std::int32_t, true>(level));
}

void raiseMagnitudeFloat_avx(const float* pSrc, float* pDst, int iCount, const float* pLevel)
{
    // With level 0.5, the elements 0.2, -0.2 and -3.0 become 0.5, -0.5 and -3.0.
    mapOutOfPlace(pSrc, pDst, iCount, RaiseBySignBitRule<float>(*pLevel));
}

void raiseMagnitudeDouble_avx(const double* pSrc, double* pDst, int iCount, const double* pLevel)
{
    mapOutOfPlace(pSrc, pDst, iCount, RaiseBySignBitRule<double>(*pLevel));
}

void raiseMagnitudeInt16_avx(const std::int16_t* pSrc, std::int16_t* pDst, int iCount, int level)
{
    // The level must be at least 0 after narrowing: an int of 40000 arrives as -25536. With level
    // 10, the elements -3, 0 and 25 become -10, 10 and 25.
    mapOutOfPlace(pSrc, pDst, iCount, RaiseBySignRule<std::int16_t>(low16(level)));
}

void raiseMagnitudeInt32_avx(const std::int32_t* pSrc, std::int32_t* pDst, int iCount, std::int32_t level)
{
    mapOutOfPlace(pSrc, pDst, iCount, RaiseBySignRule<std::int32_t>(level));
}

void limitMagnitudeInt16_avx(const std::int16_t* pSrc, std::int16_t* pDst, int iCount, int level)
{
    mapOutOfPlace(pSrc, pDst, iCount, ClampAbsAboveRule<std::int16_t>(low16(level)));
}

void limitMagnitudeInt32_avx(const std::int32_t* pSrc, std::int32_t* pDst, int iCount, std::int32_t level)
{
    // The range is symmetric, so even a level of INT32_MAX changes one element value: INT32_MIN
    // becomes -2147483647.
    mapOutOfPlace(pSrc, pDst, iCount, ClampAbsAboveRule<std::int32_t>(level));
}
