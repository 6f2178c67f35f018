// Built for baseline x86-64: the SSE3 set's scaled integer logarithms over
// SSE2, from the shared body, each keeping its two-pass blocks where its
// work area and destination leave room.

#include "kernels/sse3/KernelSet.h"

#include "kernels/sse3/LogScaledKernels.h"

#include "kernels/shared/LogScaledInt.inc"

int computeLogInt32Scaled_sse3(const std::int32_t* pSrc, std::int32_t* pDst, int iLength, const float* pScale,
                               void* pWork)
{
    // Destination elements are as wide as floats, so they can hold the reduced values until the
    // results replace them; pWork then needs only the exponents.
    return logScaledIntBody<LogKeep::exponentsInWorkReducedInDestination>(pSrc, pDst, iLength, *pScale, pWork,
                                                                          logScaledPairTakesBody(pSrc, pDst, iLength));
}

int computeLogInPlaceInt32Scaled_sse3(std::int32_t* pSrcDst, int iLength, const float* pScale, void* pWork)
{
    // One array is both input and output, so both intermediates stay in pWork, and testing the
    // source covers the destination too.
    return logScaledIntBody<LogKeep::blocksExponentsFirst>(pSrcDst, pSrcDst, iLength, *pScale, pWork,
                                                           logScaledSourceTakesBody(pSrcDst, iLength));
}

int computeLogInt32ToInt16Scaled_sse3(const std::int32_t* pSrc, std::int16_t* pDst, int iLength, int iScaleFactor,
                                      void* pWork)
{
    // A 16-bit element can hold an exponent but not a reduced float. The destination advances 2
    // bytes for every 4 of the source, so the two cannot keep a common offset within 16 bytes.
    return logScaledIntBody<LogKeep::exponentsInDestinationReducedInWork>(
        pSrc, pDst, iLength, scaleFactorToMultiplier(iScaleFactor), pWork, logScaledSourceTakesBody(pSrc, iLength));
}

int computeLogInt16Scaled_sse3(const std::int16_t* pSrc, std::int16_t* pDst, int iLength, int iScaleFactor, void* pWork)
{
    // Equal element widths keep the arrays' relative offset constant, so the pair can be tested
    // once.
    return logScaledIntBody<LogKeep::exponentsInDestinationReducedInWork>(
        pSrc, pDst, iLength, scaleFactorToMultiplier(iScaleFactor), pWork, logScaledPairTakesBody(pSrc, pDst, iLength));
}

int computeLogInPlaceInt16Scaled_sse3(std::int16_t* pSrcDst, int iLength, int iScaleFactor, void* pWork)
{
    return logScaledIntBody<LogKeep::blocksReducedFirst>(pSrcDst, pSrcDst, iLength,
                                                         scaleFactorToMultiplier(iScaleFactor), pWork,
                                                         logScaledSourceTakesBody(pSrcDst, iLength));
}

void scaleFactorToFloat_sse3(int iScaleFactor, float* pOut)
{
    // For a factor of 3, 0x3F800000 - 0x01800000 = 0x3E000000, which is 0.125. The 16-bit kernels
    // use the same helper, so they scale by this very value.
    storeElement(pOut, 0, scaleFactorToMultiplier(iScaleFactor));
}
