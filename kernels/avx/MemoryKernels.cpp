// Built with -mavx: only functions of internal linkage besides the declared
// kernels, and no header that could bring an inline function (see
// kernels/CMakeLists.txt).

#include "kernels/avx/MemoryKernels.h"

#include "kernels/common/KernelHelpers.h"

#include "kernels/common/CacheBypass.h"

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace
{
using Byte = unsigned char;

constexpr std::uint64_t kLadderLimit = 256;
constexpr std::uint64_t kZeroBackwardsFrom = 32768;
constexpr std::uint64_t kCopyBackwardsFrom = 16384;

__m256i* wide(Byte* p)
{
    return reinterpret_cast<__m256i*>(p);
}

const __m256i* wide(const Byte* p)
{
    return reinterpret_cast<const __m256i*>(p);
}

__m128i* half(Byte* p)
{
    return reinterpret_cast<__m128i*>(p);
}

const __m128i* half(const Byte* p)
{
    return reinterpret_cast<const __m128i*>(p);
}

// A fill value repeated over 32 bytes, and its first 8 bytes for the narrow
// stores. Every store starts a whole number of elements after the
// destination, so every store writes the pattern in phase.
struct Pattern
{
    __m256i vector;
    std::uint64_t scalar;
};

// Below 256 bytes: one store per set bit of the count, largest first.
void fillLadder(Byte* p, std::uint64_t n, const Pattern& pattern)
{
    if (n & 128)
    {
        for (int i = 0; i < 4; ++i)
            _mm256_storeu_si256(wide(p + 32 * i), pattern.vector);
        p += 128;
    }
    if (n & 64)
    {
        _mm256_storeu_si256(wide(p), pattern.vector);
        _mm256_storeu_si256(wide(p + 32), pattern.vector);
        p += 64;
    }
    if (n & 32)
    {
        _mm256_storeu_si256(wide(p), pattern.vector);
        p += 32;
    }
    if (n & 16)
    {
        _mm_storeu_si128(half(p), _mm256_castsi256_si128(pattern.vector));
        p += 16;
    }
    if (n & 8)
    {
        std::memcpy(p, &pattern.scalar, 8);
        p += 8;
    }
    if (n & 4)
    {
        std::memcpy(p, &pattern.scalar, 4);
        p += 4;
    }
    if (n & 2)
    {
        std::memcpy(p, &pattern.scalar, 2);
        p += 2;
    }
    if (n & 1)
        std::memcpy(p, &pattern.scalar, 1);
}

void fillBytes(Byte* p, std::uint64_t n, const Pattern& pattern)
{
    if (n < kLadderLimit)
    {
        fillLadder(p, n, pattern);
        return;
    }

    // One unaligned store covers the bytes before the next 32-byte boundary;
    // the first bytes after it are written twice.
    if (const std::uint64_t misalignment = address(p) & 31; misalignment != 0)
    {
        _mm256_storeu_si256(wide(p), pattern.vector);
        p += 32 - misalignment;
        n -= 32 - misalignment;
    }

    if (n < kZeroBackwardsFrom)
    {
        for (; n >= 256; p += 256, n -= 256)
        {
            for (int i = 0; i < 8; ++i)
                _mm256_store_si256(wide(p + 32 * i), pattern.vector);
        }
        fillLadder(p, n, pattern);
        return;
    }

    if (n & 63)
    {
        _mm256_storeu_si256(wide(p + n - 64), pattern.vector);
        _mm256_storeu_si256(wide(p + n - 32), pattern.vector);
        n &= ~std::uint64_t{63};
    }
    const __m128i value = _mm256_castsi256_si128(pattern.vector);
    for (Byte* q = p + n; q != p; q -= 64)
    {
        _mm_store_si128(half(q - 64), value);
        _mm_store_si128(half(q - 48), value);
        _mm_store_si128(half(q - 32), value);
        _mm_store_si128(half(q - 16), value);
    }
}

// A function rather than a constant: an object built from an intrinsic would
// be initialised at run time, before any dispatch.
Pattern zeroPattern()
{
    return {_mm256_setzero_si256(), 0};
}

// More than 2 MB: the stores bypass the caches, and the fence orders them
// before the routine returns.
void zeroBytesNonTemporal(Byte* p, std::uint64_t n)
{
    const __m256i zero = _mm256_setzero_si256();
    if (const std::uint64_t misalignment = address(p) & 63; misalignment != 0)
    {
        _mm256_storeu_si256(wide(p), zero);
        _mm256_storeu_si256(wide(p + 32), zero);
        p += 64 - misalignment;
        n -= 64 - misalignment;
    }
    for (; n >= 64; p += 64, n -= 64)
    {
        _mm256_stream_si256(wide(p), zero);
        _mm256_stream_si256(wide(p + 32), zero);
    }
    if (n & 32)
    {
        _mm256_stream_si256(wide(p), zero);
        p += 32;
    }
    if (n & 16)
    {
        _mm_stream_si128(half(p), _mm256_castsi256_si128(zero));
        p += 16;
    }
    fillLadder(p, n & 15, zeroPattern());
    _mm_sfence();
}

void zeroBytesBypassing(Byte* p, std::uint64_t n, bool bypassCache)
{
    if (bypassCache)
        zeroBytesNonTemporal(p, n);
    else
        fillBytes(p, n, zeroPattern());
}

// count elements of value; `vector` holds value in every element. A
// destination off the element grid is filled element by element.
template <typename T>
void* fillElements(T value, void* pDst, std::int64_t iCount, __m256i vector)
{
    auto* p = static_cast<Byte*>(pDst);
    const auto count = static_cast<std::uint64_t>(iCount);
    if (address(p) % sizeof(T) != 0)
    {
        for (std::uint64_t i = 0; i < count; ++i)
            std::memcpy(p + sizeof(T) * i, &value, sizeof(T));
        return pDst;
    }
    Pattern pattern{vector, 0};
    for (std::size_t i = 0; i < sizeof pattern.scalar; i += sizeof(T))
        std::memcpy(reinterpret_cast<Byte*>(&pattern.scalar) + i, &value, sizeof(T));
    fillBytes(p, sizeof(T) * count, pattern);
    return pDst;
}

void move32(Byte* d, const Byte* s)
{
    _mm256_storeu_si256(wide(d), _mm256_loadu_si256(wide(s)));
}

// Below 256 bytes: one move per set bit of the count, largest first.
void copyLadder(Byte* d, const Byte* s, std::uint64_t n)
{
    for (std::uint64_t step = 128; step >= 32; step /= 2)
    {
        if (n & step)
        {
            for (std::uint64_t i = 0; i < step; i += 32)
                move32(d + i, s + i);
            d += step;
            s += step;
        }
    }
    if (n & 16)
    {
        _mm_storeu_si128(half(d), _mm_loadu_si128(half(s)));
        d += 16;
        s += 16;
    }
    if (n & 8)
    {
        std::memcpy(d, s, 8);
        d += 8;
        s += 8;
    }
    if (n & 4)
    {
        std::memcpy(d, s, 4);
        d += 4;
        s += 4;
    }
    if (n & 2)
    {
        std::memcpy(d, s, 2);
        d += 2;
        s += 2;
    }
    if (n & 1)
        *d = *s;
}

// 256-byte blocks into a 32-byte aligned destination.
template <bool AlignedSource>
void copyBlocks256(Byte*& d, const Byte*& s, std::uint64_t& n)
{
    for (; n >= 256; d += 256, s += 256, n -= 256)
    {
        for (int i = 0; i < 8; ++i)
        {
            const __m256i v = AlignedSource ? _mm256_load_si256(wide(s + 32 * i)) : _mm256_loadu_si256(wide(s + 32 * i));
            _mm256_store_si256(wide(d + 32 * i), v);
        }
    }
}

// Large copies into a 32-byte aligned destination: the bytes past the last
// whole 64 first, then 64-byte steps from the end back to the start.
template <bool AlignedSource>
void copyBackwards(Byte* d, const Byte* s, std::uint64_t n)
{
    if (n & 63)
    {
        move32(d + n - 64, s + n - 64);
        move32(d + n - 32, s + n - 32);
        n &= ~std::uint64_t{63};
    }
    for (std::uint64_t i = n; i != 0; i -= 64)
    {
        for (std::uint64_t j = i - 64; j != i; j += 16)
        {
            const __m128i v = AlignedSource ? _mm_load_si128(half(s + j)) : _mm_loadu_si128(half(s + j));
            _mm_store_si128(half(d + j), v);
        }
    }
}

template <std::size_t Width>
void moveScalar(Byte*& d, const Byte*& s, std::uint64_t& n)
{
    std::memcpy(d, s, Width);
    d += Width;
    s += Width;
    n -= Width;
}

// The string move of count elements of Width bytes. The direction flag is
// clear on entry to every function (System V ABI), so the move runs upwards.
template <std::size_t Width>
void repeatMove(Byte*& d, const Byte*& s, std::uint64_t count)
{
    if constexpr (Width == 8)
        asm volatile("rep movsq" : "+D"(d), "+S"(s), "+c"(count) : : "memory");
    else if constexpr (Width == 4)
        asm volatile("rep movsl" : "+D"(d), "+S"(s), "+c"(count) : : "memory");
    else if constexpr (Width == 2)
        asm volatile("rep movsw" : "+D"(d), "+S"(s), "+c"(count) : : "memory");
    else
        asm volatile("rep movsb" : "+D"(d), "+S"(s), "+c"(count) : : "memory");
}

// Single moves of 1, 2, ... bytes below Width bring the destination to a
// Width-byte boundary (and the source with it, as the two agree modulo
// Width), the string move of Width-byte elements follows, and single moves
// finish the rest.
template <std::size_t Width>
void copyByStringMoves(Byte* d, const Byte* s, std::uint64_t n)
{
    if constexpr (Width > 1)
    {
        if ((address(d) & 1) && n >= 1)
            moveScalar<1>(d, s, n);
    }
    if constexpr (Width > 2)
    {
        if ((address(d) & 2) && n >= 2)
            moveScalar<2>(d, s, n);
    }
    if constexpr (Width > 4)
    {
        if ((address(d) & 4) && n >= 4)
            moveScalar<4>(d, s, n);
    }
    repeatMove<Width>(d, s, n / Width);
    n %= Width;
    if constexpr (Width > 4)
    {
        if (n & 4)
            moveScalar<4>(d, s, n);
    }
    if constexpr (Width > 2)
    {
        if (n & 2)
            moveScalar<2>(d, s, n);
    }
    if constexpr (Width > 1)
    {
        if (n & 1)
            moveScalar<1>(d, s, n);
    }
}
} // namespace

