// Baseline code (SSE2): level 3 runs it, so a misaligned source is read with
// SSE2's unaligned load (the same bytes as SSE3's LDDQU, which a processor
// with SSE2 only does not have).

#include "kernels/sse3/KernelSet.h"

#include "kernels/sse3/Kernels.h"

#include "kernels/common/CopyStreaming.h"

#include <emmintrin.h>
#include <xmmintrin.h>

#include <cstdint>
#include <cstring>

namespace
{
using Byte = unsigned char;

bool isAligned16(const void* p)
{
    return (reinterpret_cast<std::uintptr_t>(p) & 15) == 0;
}

void copy8(Byte* dst, const Byte* src)
{
    std::memcpy(dst, src, 8);
}

// Fewer than 64 bytes: below 8 byte by byte from the last; otherwise the
// last 8 bytes, then 8-byte words down from the destination's last 8-byte
// boundary, then the first 8 bytes.
void copyTail(Byte* dst, const Byte* src, std::int64_t n)
{
    if (n < 8)
    {
        for (std::int64_t i = n - 1; i >= 0; --i)
            dst[i] = src[i];
        return;
    }
    copy8(dst + n - 8, src + n - 8);
    const auto end = reinterpret_cast<std::uintptr_t>(dst + n);
    std::int64_t at = static_cast<std::int64_t>((end & ~std::uintptr_t{7}) - reinterpret_cast<std::uintptr_t>(dst)) - 8;
    for (; at > 0; at -= 8)
        copy8(dst + at, src + at);
    copy8(dst, src);
}

template <bool AlignedSource>
void copyBlocks(Byte* dst, const Byte* src, std::int64_t n)
{
    for (; n >= 64; n -= 64, src += 64, dst += 64)
    {
#pragma GCC unroll 4
        for (int v = 0; v < 64; v += 16)
        {
            const auto* in = reinterpret_cast<const __m128i*>(src + v);
            _mm_store_si128(reinterpret_cast<__m128i*>(dst + v),
                            AlignedSource ? _mm_load_si128(in) : _mm_loadu_si128(in));
        }
    }
    if constexpr (AlignedSource)
    {
        for (; n >= 16; n -= 16, src += 16, dst += 16)
            _mm_store_si128(reinterpret_cast<__m128i*>(dst), _mm_load_si128(reinterpret_cast<const __m128i*>(src)));
    }
    if (n > 0)
        copyTail(dst, src, n);
}

// The regular loops for a 16-byte aligned destination.
void copyToAligned(Byte* dst, const Byte* src, std::int64_t n)
{
    if (isAligned16(src))
        copyBlocks<true>(dst, src, n);
    else
        copyBlocks<false>(dst, src, n);
}

// The SSE3 copy's own loops and rule: 512 KiB and half the largest
// cache's share per core, reads ahead every 128 bytes.
struct CopySteps
{
    static constexpr auto tail = copyTail;
    static constexpr auto bothAligned = copyBlocks<true>;
    static constexpr auto toAligned = copyToAligned;
    static constexpr std::int64_t kFloorBytes = kCopyStreamingFloorSse3;
    static constexpr std::int64_t kTouchStride = 128;
    static constexpr auto cacheBytes = cacheSharePerCore;
};
} // namespace

#include "kernels/shared/ByteCopySteps.inc"
