#include "tests/kernels/support/KernelSets.h"

#include "kernels/avx/Kernels.h"
#include "kernels/common/CopyStreaming.h"
#include "kernels/sse3/Kernels.h"
#include "kernels/sse4/Kernels.h"

namespace
{
// The permutations by their element type set aside (BitReversalKernel).
template <typename T, void (*Kernel)(T*, std::int64_t, const std::int32_t*)>
void erasedInPlace(void* pData, std::int64_t iLength, const std::int32_t* pTable)
{
    Kernel(static_cast<T*>(pData), iLength, pTable);
}

template <typename T, void (*Kernel)(const T*, T*, std::int64_t, const std::int32_t*)>
void erasedCopy(const void* pSrc, void* pDst, std::int64_t iLength, const std::int32_t* pTable)
{
    Kernel(static_cast<const T*>(pSrc), static_cast<T*>(pDst), iLength, pTable);
}

#define BIT_REVERSAL_IN_PLACE(kernel, type, bytes, byIndex)                                                            \
    BitReversalKernel{#kernel, bytes, byIndex, erasedInPlace<type, kernel>, nullptr}
#define BIT_REVERSAL_COPY(kernel, type, bytes, byIndex)                                                                \
    BitReversalKernel{#kernel, bytes, byIndex, nullptr, erasedCopy<type, kernel>}

const BitReversalKernel kAvxBitReversals[] = {
    BIT_REVERSAL_IN_PLACE(bitReverseIndexedFloatInPlace_avx, float, 4, true),
    BIT_REVERSAL_COPY(bitReverseIndexedFloat_avx, float, 4, true),
    BIT_REVERSAL_IN_PLACE(bitReverseIndexedComplexInPlace_avx, float, 8, true),
    BIT_REVERSAL_COPY(bitReverseIndexedComplex_avx, float, 8, true),
    BIT_REVERSAL_IN_PLACE(bitReverseIndexedDoubleInPlace_avx, double, 8, true),
    BIT_REVERSAL_COPY(bitReverseIndexedDouble_avx, double, 8, true),
    BIT_REVERSAL_IN_PLACE(bitReverseIndexedComplexDoubleInPlace_avx, double, 16, true),
    BIT_REVERSAL_COPY(bitReverseIndexedComplexDouble_avx, double, 16, true),
    BIT_REVERSAL_IN_PLACE(bitReverseSwapListFloatInPlace_avx, float, 4, false),
    BIT_REVERSAL_COPY(bitReverseSwapListFloat_avx, float, 4, false),
    BIT_REVERSAL_IN_PLACE(bitReverseSwapListInt64InPlace_avx, std::int64_t, 8, false),
    BIT_REVERSAL_IN_PLACE(bitReverseSwapListDoubleInPlace_avx, double, 8, false),
    BIT_REVERSAL_IN_PLACE(bitReverseSwapListComplexInPlace_avx, float, 8, false),
    BIT_REVERSAL_COPY(bitReverseSwapListComplex_avx, float, 8, false),
    BIT_REVERSAL_IN_PLACE(bitReverseSwapListComplexDoubleInPlace_avx, double, 16, false),
};

const BitReversalKernel kSse4BitReversals[] = {
    BIT_REVERSAL_IN_PLACE(bitReversePermuteInPlaceFloat_sse4, float, 4, true),
    BIT_REVERSAL_COPY(bitReversePermuteCopyFloat_sse4, float, 4, true),
    BIT_REVERSAL_IN_PLACE(bitReversePermuteInPlaceComplexFloat_sse4, float, 8, true),
    BIT_REVERSAL_COPY(bitReversePermuteCopyComplexFloat_sse4, float, 8, true),
    BIT_REVERSAL_IN_PLACE(bitReversePermuteInPlaceDouble_sse4, double, 8, true),
    BIT_REVERSAL_COPY(bitReversePermuteCopyDouble_sse4, double, 8, true),
    BIT_REVERSAL_IN_PLACE(bitReversePermuteInPlaceComplexDouble_sse4, double, 16, true),
    BIT_REVERSAL_COPY(bitReversePermuteCopyComplexDouble_sse4, double, 16, true),
    BIT_REVERSAL_IN_PLACE(bitReverseSwapInPlaceFloat_sse4, float, 4, false),
    BIT_REVERSAL_IN_PLACE(bitReverseSwapInPlaceFloatAlt_sse4, float, 4, false),
    BIT_REVERSAL_IN_PLACE(bitReverseSwapInPlaceComplexFloat_sse4, float, 8, false),
    BIT_REVERSAL_IN_PLACE(bitReverseSwapInPlaceComplexFloatAlt_sse4, float, 8, false),
    BIT_REVERSAL_IN_PLACE(bitReverseSwapInPlaceDouble_sse4, double, 8, false),
    BIT_REVERSAL_IN_PLACE(bitReverseSwapInPlaceComplexDouble_sse4, double, 16, false),
    BIT_REVERSAL_COPY(bitReverseSwapCopyFloat_sse4, float, 4, false),
    BIT_REVERSAL_COPY(bitReverseSwapCopyDouble_sse4, double, 8, false),
};

const BitReversalKernel kSse3BitReversals[] = {
    BIT_REVERSAL_IN_PLACE(bitReversePermuteInPlaceFloat_sse3, float, 4, true),
    BIT_REVERSAL_COPY(bitReversePermuteCopyFloat_sse3, float, 4, true),
    BIT_REVERSAL_IN_PLACE(bitReversePermuteInPlaceComplexFloat_sse3, float, 8, true),
    BIT_REVERSAL_COPY(bitReversePermuteCopyComplexFloat_sse3, float, 8, true),
    BIT_REVERSAL_IN_PLACE(bitReversePermuteInPlaceDouble_sse3, double, 8, true),
    BIT_REVERSAL_COPY(bitReversePermuteCopyDouble_sse3, double, 8, true),
    BIT_REVERSAL_IN_PLACE(bitReversePermuteInPlaceComplexDouble_sse3, double, 16, true),
    BIT_REVERSAL_COPY(bitReversePermuteCopyComplexDouble_sse3, double, 16, true),
    BIT_REVERSAL_IN_PLACE(bitReverseSwapInPlaceFloat_sse3, float, 4, false),
    BIT_REVERSAL_IN_PLACE(bitReverseSwapInPlaceFloatAlt_sse3, float, 4, false),
    BIT_REVERSAL_IN_PLACE(bitReverseSwapInPlaceComplexFloat_sse3, float, 8, false),
    BIT_REVERSAL_IN_PLACE(bitReverseSwapInPlaceComplexFloatAlt_sse3, float, 8, false),
    BIT_REVERSAL_IN_PLACE(bitReverseSwapInPlaceDouble_sse3, double, 8, false),
    BIT_REVERSAL_IN_PLACE(bitReverseSwapInPlaceComplexDouble_sse3, double, 16, false),
    BIT_REVERSAL_COPY(bitReverseSwapCopyFloat_sse3, float, 4, false),
    BIT_REVERSAL_COPY(bitReverseSwapCopyDouble_sse3, double, 8, false),
};

#undef BIT_REVERSAL_IN_PLACE
#undef BIT_REVERSAL_COPY

template <std::size_t N>
BitReversalFamily bitReversalFamily(const BitReversalKernel (&kernels)[N])
{
    return {kernels, static_cast<int>(N)};
}

// The AVX set's replacements and clamps in the places of the shared
// families whose rules they follow: its magnitude floors and symmetric
// clamps (raiseMagnitude, limitMagnitude) in those of the absolute-value
// clamps; int16 levels and values as ints. The AVX set has no float level
// clamps, no float and double symmetric clamps, no absolute values and no
// 32-bit scaled magnitudes.
void addAvxThresholdFamilies(KernelSetDescriptor& set)
{
    ElementThresholdFamily& e = set.elementThreshold;
    e.clampAtLevelInt16 = [](std::int16_t level, const std::int16_t* pSrc, std::int16_t* pDst, int n, int mode) {
        clampToLevelInt16_avx(level, pSrc, pDst, n, mode);
    };
    e.clampAtLevelDouble = clampToLevelDouble_avx;
    e.clampAtLevelInPlaceDouble = clampToLevelInPlaceDouble_avx;
    e.clampBelowInPlaceInt32 = clampBelowInPlaceInt32_avx;
    e.clampBelowInt32 = clampBelowInt32_avx;
    e.clampAboveInPlaceInt32 = clampAboveInPlaceInt32_avx;
    e.clampAboveInt32 = clampAboveInt32_avx;
    e.replaceBelowDouble = replaceBelowDouble_avx;
    e.replaceAboveDouble = replaceAboveDouble_avx;
    e.replaceBelowInPlaceDouble = replaceBelowInPlaceDouble_avx;
    e.replaceAboveInPlaceDouble = replaceAboveInPlaceDouble_avx;
    e.replaceBelowInt16 = [](const std::int16_t* pSrc, std::int16_t* pDst, int n, std::int16_t level,
                             std::int16_t value) { replaceBelowInt16_avx(pSrc, pDst, n, level, value); };
    e.replaceAboveInt16 = [](const std::int16_t* pSrc, std::int16_t* pDst, int n, std::int16_t level,
                             std::int16_t value) { replaceAboveInt16_avx(pSrc, pDst, n, level, value); };
    e.replaceOutsideInPlace = replaceOutsideInPlaceFloat_avx;
    e.replaceOutside = replaceOutsideFloat_avx;
    e.replaceOutsideInPlaceDouble = replaceOutsideInPlaceDouble_avx;
    e.replaceOutsideDouble = replaceOutsideDouble_avx;
    e.replaceOutsideInPlaceInt16 = [](std::int16_t* p, int n, std::int16_t lo, std::int16_t vlo, std::int16_t hi,
                                      std::int16_t vhi) { replaceOutsideInPlaceInt16_avx(p, n, lo, vlo, hi, vhi); };
    e.replaceOutsideInt16 = [](const std::int16_t* pSrc, std::int16_t* pDst, int n, std::int16_t lo, std::int16_t vlo,
                               std::int16_t hi,
                               std::int16_t vhi) { replaceOutsideInt16_avx(pSrc, pDst, n, lo, vlo, hi, vhi); };
    e.replaceOutsideInPlaceInt32 = replaceOutsideInPlaceInt32_avx;
    e.replaceOutsideInt32 = replaceOutsideInt32_avx;
    e.clampAbsAboveInt16 = [](const std::int16_t* pSrc, std::int16_t* pDst, int n, std::int16_t level) {
        limitMagnitudeInt16_avx(pSrc, pDst, n, level);
    };
    e.clampAbsAboveInt32 = limitMagnitudeInt32_avx;
    e.clampAbsBelow = raiseMagnitudeFloat_avx;
    e.clampAbsBelowDouble = raiseMagnitudeDouble_avx;
    e.clampAbsBelowInt16 = [](const std::int16_t* pSrc, std::int16_t* pDst, int n, std::int16_t level) {
        raiseMagnitudeInt16_avx(pSrc, pDst, n, level);
    };
    e.clampAbsBelowInt32 = raiseMagnitudeInt32_avx;

    ComplexThresholdFamily& c = set.complexThreshold;
    c.clampMagnitudeComplexInt16 = [](std::int16_t level, const std::int16_t* pSrc, std::int16_t* pDst, int n,
                                      int mode) { clampToLevelComplexInt16_avx(level, pSrc, pDst, n, mode); };
    c.clampMagnitudeComplexDouble = clampToLevelComplexDouble_avx;
    c.clampMagnitudeInPlaceComplexFloat = clampToLevelInPlaceComplexFloat_avx;
    c.clampMagnitudeComplexFloat = clampToLevelComplexFloat_avx;
    c.replaceMagnitudeBelowComplexInt16 = [](const std::int16_t* pSrc, std::int16_t* pDst, int n, std::int16_t level,
                                             const std::int16_t* pValue) {
        replaceBelowComplexInt16_avx(pSrc, pDst, n, level, pValue);
    };
    c.replaceMagnitudeAboveComplexInt16 = [](const std::int16_t* pSrc, std::int16_t* pDst, int n, std::int16_t level,
                                             const std::int16_t* pValue) {
        replaceAboveComplexInt16_avx(pSrc, pDst, n, level, pValue);
    };
    c.replaceMagnitudeBelowInPlaceComplexDouble = replaceBelowInPlaceComplexDouble_avx;
    c.replaceMagnitudeAboveInPlaceComplexDouble = replaceAboveInPlaceComplexDouble_avx;
    c.replaceMagnitudeBelowComplexDouble = replaceBelowComplexDouble_avx;
    c.replaceMagnitudeAboveComplexDouble = replaceAboveComplexDouble_avx;
    c.replaceMagnitudeBelowComplexFloat = replaceBelowComplexFloat_avx;
    c.replaceMagnitudeAboveComplexFloat = replaceAboveComplexFloat_avx;
    c.floatClampGroups = ComplexFloatClampGroups::afterSourceBit3Head;
    c.zeroPairKeepsImaginary = true;
    c.nanSumFlaggedBelow = true;

    set.scaledMagnitude.complexInt16 = magnitudeScaledComplexInt16_avx;
    set.scaledMagnitude.splitInt16 = magnitudeScaledSplitInt16_avx;
}

KernelSetDescriptor avxSet()
{
    KernelSetDescriptor set{};
    set.name = "avx";
    set.runsHere = avxAvailable;
    set.elementwise = {
        add_avx,          subtract_avx, multiply_avx, addConstant_avx,        multiplyConstant_avx,   replaceAbove_avx,
        replaceBelow_avx, applyAbs_avx, setZero_avx,  replaceBelowFloat_avx, replaceAboveKernel_avx, absKernel_avx};
    set.memory = {setZeroBytes_avx, zeroBytes_avx, zeroBytesStreaming_avx, zeroBytesStreaming_avx, fillInt32_avx,
                  fillInt16_avx,    fillInt8_avx,  copyBytesVector_avx,    copyBytesString_avx,    zeroFillKernel_avx};
    set.sinCos = {computeSinCos_avx, sinCosElement_avx, true, false};
    set.divideSqrt = {divide_avx, divideFloat_avx, applySqrt_avx};
    set.complex = {computeMagnitude_avx, computePhase_avx, phaseSplitFloat_avx};
    set.product = {multiplyAccumulate_avx,          dotProduct_avx,          multiplySpectrum_avx, dotProductFloat_avx,
                   multiplyInPlaceComplexFloat_avx, multiplyComplexFloat_avx};
    set.sum = {computeMean_avx, computeStdDev_avx, stdDevFloat_avx, computeNorm_avx, sumSquaresFloat_avx};
    set.extremum = {findMax_avx,           findMin_avx,           findMaxFloat_avx,   findMinFloat_avx,
                    findMaxValueFloat_avx, findMinValueFloat_avx, maxValueDouble_avx, minValueDouble_avx,
                    maxValueInt16_avx,     minValueInt16_avx,     takeMax_avx,        takeMaxFloat_avx,
                    takeMinFloat_avx};
    set.realFft = {realFftQuerySizes_avx,
                   realFftSetup_avx,
                   realFftForward_avx,
                   realFftInverse_avx,
                   29,
                   realPostProcessForward_avx,
                   realPreProcessInverse_avx,
                   buildForwardPostTwiddles_avx,
                   buildInversePreTwiddles_avx,
                   19};
    {
        using enum SmallFftScalePoint;
        set.smallFft = {realFftHandlerTables_avx.forward,
                        realFftHandlerTables_avx.inverse,
                        6,
                        {outputs, outputs, outputs, outputs, outputs, inputs, inputs}};
    }

    set.expLog = {applyExp_avx, applyLog_avx, expFloat_avx,
                  [](float* p, int n, void* scratch) { return logInPlaceFloat_avx(p, n, scratch); }};

    set.logDouble = {logDouble_avx, logDoubleToFloat_avx};
    set.logScaled = {logScaledInt32_avx,
                     logScaledInPlaceInt32_avx,
                     logScaledInt32ToInt16_avx,
                     logScaledInt16_avx,
                     logScaledInPlaceInt16_avx,
                     scaleFactorMultiplier_avx,
                     false,
                     LogScaledWork::blocksInWork};
    set.bitReversal = bitReversalFamily(kAvxBitReversals);
    set.vectorNorm = {maxAbsInt16_avx,
                      sumAbsInt16_avx,
                      sumSquaresInt16_avx,
                      maxAbsDiffInt16_avx,
                      sumAbsDiffInt16_avx,
                      sumSquaredDiffInt16_avx,
                      maxAbsFloat_avx,
                      sumAbsFloat_avx,
                      maxAbsDiffFloat_avx,
                      sumAbsDiffFloat_avx,
                      sumSquaredDiffFloat_avx,
                      maxAbsDouble_avx,
                      sumAbsDouble_avx,
                      sumSquaresDouble_avx,
                      maxAbsDiffDouble_avx,
                      sumAbsDiffDouble_avx,
                      sumSquaredDiffDouble_avx,
                      true};
    addAvxThresholdFamilies(set);
    return set;
}

// The SSE4 set's element-wise operations, zero fill, multiply-accumulate and
// real FFT (orders 0 to 18).
void addSse4ElementwiseFamilies(KernelSetDescriptor& set)
{
    set.elementwise = {add_sse4,
                       subtract_sse4,
                       multiply_sse4,
                       addConstant_sse4,
                       multiplyConstant_sse4,
                       replaceAbove_sse4,
                       replaceBelow_sse4,
                       applyAbs_sse4,
                       setZero_sse4,
                       replaceBelowKernel_sse4,
                       replaceAboveKernel_sse4,
                       absKernel_sse4};
    set.memory.zeroFillKernel = zeroFillKernel_sse4;
    set.product.multiplyAccumulate = multiplyAccumulate_sse4;
    set.product.dotProduct = dotProduct_sse4;
    set.product.multiplySpectrum = multiplySpectrum_sse4;
    set.product.dotProductFloat = dotProductKernel_sse4;
    set.product.multiplyInPlaceComplexFloat = multiplyComplexKernel_sse4;
    set.product.multiplyComplexFloat = multiplyComplexOutKernel_sse4;
    set.realFft = {realFftQuerySizes_sse4,
                   realFftSetup_sse4,
                   realFftForward_sse4,
                   realFftInverse_sse4,
                   29,
                   realPostProcessForward_sse4,
                   realPreProcessInverse_sse4,
                   buildForwardPostTwiddles_sse4,
                   buildInversePreTwiddles_sse4,
                   21};
    set.realFft.firstLargeOrder = 19;
    {
        using enum SmallFftScalePoint;
        set.smallFft = {realFftHandlerTables_sse4.forward,
                        realFftHandlerTables_sse4.inverse,
                        5,
                        {outputs, outputs, outputs, outputs, lastButterflies, outputs}};
    }
}

// The SSE4 norms under the family's types: the count passed as the
// kernel's unsigned, the result read through the kernel's own type.
template <typename R, typename T, typename Own>
Own normResultOf(R (*)(const T*, unsigned, Own*));
template <typename R, typename T, typename Own>
Own normResultOf(R (*)(const T*, const T*, unsigned, Own*));

template <auto kernel, typename T, typename Result>
void oneArrayNorm(const T* pSrc, int iLength, Result* pResult)
{
    decltype(normResultOf(kernel)) norm{};
    kernel(pSrc, static_cast<unsigned>(iLength), &norm);
    *pResult = static_cast<Result>(norm);
}

template <auto kernel, typename T, typename Result>
void twoArrayNorm(const T* pSrc1, const T* pSrc2, int iLength, Result* pResult)
{
    decltype(normResultOf(kernel)) norm{};
    kernel(pSrc1, pSrc2, static_cast<unsigned>(iLength), &norm);
    *pResult = static_cast<Result>(norm);
}

// An SSE set with its sine and cosine (baseline code), run where the
// processor reaches the set's level, which its other families need.
KernelSetDescriptor sseSinCosSet(const char* name, bool (*runsHere)(), SinCosFamily sinCos)
{
    KernelSetDescriptor set{};
    set.name = name;
    set.runsHere = runsHere;
    set.sinCos = sinCos;
    return set;
}

KernelSetDescriptor sse4Set()
{
    KernelSetDescriptor set =
        sseSinCosSet("sse4", sse4Available, {computeSinCos_sse4, sinCosElement_sse4, false, true});
    addSse4ElementwiseFamilies(set);

    // The division, the square root and the routines the SSE sets share.
    set.divideSqrt = {divide_sse4, divideChecked_sse4, applySqrt_sse4};
    set.complex = {computeMagnitude_sse4, computePhase_sse4, computePhaseSplitKernel_sse4};
    // No double or 16-bit searches, no kernel of the search with index alone
    // and no standard deviation returning its result.
    set.sum = {computeMean_sse4, computeStdDev_sse4, nullptr, computeNorm_sse4, normL2SquaredFloat_sse4};
    set.extremum = {findMax_sse4, findMin_sse4, nullptr,         nullptr,           findMaxValue_sse4, findMinValue_sse4,
                    nullptr,      nullptr,      nullptr,         nullptr,           takeMax_sse4,      takeMaxKernel_sse4,
                    takeMinKernel_sse4, true};
    set.sseShared = {divideLoop_sse4,
                     applySqrtLoop_sse4,
                     sumByHint_sse4,
                     sumFloatsBlocked_sse4,
                     sumFloatsDouble_sse4,
                     stdDevBlocked_sse4,
                     stdDevDoubleSums_sse4,
                     maxValueKernel_sse4,
                     minValueKernel_sse4,
                     sumComplexFloatBlocked_sse4,
                     sumComplexFloatDouble_sse4,
                     sumComplexDouble_sse4};

    // The divisions of other element types and the sums.
    set.floatDivision = {divideConstantBy_sse4, divideComplexFloat_sse4, divideDouble_sse4, divideComplexDouble_sse4};
    set.scaledDivision = {divideInt32Scaled_sse4,
                          divideInt16Scaled_sse4,
                          divideComplexInt16Scaled_sse4,
                          divideUInt8Scaled_sse4,
                          divideInt32ByInt16Scaled_sse4,
                          divideByConstantInt16Scaled_sse4,
                          divideByConstantComplexInt16Scaled_sse4,
                          divideByConstantUInt8Scaled_sse4,
                          divideConstantByUInt16_sse4,
                          true};
    set.scaledSum = {sumDouble_sse4, sumInt16_sse4, sumComplexInt16_sse4, roundToInt32Scaled_sse4,
                     roundPairToInt32Scaled_sse4};

    set.expLog = {applyExp_sse4, applyLog_sse4, applyExpKernel_sse4, applyLogKernel_sse4};
    // The square roots, standard deviations, extremes and lookup of other
    // element types, one body in both SSE sets.
    set.sqrtOtherTypes = {
        applySqrtDouble_sse4,       applySqrtComplexDouble_sse4,      applySqrtInt16Scaled_sse4,
        applySqrtUInt16Scaled_sse4, applySqrtInt32ToInt16Scaled_sse4, applySqrtInt64ToInt16Scaled_sse4,
        applySqrtComplexInt16_sse4, applySqrtComplexInt16Scaled_sse4, applySqrtComplexInt16ScaledClamped_sse4};
    set.otherTypeStatistics = {computeStdDevDouble_sse4,  computeStdDevInt16Scaled_sse4, findMaxValueDouble_sse4,
                               findMinValueDouble_sse4,   findMaxValueInt16_sse4,        findMinValueInt16_sse4,
                               applyLookupTableUInt8_sse4};

    set.largeFft = {gatherRows_sse4,
                    scatterRows_sse4,
                    bitReverseSwapInPlaceComplexFloat_sse4,
                    bitReversePermuteInPlaceComplexFloat_sse4,
                    bitReversePermuteCopyComplexFloat_sse4,
                    radix8PassForward_sse4,
                    radix4PassForward_sse4,
                    radix8PassInverse_sse4,
                    radix4PassInverse_sse4,
                    copyBytes_sse4,
                    copyBytesKernel_sse4,
                    kCopyStreamingFloorSse4};
    // The symmetric clamps and magnitude floors in the family's places of
    // the absolute-value clamps; the 16-bit floor's rule is the uint16
    // symmetric clamp.
    set.elementThreshold = {clampLevelFloatInPlace_sse4,
                            clampLevelFloat_sse4,
                            clampLevelInt16_sse4,
                            clampLevelDouble_sse4,
                            clampLevelDoubleInPlace_sse4,
                            clampBelowInt32InPlace_sse4,
                            clampBelowInt32_sse4,
                            clampAboveInt32InPlace_sse4,
                            clampAboveInt32_sse4,
                            replaceBelowDouble_sse4,
                            replaceAboveDouble_sse4,
                            replaceBelowDoubleInPlace_sse4,
                            replaceAboveDoubleInPlace_sse4,
                            replaceBelowInt16_sse4,
                            replaceAboveInt16_sse4,
                            replaceOutsideFloatInPlace_sse4,
                            replaceOutsideFloat_sse4,
                            replaceOutsideDoubleInPlace_sse4,
                            replaceOutsideDouble_sse4,
                            replaceOutsideInt16InPlace_sse4,
                            replaceOutsideInt16_sse4,
                            replaceOutsideInt32InPlace_sse4,
                            replaceOutsideInt32_sse4,
                            clampSymmetricFloat_sse4,
                            clampSymmetricDouble_sse4,
                            clampSymmetricInt16_sse4,
                            clampSymmetricInt32_sse4,
                            raiseMagnitudeFloat_sse4,
                            raiseMagnitudeDouble_sse4,
                            [](const std::int16_t* pSrc, std::int16_t* pDst, int iLength, std::int16_t level) {
                                clampSymmetricUint16_sse4(reinterpret_cast<const std::uint16_t*>(pSrc),
                                                          reinterpret_cast<std::uint16_t*>(pDst), iLength,
                                                          static_cast<std::uint16_t>(level));
                            },
                            raiseMagnitudeInt32_sse4,
                            absDouble_sse4,
                            absInt16Saturated_sse4,
                            absInt32Saturated_sse4};
    set.complexThreshold = {clampMagnitudeComplexInt16_sse4,
                            clampMagnitudeComplexDouble_sse4,
                            clampMagnitudeComplexFloatInPlace_sse4,
                            clampMagnitudeComplexFloat_sse4,
                            replaceBelowComplexInt16_sse4,
                            replaceAboveComplexInt16_sse4,
                            replaceBelowComplexDoubleInPlace_sse4,
                            replaceAboveComplexDoubleInPlace_sse4,
                            replaceBelowComplexDouble_sse4,
                            replaceAboveComplexDouble_sse4,
                            replaceBelowComplexFloat_sse4,
                            replaceAboveComplexFloat_sse4,
                            computeMagnitudeSplitF64Kernel_sse4,
                            computeMagnitudeF64Kernel_sse4,
                            computeMagnitudeSplitKernel_sse4,
                            computeMagnitudeI16Kernel_sse4,
                            ComplexFloatClampGroups::afterDestinationHead,
                            false,
                            true};

    // The magnitudes and logarithms of other element types.
    set.logDouble = {applyLogF64Kernel_sse4, applyLogF64ToF32Kernel_sse4};
    set.logOutOfPlace = {[](const float* pSrc, float* pDst, int iCount, std::int32_t* pWork) {
        return applyLogOutOfPlaceKernel_sse4(pSrc, pDst, iCount, pWork);
    }};
    set.logScaled = {applyLogI32ScaledKernel_sse4,
                     applyLogI32ScaledInPlaceKernel_sse4,
                     applyLogI32ToI16ScaledKernel_sse4,
                     applyLogI16ScaledKernel_sse4,
                     applyLogI16ScaledInPlaceKernel_sse4,
                     makeScaleFactor_sse4,
                     true,
                     LogScaledWork::apartWhereRoomExponentsFirst};
    set.scaledMagnitude = {computeMagnitudeI16ScaledKernel_sse4, computeMagnitudeSplitI16ScaledKernel_sse4,
                           computeMagnitudeI32ScaledKernel_sse4};
    set.bitReversal = bitReversalFamily(kSse4BitReversals);
    set.splitRowCopy = {gatherRowsSplit_sse4, scatterRowsSplit_sse4};

    set.complexFftSplit = {complexFftRadixForwardSplit_sse4,
                           complexFftRadixInverseSplit_sse4,
                           complexFftRadixCoreForwardSplit_sse4,
                           complexFftRadixCoreInverseSplit_sse4,
                           complexFftRadixForward_sse4,
                           complexFftRadixInverse_sse4,
                           complexFftRadixCoreForward_sse4,
                           complexFftRadixCoreInverse_sse4,
                           buildRadixTwiddles_sse4,
                           17,
                           3};
    set.otherTypeExtremum = {minInt16Block_sse4, maxInt16Block_sse4, findFirstInt16_sse4, findMinIndexDouble_sse4,
                             findMaxIndexDouble_sse4};
    set.vectorNorm = {oneArrayNorm<normInfInt16_sse4>,
                      oneArrayNorm<normL1Int16_sse4>,
                      oneArrayNorm<normL2SquaredInt16_sse4>,
                      twoArrayNorm<normDiffInfInt16_sse4>,
                      twoArrayNorm<normDiffL1Int16_sse4>,
                      twoArrayNorm<normDiffL2SquaredInt16_sse4>,
                      oneArrayNorm<normInfFloat_sse4>,
                      oneArrayNorm<normL1Float_sse4>,
                      twoArrayNorm<normDiffInfFloat_sse4>,
                      twoArrayNorm<normDiffL1Float_sse4>,
                      twoArrayNorm<normDiffL2SquaredFloat_sse4>,
                      oneArrayNorm<normInfDouble_sse4>,
                      oneArrayNorm<normL1Double_sse4>,
                      oneArrayNorm<normL2SquaredDouble_sse4>,
                      twoArrayNorm<normDiffInfDouble_sse4>,
                      twoArrayNorm<normDiffL1Double_sse4>,
                      twoArrayNorm<normDiffL2SquaredDouble_sse4>};
    return set;
}

KernelSetDescriptor sse3Set()
{
    KernelSetDescriptor set =
        sseSinCosSet("sse3", sse3Available, {computeSinCos_sse3, sinCosElement_sse3, false, true});
    set.expLog = {applyExp_sse3, applyLog_sse3, applyExpKernel_sse3, applyLogKernel_sse3};
    // The square roots, standard deviations, extremes and lookup of other
    // element types, one body in both SSE sets.
    set.sqrtOtherTypes = {
        applySqrtDouble_sse3,       applySqrtComplexDouble_sse3,      applySqrtInt16Scaled_sse3,
        applySqrtUInt16Scaled_sse3, applySqrtInt32ToInt16Scaled_sse3, applySqrtInt64ToInt16Scaled_sse3,
        applySqrtComplexInt16_sse3, applySqrtComplexInt16Scaled_sse3, applySqrtComplexInt16ScaledClamped_sse3};
    set.otherTypeStatistics = {computeStdDevDouble_sse3,  computeStdDevInt16Scaled_sse3, findMaxValueDouble_sse3,
                               findMinValueDouble_sse3,   findMaxValueInt16_sse3,        findMinValueInt16_sse3,
                               applyLookupTableUInt8_sse3};

    // The set has no arithmetic on two arrays nor an addition of a
    // constant: those are the SSE4 set's, as the dispatch installs them, so
    // that the element-wise suites reach this set's other operations.
    set.elementwise = {add_sse4,
                       subtract_sse4,
                       multiply_sse4,
                       addConstant_sse4,
                       multiplyConstant_sse3,
                       replaceAbove_sse3,
                       replaceBelow_sse3,
                       applyAbs_sse3,
                       setZero_sse3,
                       replaceBelowKernel_sse3,
                       replaceAboveKernel_sse3,
                       applyAbsKernel_sse3};
    set.memory.zeroFillKernel = setZeroKernel_sse3;
    set.memory.setZeroBytes = setZeroBytes_sse3;
    // The split steps take no direction argument in this set.
    set.realFft = {realFftQuerySizes_sse3,
                   realFftSetup_sse3,
                   realFftForward_sse3,
                   realFftInverse_sse3,
                   29,
                   [](float* pSrcDst, int iNumComplex, int, const float* pTwiddles) {
                       realPostProcessForward_sse3(pSrcDst, iNumComplex, pTwiddles);
                   },
                   [](const float* pSrc, float* pDst, int iNumComplex, int, const float* pTwiddles) {
                       realPreProcessInverse_sse3(pSrc, pDst, iNumComplex, pTwiddles);
                   },
                   buildForwardPostTwiddles_sse3,
                   buildInversePreTwiddles_sse3,
                   19,
                   true};
    set.realFft.firstLargeOrder = 18;
    set.divideSqrt = {divide_sse3, divideKernel_sse3, applySqrt_sse3};
    set.complex = {computeMagnitude_sse3, computePhase_sse3, computePhaseSplitKernel_sse3};
    set.product.dotProduct = dotProduct_sse3;
    set.product.multiplySpectrum = multiplySpectrum_sse3;
    set.product.dotProductFloat = dotProductKernel_sse3;
    set.product.multiplyInPlaceComplexFloat = multiplySpectrumKernel_sse3;
    set.product.multiplyComplexFloat = multiplyComplexFloat_sse3;
    set.product.dotLoadsUnaligned = true;
    set.sum = {computeMean_sse3, computeStdDev_sse3, nullptr, computeNorm_sse3, computeNormKernel_sse3};
    set.extremum = {findMax_sse3, findMin_sse3, nullptr,         nullptr,           findMaxValue_sse3, findMinValue_sse3,
                    nullptr,      nullptr,      nullptr,         nullptr,           takeMax_sse3,      takeMaxKernel_sse3,
                    takeMin_sse3, true};
    set.sseShared = {divideLoop_sse3,
                     applySqrtLoop_sse3,
                     sumByHint_sse3,
                     sumFloatsBlocked_sse3,
                     sumFloatsDouble_sse3,
                     stdDevBlocked_sse3,
                     stdDevDoubleSums_sse3,
                     maxValueKernel_sse3,
                     minValueKernel_sse3,
                     sumComplexFloatBlocked_sse3,
                     sumComplexFloatDouble_sse3,
                     sumComplexDouble_sse3};
    set.elementThreshold = {clampAtLevelInPlace_sse3,
                            clampAtLevel_sse3,
                            clampAtLevelInt16_sse3,
                            clampAtLevelDouble_sse3,
                            clampAtLevelInPlaceDouble_sse3,
                            clampBelowInPlaceInt32_sse3,
                            clampBelowInt32_sse3,
                            clampAboveInPlaceInt32_sse3,
                            clampAboveInt32_sse3,
                            replaceBelowDouble_sse3,
                            replaceAboveDouble_sse3,
                            replaceBelowInPlaceDouble_sse3,
                            replaceAboveInPlaceDouble_sse3,
                            replaceBelowInt16_sse3,
                            replaceAboveInt16_sse3,
                            replaceOutsideInPlace_sse3,
                            replaceOutside_sse3,
                            replaceOutsideInPlaceDouble_sse3,
                            replaceOutsideDouble_sse3,
                            replaceOutsideInPlaceInt16_sse3,
                            replaceOutsideInt16_sse3,
                            replaceOutsideInPlaceInt32_sse3,
                            replaceOutsideInt32_sse3,
                            clampAbsAbove_sse3,
                            clampAbsAboveDouble_sse3,
                            clampAbsAboveInt16_sse3,
                            clampAbsAboveInt32_sse3,
                            clampAbsBelow_sse3,
                            clampAbsBelowDouble_sse3,
                            clampAbsBelowInt16_sse3,
                            clampAbsBelowInt32_sse3,
                            applyAbsDouble_sse3,
                            applyAbsInt16_sse3,
                            applyAbsInt32_sse3};
    set.complexThreshold = {clampMagnitudeComplexInt16_sse3,
                            clampMagnitudeComplexDouble_sse3,
                            clampMagnitudeInPlaceComplexFloat_sse3,
                            clampMagnitudeComplexFloat_sse3,
                            replaceMagnitudeBelowComplexInt16_sse3,
                            replaceMagnitudeAboveComplexInt16_sse3,
                            replaceMagnitudeBelowInPlaceComplexDouble_sse3,
                            replaceMagnitudeAboveInPlaceComplexDouble_sse3,
                            replaceMagnitudeBelowComplexDouble_sse3,
                            replaceMagnitudeAboveComplexDouble_sse3,
                            replaceMagnitudeBelowComplexFloat_sse3,
                            replaceMagnitudeAboveComplexFloat_sse3,
                            computeMagnitudeSplitDouble_sse3,
                            computeMagnitudeComplexDouble_sse3,
                            computeMagnitudeSplit_sse3,
                            computeMagnitudeComplexInt16_sse3};
    set.otherTypeExtremum = {blockMinInt16_sse3, blockMaxInt16_sse3, findValueIndexInt16_sse3, findMinDouble_sse3,
                             findMaxDouble_sse3};
    set.dotProducts = {dotProductToDouble_sse3,
                       dotProductRealComplexToDouble_sse3,
                       dotProductComplexFloatToDouble_sse3,
                       dotProductRealComplex_sse3,
                       dotProductComplexFloat_sse3,
                       dotProductDouble_sse3,
                       dotProductRealComplexDouble_sse3,
                       dotProductComplexDouble_sse3,
                       dotProductInt32Scaled_sse3,
                       dotProductRealComplexInt32Scaled_sse3,
                       dotProductComplexInt32Scaled_sse3,
                       dotProductInt16Int32Scaled_sse3,
                       dotProductInt16ToInt64_sse3,
                       dotProductRealComplexInt16ToInt64_sse3,
                       dotProductComplexInt16ToInt64_sse3,
                       dotProductInt16ToInt64Direct_sse3};
    set.vectorNorm = {maxAbsInt16_sse3,
                      sumAbsInt16_sse3,
                      sumSquaresInt16_sse3,
                      maxAbsDiffInt16_sse3,
                      sumAbsDiffInt16_sse3,
                      sumSquaredDiffInt16_sse3,
                      maxAbs_sse3,
                      sumAbs_sse3,
                      maxAbsDiff_sse3,
                      sumAbsDiff_sse3,
                      sumSquaredDiff_sse3,
                      maxAbsDouble_sse3,
                      sumAbsDouble_sse3,
                      sumSquaresDouble_sse3,
                      maxAbsDiffDouble_sse3,
                      sumAbsDiffDouble_sse3,
                      sumSquaredDiffDouble_sse3};

    // The divisions of other element types and the sums.
    set.floatDivision = {divideConstantBy_sse3, divideComplexFloat_sse3, divideDouble_sse3, divideComplexDouble_sse3};
    set.scaledDivision = {divideInt32Scaled_sse3,
                          divideInt16Scaled_sse3,
                          divideComplexInt16Scaled_sse3,
                          divideUInt8Scaled_sse3,
                          divideInt32ByInt16Scaled_sse3,
                          divideByConstantInt16Scaled_sse3,
                          divideByConstantComplexInt16Scaled_sse3,
                          divideByConstantUInt8Scaled_sse3,
                          divideConstantByUInt16_sse3,
                          false};
    set.scaledSum = {sumDouble_sse3, sumInt16_sse3, sumComplexInt16_sse3, roundToInt32Scaled_sse3,
                     roundPairToInt32Scaled_sse3};
    // The small-order FFT codelets (baseline code).
    {
        using enum SmallFftScalePoint;
        set.smallFft = {realFftHandlerTables_sse3.forward,
                        realFftHandlerTables_sse3.inverse,
                        5,
                        {outputs, outputs, outputs, outputs, outputs, outputs}};
    }
    set.largeFft = {gatherRows_sse3,
                    scatterRows_sse3,
                    bitReverseSwapInPlaceComplexFloat_sse3,
                    bitReversePermuteInPlaceComplexFloat_sse3,
                    bitReversePermuteCopyComplexFloat_sse3,
                    radix8PassForward_sse3,
                    radix4PassForward_sse3,
                    radix8PassInverse_sse3,
                    radix4PassInverse_sse3,
                    copyBytes_sse3,
                    copyBytesKernel_sse3,
                    kCopyStreamingFloorSse3};
    // The kernels for other element types (baseline code).
    set.logDouble = {computeLogDouble_sse3, computeLogDoubleToFloat_sse3};
    set.logOutOfPlace = {computeLog_sse3};
    set.logScaled = {computeLogInt32Scaled_sse3,
                     computeLogInPlaceInt32Scaled_sse3,
                     computeLogInt32ToInt16Scaled_sse3,
                     computeLogInt16Scaled_sse3,
                     computeLogInPlaceInt16Scaled_sse3,
                     scaleFactorToFloat_sse3,
                     true,
                     LogScaledWork::apartWhereRoom};
    set.scaledMagnitude = {computeMagnitudeComplexInt16Scaled_sse3, computeMagnitudeSplitInt16Scaled_sse3,
                           computeMagnitudeComplexInt32Scaled_sse3};
    set.bitReversal = bitReversalFamily(kSse3BitReversals);
    set.splitRowCopy = {gatherRowsSplit_sse3, scatterRowsSplit_sse3};
    set.complexFftSplit = {complexFftRadixForwardSplit_sse3,
                           complexFftRadixInverseSplit_sse3,
                           [](float* pRe, float* pIm, std::int64_t iNumComplex, const float* pTwiddles, float* pWork) {
                               complexFftRadixForwardPermutedSplit_sse3(pRe, pIm, static_cast<int>(iNumComplex),
                                                                        pTwiddles, pWork);
                           },
                           [](float* pRe, float* pIm, std::int64_t iNumComplex, const float* pTwiddles, float* pWork) {
                               complexFftRadixInversePermutedSplit_sse3(pRe, pIm, static_cast<int>(iNumComplex),
                                                                        pTwiddles, pWork);
                           },
                           complexFftRadixForward_sse3,
                           complexFftRadixInverse_sse3,
                           complexFftRadixForwardPermuted_sse3,
                           complexFftRadixInversePermuted_sse3,
                           buildRadixTwiddles_sse3,
                           15,
                           4};
    return set;
}
} // namespace

const std::vector<KernelSetDescriptor>& kernelSets()
{
    static const std::vector<KernelSetDescriptor> sets = {avxSet()};
    return sets;
}

const std::vector<KernelSetDescriptor>& kernelSetsSoFar()
{
    static const std::vector<KernelSetDescriptor> sets = {
        avxSet(),
        sse4Set(),
        sse3Set(),
    };
    return sets;
}

std::vector<KernelSetDescriptor> kernelSetsWith(bool (*has)(const KernelSetDescriptor& set))
{
    std::vector<KernelSetDescriptor> sets;
    for (const KernelSetDescriptor& set : kernelSetsSoFar())
        if (has(set))
            sets.push_back(set);
    return sets;
}

void PrintTo(const KernelSetDescriptor& set, std::ostream* os)
{
    *os << set.name;
}

std::string kernelSetName(const ::testing::TestParamInfo<KernelSetDescriptor>& info)
{
    return info.param.name;
}

void KernelSetTest::SetUp()
{
    KernelTest::SetUp();
    if (!set().runsHere())
        GTEST_SKIP() << "this processor does not run the " << set().name << " set";
}
