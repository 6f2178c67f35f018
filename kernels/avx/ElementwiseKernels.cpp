// Built with -mavx: only functions of internal linkage besides the declared
// kernels, and no header that could bring an inline function (see
// kernels/CMakeLists.txt).

#include "kernels/avx/ElementwiseKernels.h"

#include "kernels/avx/CacheBypass.h"
#include "kernels/avx/MemoryKernels.h"
#include "kernels/avx/ThresholdKernels.h"

#include <immintrin.h>

#include <cstdint>
#include <cstring>

namespace
{
constexpr std::uint32_t kMagnitudeBits = 0x7FFFFFFFu;

std::uintptr_t address(const void* p)
{
    return reinterpret_cast<std::uintptr_t>(p);
}

// whenSet in the lanes whose mask is all ones, whenClear in the others. GCC
// 12 turns the blend intrinsic into a selection that it can lower only lane
// by lane without AVX2, so the one instruction is written out.
__m256 select(__m256 mask, __m256 whenSet, __m256 whenClear)
{
    __m256 blended;
    asm("vblendvps %3, %2, %1, %0" : "=x"(blended) : "x"(whenClear), "x"(whenSet), "x"(mask));
    return blended;
}

// Element access that stays defined for arrays off the float grid.
float loadElement(const float* p, int i)
{
    float x;
    std::memcpy(&x, p + i, sizeof x);
    return x;
}

void storeElement(float* p, int i, float x)
{
    std::memcpy(p + i, &x, sizeof x);
}

// The loop shared by the inline operations. Body supplies scalar(i), the
// rule for element i, and block(i), the same rule for the 16 elements from
// i, whose written elements sit on a 32-byte boundary.
template <typename Body>
void forEachElement(float* pSrcDst, int iLength, const Body& body)
{
    const std::uintptr_t misalignment = address(pSrcDst) & 31;
    const int head = misalignment == 0 ? 0 : static_cast<int>((32 - misalignment) / 4);
    if ((misalignment & 3) != 0 || iLength < head + 16)
    {
        for (int i = 0; i < iLength; ++i)
            body.scalar(i);
        return;
    }
    for (int i = 0; i < head; ++i)
        body.scalar(i);
    const int blocksEnd = iLength - (iLength - head) % 16;
    for (int i = head; i < blocksEnd; i += 16)
        body.block(i);
    for (int i = blocksEnd; i < iLength; ++i)
        body.scalar(i);
}

// pSrcDst[i] = Rule(pSrc[i], pSrcDst[i]); the source is read unaligned.
template <typename Rule>
struct WithSource
{
    const float* pSrc;
    float* pSrcDst;

    void scalar(int i) const
    {
        storeElement(pSrcDst, i, Rule::scalar(loadElement(pSrc, i), loadElement(pSrcDst, i)));
    }

    void block(int i) const
    {
        const __m256 x0 = _mm256_load_ps(pSrcDst + i);
        const __m256 x1 = _mm256_load_ps(pSrcDst + i + 8);
        _mm256_store_ps(pSrcDst + i, Rule::vector(_mm256_loadu_ps(pSrc + i), x0));
        _mm256_store_ps(pSrcDst + i + 8, Rule::vector(_mm256_loadu_ps(pSrc + i + 8), x1));
    }
};

struct AddRule
{
    static float scalar(float s, float x) { return s + x; }
    static __m256 vector(__m256 s, __m256 x) { return _mm256_add_ps(s, x); }
};

struct SubtractRule
{
    static float scalar(float s, float x) { return x - s; }
    static __m256 vector(__m256 s, __m256 x) { return _mm256_sub_ps(x, s); }
};

struct MultiplyRule
{
    static float scalar(float s, float x) { return s * x; }
    static __m256 vector(__m256 s, __m256 x) { return _mm256_mul_ps(s, x); }
};

// pSrcDst[i] = Rule(pSrcDst[i]) with the rule's constants.
template <typename Rule>
struct InPlace
{
    float* pSrcDst;
    Rule rule;

    void scalar(int i) const { storeElement(pSrcDst, i, rule.scalar(loadElement(pSrcDst, i))); }

    void block(int i) const
    {
        const __m256 x0 = _mm256_load_ps(pSrcDst + i);
        const __m256 x1 = _mm256_load_ps(pSrcDst + i + 8);
        _mm256_store_ps(pSrcDst + i, rule.vector(x0));
        _mm256_store_ps(pSrcDst + i + 8, rule.vector(x1));
    }
};

struct AddConstantRule
{
    float value;
    __m256 values;

    float scalar(float x) const { return x + value; }
    __m256 vector(__m256 x) const { return _mm256_add_ps(x, values); }
};

struct MultiplyConstantRule
{
    float value;
    __m256 values;

