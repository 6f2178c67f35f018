#pragma once

// The AVX complex FFTs' values in split form, their loads, stores and
// transposes, shared by the radix FFT, its core and the large-order column
// passes, over the butterflies every set shares (kernels/common/
// FftButterflies.h): functions of internal linkage only
// (kernels/CMakeLists.txt). For the AVX set's ISA sources only.

#ifndef __AVX__
#error "kernels/avx/FftBlocks.h needs -mavx: include it only in the AVX set's ISA sources"
#endif

#include "kernels/common/FftButterflies.h"

#include <immintrin.h>

namespace
{
// Values in split form: 4 or 8 real parts and their imaginary parts.
struct Complex4
{
    __m128 re;
    __m128 im;
};

struct Complex8
{
    __m256 re;
    __m256 im;
};

// 8 interleaved values from p into split form; the lanes hold values 0, 1,
// 4, 5, 2, 3, 6, 7, which storeInterleaved undoes.
[[gnu::always_inline]] inline Complex8 loadInterleaved(const float* p)
{
    const __m256 low = _mm256_loadu_ps(p);
    const __m256 high = _mm256_loadu_ps(p + 8);
    return {_mm256_shuffle_ps(low, high, 0x88), _mm256_shuffle_ps(low, high, 0xDD)};
}

// 8 values in block order (lane i holds value i) to interleaved pairs.
[[gnu::always_inline]] inline void storeBlockInterleaved(float* p, Complex8 x)
{
    const __m256 low = _mm256_unpacklo_ps(x.re, x.im);
    const __m256 high = _mm256_unpackhi_ps(x.re, x.im);
    _mm256_storeu_ps(p, _mm256_permute2f128_ps(low, high, 0x20));
    _mm256_storeu_ps(p + 8, _mm256_permute2f128_ps(low, high, 0x31));
}

// rows[l] becomes the lanes l of the eight rows.
[[gnu::always_inline]] inline void transpose8(__m256 (&rows)[8])
{
    __m256 t[8];
#pragma GCC unroll 8
    for (int i = 0; i < 8; i += 2)
    {
        t[i] = _mm256_unpacklo_ps(rows[i], rows[i + 1]);
        t[i + 1] = _mm256_unpackhi_ps(rows[i], rows[i + 1]);
    }
    __m256 u[8];
#pragma GCC unroll 8
    for (int i = 0; i < 8; i += 4)
    {
        u[i] = _mm256_shuffle_ps(t[i], t[i + 2], 0x44);
        u[i + 1] = _mm256_shuffle_ps(t[i], t[i + 2], 0xEE);
        u[i + 2] = _mm256_shuffle_ps(t[i + 1], t[i + 3], 0x44);
        u[i + 3] = _mm256_shuffle_ps(t[i + 1], t[i + 3], 0xEE);
    }
#pragma GCC unroll 8
    for (int i = 0; i < 4; ++i)
    {
        rows[i] = _mm256_permute2f128_ps(u[i], u[i + 4], 0x20);
        rows[i + 4] = _mm256_permute2f128_ps(u[i], u[i + 4], 0x31);
    }
}
} // namespace
