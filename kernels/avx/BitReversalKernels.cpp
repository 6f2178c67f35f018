// Built with -mavx: only functions of internal linkage besides the declared
// kernels (kernels/CMakeLists.txt). The moves are the SSE sets' own, in
// their VEX forms.

#include "kernels/avx/BitReversalKernels.h"

#include "kernels/shared/BitReversalMoves.inc"

#include <cstdint>

// The template argument is the size in bytes of the element moved as a unit: 4 for a float, 8 for
// a complex float or a double, 16 for a complex double. It must match the data, or values would be
// torn apart or moved in the wrong groups.
void bitReverseIndexedFloatInPlace_avx(float* pData, std::int64_t iLength, const std::int32_t* pIndex)
{
    bitReversal::permuteByIndexInPlace<4>(pData, iLength, pIndex);
}

void bitReverseIndexedFloat_avx(const float* pSrc, float* pDst, std::int64_t iLength, const std::int32_t* pIndex)
{
    bitReversal::permuteByIndexCopy<4>(pSrc, pDst, iLength, pIndex);
}

// One unit is a whole (re, im) pair of floats, so the two parts stay together.
void bitReverseIndexedComplexInPlace_avx(float* pData, std::int64_t iLength, const std::int32_t* pIndex)
{
    bitReversal::permuteByIndexInPlace<8>(pData, iLength, pIndex);
}

void bitReverseIndexedComplex_avx(const float* pSrc, float* pDst, std::int64_t iLength, const std::int32_t* pIndex)
{
    bitReversal::permuteByIndexCopy<8>(pSrc, pDst, iLength, pIndex);
}

void bitReverseIndexedDoubleInPlace_avx(double* pData, std::int64_t iLength, const std::int32_t* pIndex)
{
    // A double is as wide as a complex float, and reordering depends on width, not on meaning, so
    // the 8-byte version serves both.
    bitReverseIndexedComplexInPlace_avx(reinterpret_cast<float*>(pData), iLength, pIndex);
}

void bitReverseIndexedDouble_avx(const double* pSrc, double* pDst, std::int64_t iLength, const std::int32_t* pIndex)
{
    bitReverseIndexedComplex_avx(reinterpret_cast<const float*>(pSrc), reinterpret_cast<float*>(pDst), iLength, pIndex);
}

void bitReverseIndexedComplexDoubleInPlace_avx(double* pData, std::int64_t iLength, const std::int32_t* pIndex)
{
    bitReversal::permuteByIndexInPlace<16>(pData, iLength, pIndex);
}

void bitReverseIndexedComplexDouble_avx(const double* pSrc, double* pDst, std::int64_t iLength,
                                        const std::int32_t* pIndex)
{
    bitReversal::permuteByIndexCopy<16>(pSrc, pDst, iLength, pIndex);
}

// Swap lists go to templates separate from those for index tables, so a caller must pair each
// table with its own function family.
void bitReverseSwapListFloatInPlace_avx(float* pData, std::int64_t iLength, const std::int32_t* pSwapList)
{
    bitReversal::permuteBySwapListInPlace<4>(pData, iLength, pSwapList);
}

void bitReverseSwapListFloat_avx(const float* pSrc, float* pDst, std::int64_t iLength, const std::int32_t* pSwapList)
{
    bitReversal::permuteBySwapListCopy<4>(pSrc, pDst, iLength, pSwapList);
}

void bitReverseSwapListInt64InPlace_avx(std::int64_t* pData, std::int64_t iLength, const std::int32_t* pSwapList)
{
    bitReversal::permuteBySwapListInPlace<8>(pData, iLength, pSwapList);
}

void bitReverseSwapListDoubleInPlace_avx(double* pData, std::int64_t iLength, const std::int32_t* pSwapList)
{
    // Passes the doubles on as 64-bit integers of equal size; the values are reordered, not
    // converted.
    bitReverseSwapListInt64InPlace_avx(reinterpret_cast<std::int64_t*>(pData), iLength, pSwapList);
}

void bitReverseSwapListComplex_avx(const float* pSrc, float* pDst, std::int64_t iLength, const std::int32_t* pSwapList)
{
    bitReversal::permuteBySwapListCopy<8>(pSrc, pDst, iLength, pSwapList);
}

// Here 16 bytes cover both doubles of a complex value, which therefore travel together.
void bitReverseSwapListComplexDoubleInPlace_avx(double* pData, std::int64_t iLength, const std::int32_t* pSwapList)
{
    bitReversal::permuteBySwapListInPlace<16>(pData, iLength, pSwapList);
}
