#pragma once

// The SSE sets' radix FFTs keep their values in 4-blocks (four real parts,
// then four imaginary parts): loading, storing and regrouping them, in SSE2
// instructions over VecComplex (kernels/vec/VecComplex.h, included first
// over the set's vector layer). Functions of internal linkage only
// (kernels/CMakeLists.txt).

#include <emmintrin.h>
#include <xmmintrin.h>

namespace
{
[[gnu::always_inline]] inline VecComplex loadBlock(const float* p)
{
    return {_mm_load_ps(p), _mm_load_ps(p + 4)};
}

[[gnu::always_inline]] inline void storeBlock(float* p, VecComplex x)
{
    _mm_store_ps(p, x.re);
    _mm_store_ps(p + 4, x.im);
}

// The values 0 and 1 of a and those of b (interleaved pairs) in split form.
[[gnu::always_inline]] inline VecComplex splitPairs(__m128 a, __m128 b)
{
    return {_mm_shuffle_ps(a, b, 0x88), _mm_shuffle_ps(a, b, 0xDD)};
}

// The four transforms of one group per lane, y0..y3, stored as the 4-blocks
// of the lanes' groups at blocks[lane].
[[gnu::always_inline]] inline void storeGroups(VecComplex y0, VecComplex y1, VecComplex y2, VecComplex y3,
                                               float* const (&blocks)[4])
{
    __m128 re0 = y0.re, re1 = y1.re, re2 = y2.re, re3 = y3.re;
    __m128 im0 = y0.im, im1 = y1.im, im2 = y2.im, im3 = y3.im;
    _MM_TRANSPOSE4_PS(re0, re1, re2, re3);
    _MM_TRANSPOSE4_PS(im0, im1, im2, im3);
    storeBlock(blocks[0], {re0, im0});
    storeBlock(blocks[1], {re1, im1});
    storeBlock(blocks[2], {re2, im2});
    storeBlock(blocks[3], {re3, im3});
}
} // namespace
