// Built with -mavx: the AVX set's scaled integer logarithms (VEX-encoded),
// from the shared body.

#include "kernels/avx/KernelSet.h"

#include "kernels/avx/LogScaledKernels.h"

#include "kernels/shared/LogScaledInt.inc"

// The multiplier is read before the body runs, so pMultiplier must be readable even for a count of
// 0.
int logScaledInt32_avx(const std::int32_t* pSrc, std::int32_t* pDst, int iCount, const float* pMultiplier,
                       void* pScratch)
{
    return logScaledIntBody<LogKeep::blocksExponentsFirst>(pSrc, pDst, iCount, *pMultiplier, pScratch,
                                                           logScaledPairTakesBody(pSrc, pDst, iCount));
}

// Source and destination are one array, so testing the source's address settles the path for both.
int logScaledInPlaceInt32_avx(std::int32_t* pSrcDst, int iCount, const float* pMultiplier, void* pScratch)
{
    return logScaledIntBody<LogKeep::blocksExponentsFirst>(pSrcDst, pSrcDst, iCount, *pMultiplier, pScratch,
                                                           logScaledSourceTakesBody(pSrcDst, iCount));
}

// A large negative factor saturates: scaleFactor = -13 gives v = 8192, and x = 100 then gives 8192
// * 4.60517, about 37726, stored as 32767.
int logScaledInt32ToInt16_avx(const std::int32_t* pSrc, std::int16_t* pDst, int iCount, int scaleFactor, void* pScratch)
{
    return logScaledIntBody<LogKeep::blocksExponentsFirst>(pSrc, pDst, iCount, scaleFactorToMultiplier(scaleFactor),
                                                           pScratch, logScaledSourceTakesBody(pSrc, iCount));
}

// With scaleFactor = -3, v is 8, and x = 100 gives 8 * 4.605 = 36.84, stored as 37.
int logScaledInt16_avx(const std::int16_t* pSrc, std::int16_t* pDst, int iCount, int scaleFactor, void* pScratch)
{
    return logScaledIntBody<LogKeep::blocksExponentsFirst>(pSrc, pDst, iCount, scaleFactorToMultiplier(scaleFactor),
                                                           pScratch, logScaledPairTakesBody(pSrc, pDst, iCount));
}

int logScaledInPlaceInt16_avx(std::int16_t* pSrcDst, int iCount, int scaleFactor, void* pScratch)
{
    return logScaledIntBody<LogKeep::blocksExponentsFirst>(pSrcDst, pSrcDst, iCount,
                                                           scaleFactorToMultiplier(scaleFactor), pScratch,
                                                           logScaledSourceTakesBody(pSrcDst, iCount));
}

// Uses the same conversion as the members that take a scale factor, so its result passed to
// logScaledInt32_avx scales alike: 3 gives 0x3F800000 - 0x01800000 = 0x3E000000, which is 0.125.
void scaleFactorMultiplier_avx(int scaleFactor, float* pDst)
{
    storeElement(pDst, 0, scaleFactorToMultiplier(scaleFactor));
}
