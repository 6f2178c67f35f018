// Built with -mavx: only functions of internal linkage besides the declared
// kernels, and no header that could bring an inline function (see
// kernels/CMakeLists.txt).

#include "kernels/avx/DivideSqrtKernels.h"

#include "kernels/avx/Vec.h"
#include "kernels/common/KernelHelpers.h"

#include <immintrin.h>

#include <cstdint>
#include <cstring>

namespace
{
constexpr std::uint32_t kSignBit = 0x80000000u;
constexpr std::uint32_t kInfinityBits = 0x7F800000u;
// The quotient of a zero divisor with a zero or NaN dividend.
constexpr std::uint32_t kZeroDivisorNanBits = 0x7FBFFFFFu;

// MXCSR fields.
constexpr unsigned kInvalidFlag = 0x01;
constexpr unsigned kDenormalFlag = 0x02;
constexpr unsigned kDivideByZeroFlag = 0x04;
constexpr unsigned kOverflowFlag = 0x08;
constexpr unsigned kUnderflowFlag = 0x10;
constexpr unsigned kPrecisionFlag = 0x20;
constexpr unsigned kAllMasks = 0x1F80;
constexpr unsigned kControlBits = 0xFFC0; // masks, rounding, flush-to-zero, denormals-are-zero

__m256 bitsVector(std::uint32_t bits)
{
    return _mm256_castsi256_ps(_mm256_set1_epi32(static_cast<int>(bits)));
}

// ---- Division ----

// A group with a lane the estimate cannot serve or a zero divisor. Zero
// divisors are marked and computed as divisors of 1.0 (their lanes then get
// the fixed special values); the other marked lanes take the IEEE quotient.
__m256 divideRareGroup(__m256 d, __m256 x, __m256 q, __m256 abnormal, int& zeroLanes)
{
    const __m256 zero = _mm256_setzero_ps();
    const __m256 infinity = bitsVector(kInfinityBits);
    const __m256 zeroDivisor = _mm256_cmp_ps(d, zero, _CMP_EQ_OQ);
    d = vec::select(zeroDivisor, _mm256_set1_ps(1.0f), d);
    q = vec::select(_mm256_andnot_ps(zeroDivisor, abnormal), _mm256_div_ps(x, d), q);
    if (const int lanes = _mm256_movemask_ps(zeroDivisor); lanes != 0)
    {
        const __m256 zeroOrNanDividend = _mm256_cmp_ps(x, zero, _CMP_EQ_UQ);
        const __m256 signedInfinity = _mm256_or_ps(_mm256_and_ps(x, bitsVector(kSignBit)), infinity);
        const __m256 special = vec::select(zeroOrNanDividend, bitsVector(kZeroDivisorNanBits), signedInfinity);
        q = vec::select(zeroDivisor, special, q);
        zeroLanes |= lanes;
    }
    return q;
}

// Eight quotients x / d; the lanes with a zero divisor are added to
// zeroLanes. Inlined into every loop, so that its constants stay in
// registers.
[[gnu::always_inline]] inline __m256 divideGroup(__m256 d, __m256 x, int& zeroLanes)
{
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 half = _mm256_set1_ps(0.5f);
    const __m256 magnitude = bitsVector(~kSignBit);
    const __m256 infinity = bitsVector(kInfinityBits);

    const __m256 r = _mm256_rcp_ps(d);
    const __m256 e = _mm256_sub_ps(one, _mm256_mul_ps(d, r));
    const __m256 q0 = _mm256_mul_ps(r, x);
    const __m256 q = _mm256_add_ps(q0, _mm256_mul_ps(_mm256_add_ps(_mm256_mul_ps(q0, e), q0), e));

    // Where the estimate cannot serve, the correction gives 0 or NaN: those
    // lanes take the exact quotient. An estimate of 0 or infinity is the one
    // whose e is 1, infinite or NaN; every other one is within 1.5 * 2^-12 of
    // 1 / d, so |e| < 0.5 tells the two apart in one comparison. A q0 that is
    // not finite (an infinite dividend, or a quotient at the top of the
    // range) is the other case. A zero divisor's estimate is infinite too, so
    // the one test also finds the rare groups that hold a zero divisor.
    const __m256 abnormal = _mm256_or_ps(_mm256_cmp_ps(_mm256_and_ps(e, magnitude), half, _CMP_NLT_UQ),
                                         _mm256_cmp_ps(_mm256_and_ps(q0, magnitude), infinity, _CMP_NLT_UQ));
    if (_mm256_movemask_ps(abnormal) == 0)
        return q;
    return divideRareGroup(d, x, q, abnormal, zeroLanes);
}

// count (1..7) quotients through a local group whose other lanes hold 1.0.
void dividePartial(const float* pDivisor, const float* pDividend, float* pDst, int count, int& zeroLanes)
{
    alignas(32) float divisors[8] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    alignas(32) float dividends[8] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    const std::size_t bytes = sizeof(float) * static_cast<std::size_t>(count);
    std::memcpy(divisors, pDivisor, bytes);
    std::memcpy(dividends, pDividend, bytes);
    alignas(32) float quotients[8];
    _mm256_store_ps(quotients, divideGroup(_mm256_load_ps(divisors), _mm256_load_ps(dividends), zeroLanes));
    std::memcpy(pDst, quotients, bytes);
}

template <bool AlignedDst>
void divideEight(const float* pDivisor, const float* pDividend, float* pDst, int& zeroLanes)
{
    const __m256 q = divideGroup(_mm256_loadu_ps(pDivisor), _mm256_loadu_ps(pDividend), zeroLanes);
    if constexpr (AlignedDst)
        _mm256_store_ps(pDst, q);
    else
        _mm256_storeu_ps(pDst, q);
}

// ---- Square root ----

// The register is read and written through volatile asm with a memory
// clobber: the loads and stores of the elements, and so the arithmetic
// between them, cannot move across these points.
unsigned readMxcsr()
{
    unsigned value;
    asm volatile("vstmxcsr %0" : "=m"(value) : : "memory");
    return value;
}

void writeMxcsr(unsigned value)
{
    asm volatile("vldmxcsr %0" : : "m"(value) : "memory");
}

int negativeLanes(__m256 x)
{
    return _mm256_movemask_ps(_mm256_cmp_ps(x, _mm256_setzero_ps(), _CMP_LT_OQ));
}

int sqrtOneExact(const float* pSrc, float* pDst)
{
    float x;
    std::memcpy(&x, pSrc, sizeof x);
    const float root = _mm_cvtss_f32(_mm_sqrt_ss(_mm_set_ss(x)));
    std::memcpy(pDst, &root, sizeof root);
    return x < 0.0f;
}

int sqrtEightExact(const float* pSrc, float* pDst)
{
    const __m256 x = _mm256_loadu_ps(pSrc);
    _mm256_storeu_ps(pDst, _mm256_sqrt_ps(x));
    return negativeLanes(x);
}

// 32 elements into a 32-byte aligned destination: r the estimate of
// 1 / sqrt(x), y = x * r, root (r * y - 3) * (y * -0.5). Zero, negative,
// infinite and NaN inputs make some y * -0.5 NaN, subnormal ones (whose
// estimate is infinite) make it infinite: such a block is done exactly.
[[gnu::always_inline]] inline int sqrtBlock(const float* pSrc, float* pDst)
{
    const __m256 three = _mm256_set1_ps(3.0f);
    const __m256 minusHalf = _mm256_set1_ps(-0.5f);
    const __m256 magnitude = bitsVector(~kSignBit);
    const __m256 infinity = bitsVector(kInfinityBits);

    __m256 x[4];
    __m256 root[4];
    __m256 unusable = _mm256_setzero_ps();
    for (int k = 0; k < 4; ++k)
    {
        x[k] = _mm256_loadu_ps(pSrc + 8 * k);
        const __m256 r = _mm256_rsqrt_ps(x[k]);
        const __m256 y = _mm256_mul_ps(x[k], r);
        const __m256 halfY = _mm256_mul_ps(y, minusHalf);
        root[k] = _mm256_mul_ps(_mm256_sub_ps(_mm256_mul_ps(r, y), three), halfY);
        unusable = _mm256_or_ps(unusable, _mm256_cmp_ps(_mm256_and_ps(halfY, magnitude), infinity, _CMP_NLT_UQ));
    }
    int negative = 0;
    if (_mm256_movemask_ps(unusable) != 0)
    {
        for (int k = 0; k < 4; ++k)
        {
            root[k] = _mm256_sqrt_ps(x[k]);
            negative |= negativeLanes(x[k]);
        }
    }
    for (int k = 0; k < 4; ++k)
        _mm256_store_ps(pDst + 8 * k, root[k]);
    return negative;
}

// The last count (below 32) elements, exactly.
int sqrtTailExact(const float* pSrc, float* pDst, int count)
{
    int negative = 0;
    for (int step = 16; step >= 8; step -= 8)
    {
        if (count >= step)
        {
            for (int k = 0; k < step; k += 8)
                negative |= sqrtEightExact(pSrc + k, pDst + k);
            pSrc += step;
            pDst += step;
            count -= step;
        }
    }
    if (count >= 4)
    {
        const __m128 x = _mm_loadu_ps(pSrc);
        _mm_storeu_ps(pDst, _mm_sqrt_ps(x));
        negative |= _mm_movemask_ps(_mm_cmplt_ps(x, _mm_setzero_ps()));
        pSrc += 4;
        pDst += 4;
        count -= 4;
    }
    if (count >= 2)
    {
        const __m128 x = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(pSrc)));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(pDst), _mm_castps_si128(_mm_sqrt_ps(x)));
        negative |= _mm_movemask_ps(_mm_cmplt_ps(x, _mm_setzero_ps())) & 3;
        pSrc += 2;
        pDst += 2;
        count -= 2;
    }
    if (count == 1)
        negative |= sqrtOneExact(pSrc, pDst);
    return negative;
}
} // namespace

