// Built with -mavx: only functions of internal linkage besides the declared
// kernels, and no header that could bring an inline function (see
// kernels/CMakeLists.txt).

#include "kernels/avx/KernelSet.h"

#include "kernels/avx/ProductKernels.h"

#include "kernels/shared/DotProduct.inc"

#include <immintrin.h>

#include <cstdint>
#include <cstring>

namespace
{
// ---- Complex products ----

// a * b for the four pairs of each: the real parts of b duplicated times a,
// and the imaginary parts duplicated times a with its parts swapped,
// subtracted in the real lanes and added in the imaginary ones.
__m256 complexProduct(__m256 a, __m256 b)
{
    const __m256 realParts = _mm256_mul_ps(a, _mm256_moveldup_ps(b));                           // ar * br, ai * br
    const __m256 crossParts = _mm256_mul_ps(_mm256_permute_ps(a, 0xB1), _mm256_movehdup_ps(b)); // ai * bi, ar * bi
    return _mm256_addsub_ps(realParts, crossParts);
}

void complexProductPair(const float* a, const float* b, float* dst, std::int64_t k)
{
    const float ar = loadElement(a, 2 * k);
    const float ai = loadElement(a, 2 * k + 1);
    const float br = loadElement(b, 2 * k);
    const float bi = loadElement(b, 2 * k + 1);
    storeElement(dst, 2 * k, ar * br - ai * bi);
    storeElement(dst, 2 * k + 1, ai * br + ar * bi);
}

// Loads and stores chosen once by the pointers' alignment; there is no
// head, so each keeps it for the whole call.
template <bool Aligned>
void complexProducts(const float* a, const float* b, float* dst, std::int64_t pairs)
{
    std::int64_t k = 0;
    for (; pairs - k >= 4; k += 4)
    {
        const __m256 x = Aligned ? _mm256_load_ps(a + 2 * k) : _mm256_loadu_ps(a + 2 * k);
        const __m256 y = Aligned ? _mm256_load_ps(b + 2 * k) : _mm256_loadu_ps(b + 2 * k);
        if (Aligned)
            _mm256_store_ps(dst + 2 * k, complexProduct(x, y));
        else
            _mm256_storeu_ps(dst + 2 * k, complexProduct(x, y));
    }
    for (; k < pairs; ++k)
        complexProductPair(a, b, dst, k);
}

void multiplyComplex(const float* a, const float* b, float* dst, std::int64_t pairs)
{
    if (((address(a) | address(b) | address(dst)) & 31) == 0)
        complexProducts<true>(a, b, dst, pairs);
    else
        complexProducts<false>(a, b, dst, pairs);
}
} // namespace

KernelStatus multiplySpectrum_avx(const float* pSrc, float* pSrcDst, int iLength)
{
    if (pSrc == nullptr || pSrcDst == nullptr)
        return kernelNullPointer;
    if (iLength <= 0)
        return kernelBadLength;
    storeElement(pSrcDst, 0, loadElement(pSrcDst, 0) * loadElement(pSrc, 0));
    int first = 1;
    if (iLength % 2 == 0)
    {
        storeElement(pSrcDst, 1, loadElement(pSrcDst, 1) * loadElement(pSrc, 1));
        first = 2;
    }
    const unsigned pairs = static_cast<unsigned>((iLength - first) / 2);
    if (pairs != 0)
        multiplyInPlaceComplexFloat_avx(pSrc + first, pSrcDst + first, pairs);
    return kernelOk;
}

void multiplyInPlaceComplexFloat_avx(const float* pSrc, float* pSrcDst, unsigned iCount)
{
    multiplyComplex(pSrc, pSrcDst, pSrcDst, iCount);
}

void multiplyComplexFloat_avx(const float* pSrc1, const float* pSrc2, float* pDst, unsigned iCount)
{
    multiplyComplex(pSrc1, pSrc2, pDst, iCount);
}