KernelStatus setZeroBytes_avx(void* pDst, int iBytes)
{
    if (pDst == nullptr)
        return kernelNullPointer;
    if (iBytes <= 0)
        return kernelBadLength;
    if (iBytes > kStreamingFloorBytes)
        zeroBytesStreaming_avx(pDst, iBytes);
    else
        zeroBytes_avx(pDst, iBytes);
    return kernelOk;
}

void* zeroBytes_avx(void* pDst, std::int64_t iBytes)
{
    fillBytes(static_cast<Byte*>(pDst), static_cast<std::uint64_t>(iBytes), zeroPattern());
    return pDst;
}

void* zeroBytesStreaming_avx(void* pDst, std::int64_t iBytes)
{
    zeroBytesBypassing(static_cast<Byte*>(pDst), static_cast<std::uint64_t>(iBytes), zeroingBypassesCache(iBytes));
    return pDst;
}

void* zeroBytesStreaming_avx(void* pDst, std::int64_t iBytes, int cacheStatus, int cacheBytes)
{
    zeroBytesBypassing(static_cast<Byte*>(pDst), static_cast<std::uint64_t>(iBytes),
                       zeroingBypassesCache(iBytes, cacheStatus, cacheBytes));
    return pDst;
}

void* fillInt32_avx(std::int32_t value, void* pDst, std::int64_t iCount)
{
    return fillElements(value, pDst, iCount, _mm256_set1_epi32(value));
}