KernelStatus divide_avx(const float* pDivisor, float* pSrcDst, int iLength)
{
    if (pDivisor == nullptr || pSrcDst == nullptr)
        return kernelNullPointer;
    if (iLength <= 0)
        return kernelBadLength;
    return divideFloat_avx(pDivisor, pSrcDst, pSrcDst, iLength);
}

KernelStatus divideFloat_avx(const float* pDivisor, const float* pDividend, float* pDst, int iCount)
{
    if (pDivisor == nullptr || pDividend == nullptr || pDst == nullptr)
        return kernelNullPointer;
    if (iCount < 1)
        return kernelBadLength;
    return divideKernel_avx(pDivisor, pDividend, pDst, iCount) != 0 ? kernelWarnDivideByZero : kernelOk;
}

int divideKernel_avx(const float* pDivisor, const float* pDividend, float* pDst, int iLength)
{
    int zeroLanes = 0;
    std::int64_t i = 0;
    const std::int64_t end = iLength;

    // A destination on the 4-byte grid reaches its 32-byte boundary first.
    if ((address(pDst) & 3) == 0)
    {
        if (std::int64_t head = static_cast<std::int64_t>((0 - address(pDst)) & 31) / 4; head != 0)
        {
            head = head < end ? head : end;
            dividePartial(pDivisor, pDividend, pDst, static_cast<int>(head), zeroLanes);
            i = head;
        }
    }

    if ((address(pDst + i) & 31) == 0)
    {
        for (; end - i >= 16; i += 16)
        {
            divideEight<true>(pDivisor + i, pDividend + i, pDst + i, zeroLanes);
            divideEight<true>(pDivisor + i + 8, pDividend + i + 8, pDst + i + 8, zeroLanes);
        }
        if (end - i >= 8)
        {
            divideEight<true>(pDivisor + i, pDividend + i, pDst + i, zeroLanes);
            i += 8;
        }
    }
    else
    {
        for (; end - i >= 8; i += 8)
            divideEight<false>(pDivisor + i, pDividend + i, pDst + i, zeroLanes);
    }

    if (end > i)
        dividePartial(pDivisor + i, pDividend + i, pDst + i, static_cast<int>(end - i), zeroLanes);
    return zeroLanes;
}

