// Built with -msse4.2: only functions of internal linkage besides the
// declared kernels (kernels/CMakeLists.txt). The SSE4 set's own byte copy:
// SSSE3's byte alignment realigns sources 4, 8 or 12 bytes off.

#include "kernels/sse4/KernelSet.h"

#include "kernels/sse4/Kernels.h"

#include "kernels/common/CopyStreaming.h"

#include <emmintrin.h>
#include <tmmintrin.h>
#include <xmmintrin.h>

#include <cstdint>
#include <cstring>

namespace
{
using Byte = unsigned char;

// Aligned copies run forward when the source lies this far ahead of the
// destination within their pages, or wraps this far behind it; otherwise
// backward, so that a load does not wait on a recent store to an address
// of the same page offset.
constexpr std::int64_t kForwardAheadMax = 160;
constexpr std::int64_t kForwardWrapBelow = -3936;
constexpr std::uintptr_t kPageBytes = 4096;

std::uintptr_t address(const void* p)
{
    return reinterpret_cast<std::uintptr_t>(p);
}

__m128i load(const Byte* p)
{
    return _mm_load_si128(reinterpret_cast<const __m128i*>(p));
}

__m128i loadUnaligned(const Byte* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

void store(Byte* p, __m128i x)
{
    _mm_store_si128(reinterpret_cast<__m128i*>(p), x);
}

template <int Bytes>
void move(Byte* dst, const Byte* src)
{
    std::memcpy(dst, src, Bytes);
}

// Fewer than 64 bytes, forward by the bits of n: 32 as four 8-byte moves,
// 16 as two, then 8 and 4, and the last 1 to 3 bytes from the last down.
void copyTail(Byte* dst, const Byte* src, std::int64_t n)
{
    std::int64_t at = 0;
    if (n & 32)
    {
#pragma GCC unroll 4
        for (int i = 0; i < 32; i += 8)
            move<8>(dst + at + i, src + at + i);
        at += 32;
    }
    if (n & 16)
    {
        move<8>(dst + at, src + at);
        move<8>(dst + at + 8, src + at + 8);
        at += 16;
    }
    if (n & 8)
    {
        move<8>(dst + at, src + at);
        at += 8;
    }
    if (n & 4)
    {
        move<4>(dst + at, src + at);
        at += 4;
    }
    for (std::int64_t i = n - 1; i >= at; --i)
        dst[i] = src[i];
}

void copy64(Byte* dst, const Byte* src)
{
    const __m128i a = load(src);
    const __m128i b = load(src + 16);
    const __m128i c = load(src + 32);
    const __m128i d = load(src + 48);
    store(dst, a);
    store(dst + 16, b);
    store(dst + 32, c);
    store(dst + 48, d);
}

// Both pointers 16-byte aligned.
void copyForward(Byte* dst, const Byte* src, std::int64_t n)
{
    std::int64_t at = 0;
    for (; n - at >= 64; at += 64)
        copy64(dst + at, src + at);
    const std::int64_t rest = n - at;
    if (rest & 32)
    {
        store(dst + at, load(src + at));
        store(dst + at + 16, load(src + at + 16));
        at += 32;
    }
    if (rest & 16)
    {
        store(dst + at, load(src + at));
        at += 16;
    }
    if (rest & 8)
    {
        move<8>(dst + at, src + at);
        at += 8;
    }
    if (rest & 4)
    {
        move<4>(dst + at, src + at);
        at += 4;
    }
    if (rest & 2)
    {
        move<2>(dst + at, src + at);
        at += 2;
    }
    if (rest & 1)
        dst[at] = src[at];
}

void copyBackward(Byte* dst, const Byte* src, std::int64_t n)
{
    std::int64_t end = n;
    if (n & 1)
    {
        end -= 1;
        dst[end] = src[end];
    }
    if (n & 2)
    {
        end -= 2;
        move<2>(dst + end, src + end);
    }
    if (n & 4)
    {
        end -= 4;
        move<4>(dst + end, src + end);
    }
    if (n & 8)
    {
        end -= 8;
        move<8>(dst + end, src + end);
    }
    if (n & 16)
    {
        end -= 16;
        store(dst + end, load(src + end));
    }
    if (n & 32)
    {
        end -= 32;
        store(dst + end + 16, load(src + end + 16));
        store(dst + end, load(src + end));
    }
    for (end -= 64; end >= 0; end -= 64)
        copy64(dst + end, src + end);
}

void copyBothAligned(Byte* dst, const Byte* src, std::int64_t n)
{
    const std::int64_t delta =
        static_cast<std::int64_t>(address(src) % kPageBytes) - static_cast<std::int64_t>(address(dst) % kPageBytes);
    if ((delta >= 1 && delta <= kForwardAheadMax) || delta < kForwardWrapBelow)
        copyForward(dst, src, n);
    else
        copyBackward(dst, src, n);
}

// A source that is not 16-byte aligned, the destination aligned: unaligned
// loads, 64 bytes a step, the rest by copyTail.
void copyUnalignedLoads(Byte* dst, const Byte* src, std::int64_t n)
{
    for (; n >= 64; n -= 64, src += 64, dst += 64)
    {
        const __m128i a = loadUnaligned(src);
        const __m128i b = loadUnaligned(src + 16);
        const __m128i c = loadUnaligned(src + 32);
        const __m128i d = loadUnaligned(src + 48);
        store(dst, a);
        store(dst + 16, b);
        store(dst + 32, c);
        store(dst + 48, d);
    }
    copyTail(dst, src, n);
}

// A source Shift bytes past a 16-byte boundary (4, 8 or 12): after 16 bytes
// copied unaligned, each 64 bytes joined from aligned loads; a step reads
// one vector past its 64 bytes, so it runs while 16 more source bytes stay.
template <int Shift>
void copyRealigned(Byte* dst, const Byte* src, std::int64_t n)
{
    store(dst, loadUnaligned(src));
    dst += 16;
    src += 16;
    n -= 16;
    const Byte* base = src - Shift;
    __m128i previous = load(base);
    for (; n >= 80; n -= 64, base += 64, src += 64, dst += 64)
    {
        const __m128i a = load(base + 16);
        const __m128i b = load(base + 32);
        const __m128i c = load(base + 48);
        const __m128i d = load(base + 64);
        store(dst, _mm_alignr_epi8(a, previous, Shift));
        store(dst + 16, _mm_alignr_epi8(b, a, Shift));
        store(dst + 32, _mm_alignr_epi8(c, b, Shift));
        store(dst + 48, _mm_alignr_epi8(d, c, Shift));
        previous = d;
    }
    if (n >= 64)
        copyUnalignedLoads(dst, src, n);
    else
        copyTail(dst, src, n);
}

// The regular loops for a 16-byte aligned destination.
void copyToAligned(Byte* dst, const Byte* src, std::int64_t n)
{
    switch (address(src) & 15)
    {
    case 0: copyBothAligned(dst, src, n); break;
    case 4: copyRealigned<4>(dst, src, n); break;
    case 8: copyRealigned<8>(dst, src, n); break;
    case 12: copyRealigned<12>(dst, src, n); break;
    default: copyUnalignedLoads(dst, src, n); break;
    }
}

// The SSE4 copy's own loops and rule: 1 MiB and half the whole largest
// cache, reads ahead every 64 bytes.
struct CopySteps
{
    static constexpr auto tail = copyTail;
    static constexpr auto bothAligned = copyBothAligned;
    static constexpr auto toAligned = copyToAligned;
    static constexpr std::int64_t kFloorBytes = kCopyStreamingFloorSse4;
    static constexpr std::int64_t kTouchStride = 64;
    static constexpr auto cacheBytes = streamingThreshold;
};
} // namespace

#include "kernels/shared/ByteCopySteps.inc"