    float scalar(float x) const { return x * value; }
    __m256 vector(__m256 x) const { return _mm256_mul_ps(x, values); }
};

// fLevel < x (ordered, so NaN stays) replaces x by fValue.
struct ReplaceAboveRule
{
    float level;
    float value;
    __m256 levels;
    __m256 values;

    float scalar(float x) const { return level < x ? value : x; }
    __m256 vector(__m256 x) const { return select(_mm256_cmp_ps(levels, x, _CMP_LT_OQ), values, x); }
};

struct AbsRule
{
    __m256 magnitudeMask;

    float scalar(float x) const
    {
        std::uint32_t bits;
        std::memcpy(&bits, &x, sizeof bits);
        bits &= kMagnitudeBits;
        std::memcpy(&x, &bits, sizeof x);
        return x;
    }
    __m256 vector(__m256 x) const { return _mm256_and_ps(x, magnitudeMask); }
};

template <typename Rule>
KernelStatus withSource(const float* pSrc, float* pSrcDst, int iLength)
{
    if (pSrc == nullptr || pSrcDst == nullptr)
        return kernelNullPointer;
    if (iLength <= 0)
        return kernelBadLength;
    forEachElement(pSrcDst, iLength, WithSource<Rule>{pSrc, pSrcDst});
    return kernelOk;
}

KernelStatus checkArray(const float* p, int iLength)
{
    if (p == nullptr)
        return kernelNullPointer;
    if (iLength <= 0)
        return kernelBadLength;
    return kernelOk;
}
} // namespace

KernelStatus setZero_avx(float* pDst, int iLength)
{
    if (const KernelStatus status = checkArray(pDst, iLength); status != kernelOk)
        return status;
    // In 64 bits: four bytes per element overflow an int from 2^29 elements.
    const std::int64_t bytes = std::int64_t{iLength} * 4;
    if (bytes > kStreamingFloorBytes)
        zeroBytesStreaming_avx(pDst, bytes);
    else
        zeroBytes_avx(pDst, bytes);
    return kernelOk;
}

KernelStatus replaceBelow_avx(float* pSrcDst, int iLength, float fLevel, float fValue)
{
    if (const KernelStatus status = checkArray(pSrcDst, iLength); status != kernelOk)
        return status;
    const float level = fLevel;
    const float value = fValue;
    replaceBelowFloat_avx(pSrcDst, pSrcDst, iLength, &level, &value);
    return kernelOk;
}

KernelStatus replaceAbove_avx(float* pSrcDst, int iLength, float fLevel, float fValue)
{
    if (const KernelStatus status = checkArray(pSrcDst, iLength); status != kernelOk)
        return status;
    const ReplaceAboveRule rule{fLevel, fValue, _mm256_set1_ps(fLevel), _mm256_set1_ps(fValue)};
    forEachElement(pSrcDst, iLength, InPlace<ReplaceAboveRule>{pSrcDst, rule});
    return kernelOk;
}

KernelStatus addConstant_avx(float fValue, float* pSrcDst, int iLength)
{
    if (const KernelStatus status = checkArray(pSrcDst, iLength); status != kernelOk)
        return status;
    if (fValue == 0.0f)
        return kernelOk;
    forEachElement(pSrcDst, iLength, InPlace<AddConstantRule>{pSrcDst, {fValue, _mm256_set1_ps(fValue)}});
    return kernelOk;
}

KernelStatus multiplyConstant_avx(float fValue, float* pSrcDst, int iLength)
{
    if (const KernelStatus status = checkArray(pSrcDst, iLength); status != kernelOk)
        return status;
    if (fValue == 1.0f)
        return kernelOk;
    if (fValue == 0.0f)
        return setZero_avx(pSrcDst, iLength);
    forEachElement(pSrcDst, iLength, InPlace<MultiplyConstantRule>{pSrcDst, {fValue, _mm256_set1_ps(fValue)}});
    return kernelOk;
}

KernelStatus add_avx(const float* pSrc, float* pSrcDst, int iLength)
{
    return withSource<AddRule>(pSrc, pSrcDst, iLength);
}

KernelStatus subtract_avx(const float* pSrc, float* pSrcDst, int iLength)
{
    return withSource<SubtractRule>(pSrc, pSrcDst, iLength);
}

KernelStatus multiply_avx(const float* pSrc, float* pSrcDst, int iLength)
{
    return withSource<MultiplyRule>(pSrc, pSrcDst, iLength);
}

KernelStatus applyAbs_avx(float* pSrcDst, int iLength)
{
    if (const KernelStatus status = checkArray(pSrcDst, iLength); status != kernelOk)
        return status;
    const __m256 magnitudeMask = _mm256_castsi256_ps(_mm256_set1_epi32(static_cast<int>(kMagnitudeBits)));
    forEachElement(pSrcDst, iLength, InPlace<AbsRule>{pSrcDst, {magnitudeMask}});
    return kernelOk;
}