KernelStatus applySqrt_avx(float* pSrcDst, int iLength)
{
    if (pSrcDst == nullptr)
        return kernelNullPointer;
    if (iLength <= 0)
        return kernelBadLength;
    return sqrtInPlaceFloat_avx(pSrcDst, iLength) != 0 ? kernelWarnNegativeSqrt : kernelOk;
}

int sqrtInPlaceFloat_avx(float* pSrcDst, int iCount)
{
    return sqrtKernel_avx(pSrcDst, pSrcDst, iCount);
}

int sqrtKernel_avx(const float* pSrc, float* pDst, int iLength)
{
    // Every exception masked for the call; the flags that the caller's
    // masks would have trapped on start clear.
    const unsigned entry = readMxcsr();
    if ((entry & kAllMasks) != kAllMasks)
        writeMxcsr((entry | kAllMasks) &
                   ~(kInvalidFlag | kDenormalFlag | kDivideByZeroFlag | kOverflowFlag | kUnderflowFlag));

    int negative = 0;
    std::int64_t i = 0;
    const std::int64_t end = iLength;

    // Exactly up to the destination's 32-byte boundary; one off the 4-byte
    // grid never reaches it and is done exactly throughout.
    for (; i < end && (address(pDst + i) & 31) != 0; ++i)
        negative |= sqrtOneExact(pSrc + i, pDst + i);
    for (; end - i >= 32; i += 32)
        negative |= sqrtBlock(pSrc + i, pDst + i);
    if (end > i)
        negative |= sqrtTailExact(pSrc + i, pDst + i, static_cast<int>(end - i));

    // The caller's control bits and its invalid and divide-by-zero flags come
    // back; the other flags stay as the computation left them.
    if (const unsigned now = readMxcsr(); ((now ^ entry) & ~kPrecisionFlag) != 0)
        writeMxcsr((entry & (kControlBits | kInvalidFlag | kDivideByZeroFlag)) |
                   (now & (kDenormalFlag | kOverflowFlag | kUnderflowFlag | kPrecisionFlag)));
    return negative;
}
