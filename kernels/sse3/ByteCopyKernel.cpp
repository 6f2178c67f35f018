// Baseline code (SSE2): level 3 runs it, so a misaligned source is read with
// SSE2's unaligned load (the same bytes as SSE3's LDDQU, which a processor
// with SSE2 only does not have).

#include "kernels/sse3/KernelSet.h"

#include "kernels/sse3/LargeFftKernels.h"

#include "kernels/common/CopyStreaming.h"

#include <emmintrin.h>
#include <xmmintrin.h>

#include <cstdint>
#include <cstring>

namespace
{
using Byte = unsigned char;

// Streaming copies go in blocks of this many bytes, each read ahead into
// the cache by one byte every kTouchStride bytes before it is copied.
constexpr std::int64_t kStreamBlockBytes = 262144;
constexpr std::int64_t kTouchStride = 128;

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
            _mm_store_si128(reinterpret_cast<__m128i*>(dst + v), AlignedSource ? _mm_load_si128(in)
                                                                                : _mm_loadu_si128(in));
        }
    }
    if constexpr (AlignedSource)
    {
        for (; n >= 16; n -= 16, src += 16, dst += 16)
            _mm_store_si128(reinterpret_cast<__m128i*>(dst),
                            _mm_load_si128(reinterpret_cast<const __m128i*>(src)));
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

void touch(const Byte* src, std::int64_t from, std::int64_t to)
{
    const volatile Byte* p = src;
    for (std::int64_t i = from; i < to; i += kTouchStride)
        static_cast<void>(p[i]);
}

void touchBackward(const Byte* src, std::int64_t n)
{
    const volatile Byte* p = src;
    for (std::int64_t i = n - 1; i >= 0; i -= kTouchStride)
        static_cast<void>(p[i]);
}

void streamWords(Byte* dst, const Byte* src, std::int64_t n)
{
    for (std::int64_t i = 0; i + 16 <= n; i += 16)
        _mm_stream_si128(reinterpret_cast<__m128i*>(dst + i),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)));
}

// Large copies to an aligned destination: each 256 KiB block read into the
// cache, then written past it; the rest the same way from its end, then
// the last bytes once the streaming stores are fenced.
void copyStreaming(Byte* dst, const Byte* src, std::int64_t n)
{
    for (; n >= kStreamBlockBytes; n -= kStreamBlockBytes, src += kStreamBlockBytes, dst += kStreamBlockBytes)
    {
        touch(src, 0, kStreamBlockBytes);
        streamWords(dst, src, kStreamBlockBytes);
    }
    touchBackward(src, n);
    streamWords(dst, src, n);
    _mm_sfence();
    const std::int64_t words = n & ~std::int64_t{15};
    if (n > words)
        copyTail(dst + words, src + words, n - words);
}

void copyLargeToAligned(Byte* dst, const Byte* src, std::int64_t n, StreamingThresholdSource cacheBytes)
{
    if (copyStreams(n, kCopyStreamingFloorSse3, cacheBytes))
        copyStreaming(dst, src, n);
    else
        copyToAligned(dst, src, n);
}

void copy(Byte* dst, const Byte* src, std::int64_t n, StreamingThresholdSource cacheBytes)
{
    if (n < 64)
    {
        copyTail(dst, src, n);
        return;
    }
    if (!isAligned16(dst))
    {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_loadu_si128(reinterpret_cast<const __m128i*>(src)));
        const auto head = static_cast<std::int64_t>(16 - (reinterpret_cast<std::uintptr_t>(dst) & 15));
        dst += head;
        src += head;
        n -= head;
        if (n < 64)
            copyTail(dst, src, n);
        else if (isAligned16(src))
            copyBlocks<true>(dst, src, n);
        else
            copyLargeToAligned(dst, src, n, cacheBytes);
        return;
    }
    copyLargeToAligned(dst, src, n, cacheBytes);
}
} // namespace

void* copyBytesKernel_sse3(const void* pSrc, void* pDst, std::int64_t iBytes)
{
    return copyBytesKernel_sse3(pSrc, pDst, iBytes, cacheSharePerCore);
}

void* copyBytesKernel_sse3(const void* pSrc, void* pDst, std::int64_t iBytes, StreamingThresholdSource cacheBytes)
{
    if (iBytes > 0)
        copy(static_cast<Byte*>(pDst), static_cast<const Byte*>(pSrc), iBytes, cacheBytes);
    return pDst;
}
