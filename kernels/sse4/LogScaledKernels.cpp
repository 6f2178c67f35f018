// Built with -msse4.2: the SSE4 set's scaled integer logarithms from the
// shared body, each keeping its two-pass blocks where its work area and
// destination leave room; both in-place members keep a block's exponents
// before its reduced values.

#include "kernels/sse4/KernelSet.h"

#include "kernels/sse4/LogScaledKernels.h"

#include "kernels/shared/LogScaledInt.inc"

// These logarithms all run one shared body and differ in where a block's intermediates wait
// between the passes, how the multiplier is obtained and which alignment test admits the two-pass
// path.
int applyLogI32ScaledKernel_sse4(const std::int32_t* pSrc, std::int32_t* pDst, int iCount, const float* pFactor,
                                 void* pScratch)
{
    return logScaledIntBody<LogKeep::exponentsInWorkReducedInDestination>(pSrc, pDst, iCount, *pFactor, pScratch,
                                                                          logScaledPairTakesBody(pSrc, pDst, iCount));
}

int applyLogI32ScaledInPlaceKernel_sse4(std::int32_t* pSrcDst, int iCount, const float* pFactor, void* pScratch)
{
    // Source and destination are one array, so its alignment alone is tested and pScratch holds
    // both intermediates: 96 two-pass elements need 32 + 8 * 96 = 800 bytes.
    return logScaledIntBody<LogKeep::blocksExponentsFirst>(pSrcDst, pSrcDst, iCount, *pFactor, pScratch,
                                                           logScaledSourceTakesBody(pSrcDst, iCount));
}

int applyLogI32ToI16ScaledKernel_sse4(const std::int32_t* pSrc, std::int16_t* pDst, int iCount, int iScaleFactor,
                                      void* pScratch)
{
    // A 16-bit slot holds an exponent but not a float, so the reduced values go to pScratch. A
    // head of 3 elements moves pSrc 12 bytes but pDst 6, so a shared offset would not last.
    return logScaledIntBody<LogKeep::exponentsInDestinationReducedInWork>(
        pSrc, pDst, iCount, scaleFactorToMultiplier(iScaleFactor), pScratch, logScaledSourceTakesBody(pSrc, iCount));
}

int applyLogI16ScaledKernel_sse4(const std::int16_t* pSrc, std::int16_t* pDst, int iCount, int iScaleFactor,
                                 void* pScratch)
{
    // Equal element widths keep a shared offset through the head, hence the pair test.
    return logScaledIntBody<LogKeep::exponentsInDestinationReducedInWork>(
        pSrc, pDst, iCount, scaleFactorToMultiplier(iScaleFactor), pScratch,
        logScaledPairTakesBody(pSrc, pDst, iCount));
}

int applyLogI16ScaledInPlaceKernel_sse4(std::int16_t* pSrcDst, int iCount, int iScaleFactor, void* pScratch)
{
    return logScaledIntBody<LogKeep::blocksExponentsFirst>(pSrcDst, pSrcDst, iCount,
                                                           scaleFactorToMultiplier(iScaleFactor), pScratch,
                                                           logScaledSourceTakesBody(pSrcDst, iCount));
}

void makeScaleFactor_sse4(int n, float* pOut)
{
    // For n = 3, 0x3F800000 - 3 * 2^23 = 0x3E000000, which is 0.125.
    storeElement(pOut, 0, scaleFactorToMultiplier(n));
}