void* fillInt16_avx(std::int16_t value, void* pDst, std::int64_t iCount)
{
    return fillElements(value, pDst, iCount, _mm256_set1_epi16(value));
}

void* fillInt8_avx(std::uint8_t value, void* pDst, std::int64_t iCount)
{
    return fillElements(value, pDst, iCount, _mm256_set1_epi8(static_cast<char>(value)));
}

void* copyBytesVector_avx(const void* pSrc, void* pDst, std::int64_t iBytes)
{
    auto* d = static_cast<Byte*>(pDst);
    const auto* s = static_cast<const Byte*>(pSrc);
    auto n = static_cast<std::uint64_t>(iBytes);
    if (n < kLadderLimit)
    {
        copyLadder(d, s, n);
        return pDst;
    }

    // One unaligned move covers the bytes before the destination's next
    // 32-byte boundary; the source advances with it.
    if (const std::uint64_t misalignment = address(d) & 31; misalignment != 0)
    {
        move32(d, s);
        d += 32 - misalignment;
        s += 32 - misalignment;
        n -= 32 - misalignment;
    }

    if ((address(s) & 31) == 0)
    {
        if (n >= kCopyBackwardsFrom)
        {
            copyBackwards<true>(d, s, n);
            return pDst;
        }
        copyBlocks256<true>(d, s, n);
        copyLadder(d, s, n);
        return pDst;
    }

    if (n >= kCopyBackwardsFrom)
    {
        copyBackwards<false>(d, s, n);
        return pDst;
    }
    if ((address(s) & 15) == 0)
    {
        copyBlocks256<false>(d, s, n);
        copyLadder(d, s, n);
        return pDst;
    }
    for (; n >= 64; d += 64, s += 64, n -= 64)
    {
        for (int i = 0; i < 64; i += 16)
            _mm_store_si128(half(d + i), _mm_loadu_si128(half(s + i)));
    }
    copyLadder(d, s, n);
    return pDst;
}

void* copyBytesString_avx(const void* pSrc, void* pDst, std::int64_t iBytes)
{
    auto* d = static_cast<Byte*>(pDst);
    const auto* s = static_cast<const Byte*>(pSrc);
    const auto n = static_cast<std::uint64_t>(iBytes);
    const std::uintptr_t relative = (address(s) ^ address(d)) & 7;
    if (relative == 0)
        copyByStringMoves<8>(d, s, n);
    else if (relative == 4)
        copyByStringMoves<4>(d, s, n);
    else if ((relative & 1) == 0)
        copyByStringMoves<2>(d, s, n);
    else
        copyByStringMoves<1>(d, s, n);
    return pDst;
}
