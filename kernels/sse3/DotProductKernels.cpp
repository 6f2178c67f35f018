// Built with -msse3: the SSE3 set's own dot products of the other element
// types; where each product goes is this set's, so the steps are written in
// its registers. Only functions of internal linkage besides the declared
// kernels (kernels/CMakeLists.txt).

#include "kernels/sse3/DotProductKernels.h"

#include "kernels/common/KernelHelpers.h"

#include <emmintrin.h>
#include <pmmintrin.h>

#include <cstdint>
#include <cstring>

namespace
{
bool aligned16(const void* p)
{
    return (address(p) & 15) == 0;
}

// ---- Single precision in double ----

// Two floats from any address, converted exactly.
__m128d twoAsDouble(const float* p)
{
    return _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p))));
}

double lanesAdded(__m128d x)
{
    return _mm_cvtsd_f64(_mm_add_sd(x, _mm_unpackhi_pd(x, x)));
}

// A += (ar, ar) * (br, bi), B += (ai, ai) * (br, bi): the complex sum is
// (A0 - B1, A1 + B0).
void addComplexProduct(__m128d a, __m128d b, __m128d& accA, __m128d& accB)
{
    accA = _mm_add_pd(accA, _mm_mul_pd(_mm_movedup_pd(a), b));
    accB = _mm_add_pd(accB, _mm_mul_pd(_mm_unpackhi_pd(a, a), b));
}

__m128d complexSum(__m128d accA, __m128d accB)
{
    return _mm_addsub_pd(accA, _mm_shuffle_pd(accB, accB, 1));
}

void storePair(double* p, __m128d x)
{
    storeElement(p, 0, _mm_cvtsd_f64(x));
    storeElement(p, 1, _mm_cvtsd_f64(_mm_unpackhi_pd(x, x)));
}

// 6 a step: elements 0-1 and 4-5 into the first pair of lanes, 2-3 into the
// second; the rest singly into the second.
double dotToDouble(const float* a, const float* b, std::int64_t n)
{
    __m128d first = _mm_setzero_pd();
    __m128d second = _mm_setzero_pd();
    std::int64_t i = 0;
    for (; n - i >= 6; i += 6)
    {
        first = _mm_add_pd(first, _mm_mul_pd(twoAsDouble(a + i), twoAsDouble(b + i)));
        second = _mm_add_pd(second, _mm_mul_pd(twoAsDouble(a + i + 2), twoAsDouble(b + i + 2)));
        first = _mm_add_pd(first, _mm_mul_pd(twoAsDouble(a + i + 4), twoAsDouble(b + i + 4)));
    }
    for (; i < n; ++i)
    {
        const double product = static_cast<double>(loadElement(a, i)) * static_cast<double>(loadElement(b, i));
        second = _mm_add_sd(second, _mm_set_sd(product));
    }
    return lanesAdded(_mm_add_pd(first, second));
}

// (x, x) * (cr, ci) of element i into acc.
void addRealComplexToDouble(const float* x, const float* c, std::int64_t i, __m128d& acc)
{
    acc = _mm_add_pd(acc, _mm_mul_pd(_mm_set1_pd(loadElement(x, i)), twoAsDouble(c + 2 * i)));
}

// A real vector off the 8-byte grid gives its first element first; then 4 a
// step, elements 0 and 2 into the first accumulator, 1 and 3 into the
// second; the rest singly into the second.
__m128d realComplexToDouble(const float* x, const float* c, std::int64_t n)
{
    __m128d first = _mm_setzero_pd();
    __m128d second = _mm_setzero_pd();
    std::int64_t i = 0;
    if ((address(x) & 7) != 0)
    {
        addRealComplexToDouble(x, c, 0, first);
        i = 1;
    }
    for (; n - i >= 4; i += 4)
    {
        const __m128d x01 = twoAsDouble(x + i);
        const __m128d x23 = twoAsDouble(x + i + 2);
        const float* ci = c + 2 * i;
        first = _mm_add_pd(first, _mm_mul_pd(_mm_unpacklo_pd(x01, x01), twoAsDouble(ci)));
        second = _mm_add_pd(second, _mm_mul_pd(_mm_unpackhi_pd(x01, x01), twoAsDouble(ci + 2)));
        first = _mm_add_pd(first, _mm_mul_pd(_mm_unpacklo_pd(x23, x23), twoAsDouble(ci + 4)));
        second = _mm_add_pd(second, _mm_mul_pd(_mm_unpackhi_pd(x23, x23), twoAsDouble(ci + 6)));
    }
    for (; i < n; ++i)
        addRealComplexToDouble(x, c, i, second);
    return _mm_add_pd(first, second);
}

// 2 complex a step, then the last singly.
__m128d complexFloatToDouble(const float* a, const float* b, std::int64_t n)
{
    __m128d accA = _mm_setzero_pd();
    __m128d accB = _mm_setzero_pd();
    std::int64_t k = 0;
    for (; n - k >= 2; k += 2)
    {
        addComplexProduct(twoAsDouble(a + 2 * k), twoAsDouble(b + 2 * k), accA, accB);
        addComplexProduct(twoAsDouble(a + 2 * k + 2), twoAsDouble(b + 2 * k + 2), accA, accB);
    }
    if (k < n)
        addComplexProduct(twoAsDouble(a + 2 * k), twoAsDouble(b + 2 * k), accA, accB);
    return complexSum(accA, accB);
}

// ---- Single precision ----

template <bool Aligned>
__m128 loadFloats(const float* p)
{
    return Aligned ? _mm_load_ps(p) : _mm_castsi128_ps(_mm_lddqu_si128(reinterpret_cast<const __m128i*>(p)));
}

// Two floats into lanes 0 and 1, zeros above.
__m128 loadTwoFloats(const float* p)
{
    return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
}

// (x, x, 0, 0) * (cr, ci, 0, 0) of element i into acc: lanes 2 and 3 stay.
void addRealComplexFloat(const float* x, const float* c, std::int64_t i, __m128& acc)
{
    const __m128 xi = _mm_set_ss(loadElement(x, i));
    acc = _mm_add_ps(acc, _mm_mul_ps(_mm_unpacklo_ps(xi, xi), loadTwoFloats(c + 2 * i)));
}

// 12 reals a step into two accumulators of (re, im, re, im).
template <bool AlignedX, bool AlignedC>
std::int64_t realComplexSteps(const float* x, const float* c, std::int64_t i, std::int64_t n, __m128& acc0,
                              __m128& acc1)
{
    for (; n - i >= 12; i += 12)
    {
        for (std::int64_t k = i; k < i + 12; k += 4)
        {
            const __m128 xs = loadFloats<AlignedX>(x + k);
            acc0 = _mm_add_ps(acc0, _mm_mul_ps(_mm_unpacklo_ps(xs, xs), loadFloats<AlignedC>(c + 2 * k)));
            acc1 = _mm_add_ps(acc1, _mm_mul_ps(_mm_unpackhi_ps(xs, xs), loadFloats<AlignedC>(c + 2 * k + 4)));
        }
    }
    return i;
}

// A complex vector 8 bytes past a boundary gives one element first; aligned
// loads of each vector that is then on its boundary; the rest singly into
// the first accumulator; the result the lanes (0, 1) + (2, 3) of the sum.
void realComplexFloat(const float* x, const float* c, std::int64_t n, float* out)
{
    __m128 acc0 = _mm_setzero_ps();
    __m128 acc1 = _mm_setzero_ps();
    std::int64_t i = 0;
    if ((address(c) & 15) == 8)
    {
        addRealComplexFloat(x, c, 0, acc0);
        i = 1;
    }
    const bool alignedX = aligned16(x + i);
    if (aligned16(c + 2 * i))
        i = alignedX ? realComplexSteps<true, true>(x, c, i, n, acc0, acc1)
                     : realComplexSteps<false, true>(x, c, i, n, acc0, acc1);
    else
        i = realComplexSteps<false, false>(x, c, i, n, acc0, acc1);
    for (; i < n; ++i)
        addRealComplexFloat(x, c, i, acc0);
    const __m128 sum = _mm_add_ps(acc0, acc1);
    const __m128 pair = _mm_add_ps(sum, _mm_movehl_ps(sum, sum));
    storeElement(out, 0, _mm_cvtss_f32(pair));
    storeElement(out, 1, _mm_cvtss_f32(_mm_movehdup_ps(pair)));
}

// A += a with its real parts duplicated times b, B += a with its imaginary
// parts duplicated times b, for two complex elements.
void addComplexProducts(__m128 a, __m128 b, __m128& accA, __m128& accB)
{
    accA = _mm_add_ps(accA, _mm_mul_ps(_mm_moveldup_ps(a), b));
    accB = _mm_add_ps(accB, _mm_mul_ps(_mm_movehdup_ps(a), b));
}

// 4 complex a step, then 2, then 1.
template <bool AlignedA, bool AlignedB>
void complexFloatSteps(const float* a, const float* b, std::int64_t k, std::int64_t n, __m128& accA, __m128& accB)
{
    for (; n - k >= 4; k += 4)
    {
        addComplexProducts(loadFloats<AlignedA>(a + 2 * k), loadFloats<AlignedB>(b + 2 * k), accA, accB);
        addComplexProducts(loadFloats<AlignedA>(a + 2 * k + 4), loadFloats<AlignedB>(b + 2 * k + 4), accA, accB);
    }
    if (n - k >= 2)
    {
        addComplexProducts(loadFloats<AlignedA>(a + 2 * k), loadFloats<AlignedB>(b + 2 * k), accA, accB);
        k += 2;
    }
    if (k < n)
        addComplexProducts(loadTwoFloats(a + 2 * k), loadTwoFloats(b + 2 * k), accA, accB);
}

// The first vector leads on its boundary: the two swap when only the second
// is on one, and when neither is but one is 8 bytes past one, one element
// goes first.
void complexFloat(const float* a, const float* b, std::int64_t n, float* out)
{
    __m128 accA = _mm_setzero_ps();
    __m128 accB = _mm_setzero_ps();
    std::int64_t k = 0;
    if (!aligned16(a) && !aligned16(b) && ((address(a) & 15) == 8 || (address(b) & 15) == 8))
    {
        addComplexProducts(loadTwoFloats(a), loadTwoFloats(b), accA, accB);
        k = 1;
    }
    if (!aligned16(a + 2 * k) && aligned16(b + 2 * k))
    {
        const float* swap = a;
        a = b;
        b = swap;
    }
    if (aligned16(a + 2 * k))
    {
        if (aligned16(b + 2 * k))
            complexFloatSteps<true, true>(a, b, k, n, accA, accB);
        else
            complexFloatSteps<true, false>(a, b, k, n, accA, accB);
    }
    else
    {
        complexFloatSteps<false, false>(a, b, k, n, accA, accB);
    }
    const __m128 sumA = _mm_add_ps(accA, _mm_movehl_ps(accA, accA));
    const __m128 sumB = _mm_add_ps(accB, _mm_movehl_ps(accB, accB));
    const __m128 result = _mm_addsub_ps(sumA, _mm_shuffle_ps(sumB, sumB, _MM_SHUFFLE(2, 3, 0, 1)));
    storeElement(out, 0, _mm_cvtss_f32(result));
    storeElement(out, 1, _mm_cvtss_f32(_mm_movehdup_ps(result)));
}

// ---- Double precision ----

template <bool Aligned>
__m128d loadDoubles(const double* p)
{
    return Aligned ? _mm_load_pd(p) : _mm_castsi128_pd(_mm_lddqu_si128(reinterpret_cast<const __m128i*>(p)));
}

double productAt(const double* a, const double* b, std::int64_t i)
{
    return loadElement(a, i) * loadElement(b, i);
}

// Both on their boundary: 8 a step into four accumulators, then 2 a step,
// then 1.
__m128d doubleEights(const double* a, const double* b, std::int64_t i, std::int64_t n, __m128d acc0)
{
    __m128d acc1 = _mm_setzero_pd();
    __m128d acc2 = _mm_setzero_pd();
    __m128d acc3 = _mm_setzero_pd();
    for (; n - i >= 8; i += 8)
    {
        acc0 = _mm_add_pd(acc0, _mm_mul_pd(_mm_load_pd(a + i), _mm_load_pd(b + i)));
        acc1 = _mm_add_pd(acc1, _mm_mul_pd(_mm_load_pd(a + i + 2), _mm_load_pd(b + i + 2)));
        acc2 = _mm_add_pd(acc2, _mm_mul_pd(_mm_load_pd(a + i + 4), _mm_load_pd(b + i + 4)));
        acc3 = _mm_add_pd(acc3, _mm_mul_pd(_mm_load_pd(a + i + 6), _mm_load_pd(b + i + 6)));
    }
    for (; n - i >= 2; i += 2)
        acc0 = _mm_add_pd(acc0, _mm_mul_pd(_mm_load_pd(a + i), _mm_load_pd(b + i)));
    if (i < n)
        acc0 = _mm_add_sd(acc0, _mm_set_sd(productAt(a, b, i)));
    return _mm_add_pd(_mm_add_pd(acc0, acc1), _mm_add_pd(acc2, acc3));
}

// b on its boundary, a off it: 6 a step into three accumulators, then 1.
__m128d doubleSixes(const double* a, const double* b, std::int64_t i, std::int64_t n, __m128d acc0)
{
    __m128d acc1 = _mm_setzero_pd();
    __m128d acc2 = _mm_setzero_pd();
    for (; n - i >= 6; i += 6)
    {
        acc0 = _mm_add_pd(acc0, _mm_mul_pd(loadDoubles<false>(a + i), _mm_load_pd(b + i)));
        acc1 = _mm_add_pd(acc1, _mm_mul_pd(loadDoubles<false>(a + i + 2), _mm_load_pd(b + i + 2)));
        acc2 = _mm_add_pd(acc2, _mm_mul_pd(loadDoubles<false>(a + i + 4), _mm_load_pd(b + i + 4)));
    }
    for (; i < n; ++i)
        acc0 = _mm_add_sd(acc0, _mm_set_sd(productAt(a, b, i)));
    return _mm_add_pd(_mm_add_pd(acc0, acc1), acc2);
}

double dotDouble(const double* a, const double* b, std::int64_t n)
{
    __m128d acc = _mm_setzero_pd();
    if (aligned16(a) && aligned16(b))
        return lanesAdded(doubleEights(a, b, 0, n, acc));
    const bool gridA = (address(a) & 7) == 0;
    const bool gridB = (address(b) & 7) == 0;
    std::int64_t i = 0;
    if (!gridA && !gridB)
    {
        for (; i < n; ++i)
            acc = _mm_add_sd(acc, _mm_set_sd(productAt(a, b, i)));
        return lanesAdded(acc);
    }
    // The second vector leads, or the first when only it is on the grid.
    if (!gridB)
    {
        const double* swap = a;
        a = b;
        b = swap;
    }
    if (!aligned16(b))
    {
        acc = _mm_set_sd(productAt(a, b, 0));
        i = 1;
    }
    return lanesAdded(aligned16(a + i) ? doubleEights(a, b, i, n, acc) : doubleSixes(a, b, i, n, acc));
}

// (x, x) * (cr, ci) of element i.
__m128d realComplexDoubleTerm(const double* x, const double* c, std::int64_t i)
{
    return _mm_mul_pd(_mm_set1_pd(loadElement(x, i)), loadDoubles<false>(c + 2 * i));
}

// A complex vector on its boundary: 4 a step into four accumulators;
// otherwise 3 a step into two; then 1 at a time.
__m128d realComplexDouble(const double* x, const double* c, std::int64_t n)
{
    __m128d acc0 = _mm_setzero_pd();
    __m128d acc1 = _mm_setzero_pd();
    std::int64_t i = 0;
    if (aligned16(c))
    {
        __m128d acc2 = _mm_setzero_pd();
        __m128d acc3 = _mm_setzero_pd();
        for (; n - i >= 4; i += 4)
        {
            acc0 = _mm_add_pd(acc0, _mm_mul_pd(_mm_set1_pd(loadElement(x, i)), _mm_load_pd(c + 2 * i)));
            acc1 = _mm_add_pd(acc1, _mm_mul_pd(_mm_set1_pd(loadElement(x, i + 1)), _mm_load_pd(c + 2 * i + 2)));
            acc2 = _mm_add_pd(acc2, _mm_mul_pd(_mm_set1_pd(loadElement(x, i + 2)), _mm_load_pd(c + 2 * i + 4)));
            acc3 = _mm_add_pd(acc3, _mm_mul_pd(_mm_set1_pd(loadElement(x, i + 3)), _mm_load_pd(c + 2 * i + 6)));
        }
        acc0 = _mm_add_pd(acc0, acc2);
        acc1 = _mm_add_pd(acc1, acc3);
    }
    else
    {
        for (; n - i >= 3; i += 3)
        {
            acc0 = _mm_add_pd(acc0, realComplexDoubleTerm(x, c, i));
            acc1 = _mm_add_pd(acc1, realComplexDoubleTerm(x, c, i + 1));
            acc0 = _mm_add_pd(acc0, realComplexDoubleTerm(x, c, i + 2));
        }
    }
    for (; i < n; ++i)
        acc0 = _mm_add_pd(acc0, realComplexDoubleTerm(x, c, i));
    return _mm_add_pd(acc0, acc1);
}

template <bool AlignedA, bool AlignedB>
__m128d complexDoubleSteps(const double* a, const double* b, std::int64_t n)
{
    __m128d accA = _mm_setzero_pd();
    __m128d accB = _mm_setzero_pd();
    std::int64_t k = 0;
    for (; n - k >= 2; k += 2)
    {
        addComplexProduct(loadDoubles<AlignedA>(a + 2 * k), loadDoubles<AlignedB>(b + 2 * k), accA, accB);
        addComplexProduct(loadDoubles<AlignedA>(a + 2 * k + 2), loadDoubles<AlignedB>(b + 2 * k + 2), accA, accB);
    }
    if (k < n)
        addComplexProduct(loadDoubles<AlignedA>(a + 2 * k), loadDoubles<AlignedB>(b + 2 * k), accA, accB);
    return complexSum(accA, accB);
}

// The vector on its boundary, the second if it is, loaded aligned.
__m128d complexDouble(const double* a, const double* b, std::int64_t n)
{
    if (!aligned16(b) && aligned16(a))
    {
        const double* swap = a;
        a = b;
        b = swap;
    }
    if (!aligned16(b))
        return complexDoubleSteps<false, false>(a, b, n);
    return aligned16(a) ? complexDoubleSteps<true, true>(a, b, n) : complexDoubleSteps<false, true>(a, b, n);
}

// ---- 32-bit integers, scaled ----

// Two int32 from any address, converted exactly.
__m128d twoInt32AsDouble(const std::int32_t* p)
{
    return _mm_cvtepi32_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
}

// sum * scale saturated to the int32 range (a NaN to its smallest value),
// then converted by the current rounding mode.
std::int32_t scaledInt32(double sum, double scale)
{
    const __m128d value = _mm_mul_sd(_mm_set_sd(sum), _mm_set_sd(scale));
    const __m128d atLeast = _mm_max_sd(value, _mm_set_sd(-2147483648.0)); // a NaN gives the bound
    return _mm_cvtsd_si32(_mm_min_sd(atLeast, _mm_set_sd(2147483647.0)));
}

// Runs sum, a call that ends in its conversion, under round-to-nearest. The
// call is not inlined, so that none of its arithmetic moves across the
// MXCSR writes around it.
template <typename... Args>
void roundingToNearest(void (*sum)(Args...), Args... args)
{
    constexpr unsigned kRoundingControl = 0x6000;
    const unsigned entry = _mm_getcsr();
    if ((entry & kRoundingControl) == 0)
    {
        sum(args...);
        return;
    }
    _mm_setcsr(entry & ~kRoundingControl);
    sum(args...);
    _mm_setcsr(entry);
}

// 6 a step from 12 elements on, elements 0-1 and 4-5 into the first pair of
// lanes, 2-3 into the second; the rest singly into the second.
[[gnu::noinline]] void int32Scaled(const std::int32_t* a, const std::int32_t* b, std::int64_t n, std::int32_t* out,
                                   const double* scale)
{
    __m128d first = _mm_setzero_pd();
    __m128d second = _mm_setzero_pd();
    std::int64_t i = 0;
    if (n >= 12)
    {
        for (; n - i >= 6; i += 6)
        {
            first = _mm_add_pd(first, _mm_mul_pd(twoInt32AsDouble(a + i), twoInt32AsDouble(b + i)));
            second = _mm_add_pd(second, _mm_mul_pd(twoInt32AsDouble(a + i + 2), twoInt32AsDouble(b + i + 2)));
            first = _mm_add_pd(first, _mm_mul_pd(twoInt32AsDouble(a + i + 4), twoInt32AsDouble(b + i + 4)));
        }
    }
    for (; i < n; ++i)
    {
        const double product = static_cast<double>(loadElement(a, i)) * static_cast<double>(loadElement(b, i));
        second = _mm_add_sd(second, _mm_set_sd(product));
    }
    storeElement(out, 0, scaledInt32(lanesAdded(_mm_add_pd(first, second)), loadElement(scale, 0)));
}

void storeScaledPair(__m128d sum, std::int32_t* out, const double* scale)
{
    const double factor = loadElement(scale, 0);
    storeElement(out, 0, scaledInt32(_mm_cvtsd_f64(sum), factor));
    storeElement(out, 1, scaledInt32(_mm_cvtsd_f64(_mm_unpackhi_pd(sum, sum)), factor));
}

// (x, x) * (cr, ci) of element i.
__m128d realComplexInt32Term(const std::int32_t* x, const std::int32_t* c, std::int64_t i)
{
    return _mm_mul_pd(_mm_set1_pd(static_cast<double>(loadElement(x, i))), twoInt32AsDouble(c + 2 * i));
}

// 4 a step from 8 elements on, elements 0 and 2 into the first accumulator,
// 1 and 3 into the second; the rest singly into the first.
[[gnu::noinline]] void realComplexInt32Scaled(const std::int32_t* x, const std::int32_t* c, std::int64_t n,
                                              std::int32_t* out, const double* scale)
{
    __m128d first = _mm_setzero_pd();
    __m128d second = _mm_setzero_pd();
    std::int64_t i = 0;
    if (n >= 8)
    {
        for (; n - i >= 4; i += 4)
        {
            first = _mm_add_pd(first, realComplexInt32Term(x, c, i));
            second = _mm_add_pd(second, realComplexInt32Term(x, c, i + 1));
            first = _mm_add_pd(first, realComplexInt32Term(x, c, i + 2));
            second = _mm_add_pd(second, realComplexInt32Term(x, c, i + 3));
        }
    }
    for (; i < n; ++i)
        first = _mm_add_pd(first, realComplexInt32Term(x, c, i));
    storeScaledPair(_mm_add_pd(first, second), out, scale);
}

// 2 complex a step from 4 on; the rest singly.
[[gnu::noinline]] void complexInt32Scaled(const std::int32_t* a, const std::int32_t* b, std::int64_t n,
                                          std::int32_t* out, const double* scale)
{
    __m128d accA = _mm_setzero_pd();
    __m128d accB = _mm_setzero_pd();
    std::int64_t k = 0;
    if (n >= 4)
    {
        for (; n - k >= 2; k += 2)
        {
            addComplexProduct(twoInt32AsDouble(a + 2 * k), twoInt32AsDouble(b + 2 * k), accA, accB);
            addComplexProduct(twoInt32AsDouble(a + 2 * k + 2), twoInt32AsDouble(b + 2 * k + 2), accA, accB);
        }
    }
    for (; k < n; ++k)
        addComplexProduct(twoInt32AsDouble(a + 2 * k), twoInt32AsDouble(b + 2 * k), accA, accB);
    storeScaledPair(complexSum(accA, accB), out, scale);
}

// The int16 vector up to its boundary singly into the first accumulator
// (every element when it sits at an odd address), then 8 a step into two,
// then the rest singly into the first.
[[gnu::noinline]] void int16Int32Scaled(const std::int16_t* a, const std::int32_t* b, std::int64_t n, std::int32_t* out,
                                        const double* scale)
{
    __m128d first = _mm_setzero_pd();
    __m128d second = _mm_setzero_pd();
    const auto single = [&](std::int64_t i) {
        const double product = static_cast<double>(loadElement(a, i)) * static_cast<double>(loadElement(b, i));
        first = _mm_add_sd(first, _mm_set_sd(product));
    };
    std::int64_t i = 0;
    for (; i < n && !aligned16(a + i); ++i)
        single(i);
    for (; n - i >= 8; i += 8)
    {
        const __m128i x = _mm_load_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i low = _mm_srai_epi32(_mm_unpacklo_epi16(x, x), 16);
        const __m128i high = _mm_srai_epi32(_mm_unpackhi_epi16(x, x), 16);
        first = _mm_add_pd(first, _mm_mul_pd(_mm_cvtepi32_pd(low), twoInt32AsDouble(b + i)));
        second = _mm_add_pd(second, _mm_mul_pd(_mm_cvtepi32_pd(_mm_srli_si128(low, 8)), twoInt32AsDouble(b + i + 2)));
        first = _mm_add_pd(first, _mm_mul_pd(_mm_cvtepi32_pd(high), twoInt32AsDouble(b + i + 4)));
        second = _mm_add_pd(second, _mm_mul_pd(_mm_cvtepi32_pd(_mm_srli_si128(high, 8)), twoInt32AsDouble(b + i + 6)));
    }
    for (; i < n; ++i)
        single(i);
    storeElement(out, 0, scaledInt32(lanesAdded(_mm_add_pd(first, second)), loadElement(scale, 0)));
}

// ---- 16-bit integers, exact ----

template <bool Aligned>
__m128i loadInt16s(const std::int16_t* p)
{
    return Aligned ? _mm_load_si128(reinterpret_cast<const __m128i*>(p))
                   : _mm_lddqu_si128(reinterpret_cast<const __m128i*>(p));
}

__m128i loadFourInt16(const std::int16_t* p)
{
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
}

std::int64_t elementAt(const std::int16_t* p, std::int64_t i)
{
    return loadElement(p, i);
}

// 64-bit totals of 32-bit pair sums: each sum less 1, which keeps the one
// pair sum that reaches 2^31 ((-32768)^2 twice) in range, widened with its
// sign; lane 0 takes the 32-bit lanes 0 and 2, lane 1 the lanes 1 and 3, so
// each lane owes back 2 per vector taken.
struct PairSumTotals
{
    __m128i lanes = _mm_setzero_si128();
    std::int64_t vectors = 0;

    void take(__m128i pairSums)
    {
        const __m128i less = _mm_sub_epi32(pairSums, _mm_set1_epi32(1));
        const __m128i sign = _mm_srai_epi32(less, 31);
        lanes = _mm_add_epi64(lanes, _mm_add_epi64(_mm_unpacklo_epi32(less, sign), _mm_unpackhi_epi32(less, sign)));
        ++vectors;
    }

    // Lane l with what it owes.
    std::int64_t lane(int l) const
    {
        std::int64_t values[2];
        std::memcpy(values, &lanes, sizeof values);
        return values[l] + 2 * vectors;
    }
};

template <bool AlignedA, bool AlignedB>
std::int64_t int16Sixteens(const std::int16_t* a, const std::int16_t* b, std::int64_t i, std::int64_t n,
                           PairSumTotals& totals)
{
    for (; n - i >= 16; i += 16)
    {
        totals.take(_mm_madd_epi16(loadInt16s<AlignedA>(a + i), loadInt16s<AlignedB>(b + i)));
        totals.take(_mm_madd_epi16(loadInt16s<AlignedA>(a + i + 8), loadInt16s<AlignedB>(b + i + 8)));
    }
    return i;
}

// The first vector up to its boundary singly (at an odd address it never
// reaches one: then both are read unaligned), 16 a step, the rest singly.
std::int64_t int16ToInt64(const std::int16_t* a, const std::int16_t* b, std::int64_t n)
{
    std::int64_t singles = 0;
    std::int64_t i = 0;
    if ((address(a) & 1) == 0)
    {
        for (; i < n && !aligned16(a + i); ++i)
            singles += elementAt(a, i) * elementAt(b, i);
    }
    PairSumTotals totals;
    if (!aligned16(a + i))
        i = int16Sixteens<false, false>(a, b, i, n, totals);
    else if (aligned16(b + i))
        i = int16Sixteens<true, true>(a, b, i, n, totals);
    else
        i = int16Sixteens<true, false>(a, b, i, n, totals);
    for (; i < n; ++i)
        singles += elementAt(a, i) * elementAt(b, i);
    return singles + totals.lane(0) + totals.lane(1);
}

template <bool Aligned>
std::int64_t int16DirectSixteens(const std::int16_t* a, const std::int16_t* b, std::int64_t n, PairSumTotals& totals)
{
    std::int64_t i = 0;
    for (; n - i >= 16; i += 16)
    {
        totals.take(_mm_madd_epi16(loadInt16s<Aligned>(a + i), loadInt16s<Aligned>(b + i)));
        totals.take(_mm_madd_epi16(loadInt16s<Aligned>(a + i + 8), loadInt16s<Aligned>(b + i + 8)));
    }
    return i;
}

std::int64_t int16ToInt64Direct(const std::int16_t* a, const std::int16_t* b, std::int64_t n)
{
    PairSumTotals totals;
    std::int64_t i = aligned16(a) && aligned16(b) ? int16DirectSixteens<true>(a, b, n, totals)
                                                  : int16DirectSixteens<false>(a, b, n, totals);
    if (n - i >= 8)
    {
        totals.take(_mm_madd_epi16(loadInt16s<false>(a + i), loadInt16s<false>(b + i)));
        i += 8;
    }
    if (n - i >= 4)
    {
        totals.take(_mm_madd_epi16(loadFourInt16(a + i), loadFourInt16(b + i)));
        i += 4;
    }
    std::int64_t singles = 0;
    for (; i < n; ++i)
        singles += elementAt(a, i) * elementAt(b, i);
    return singles + totals.lane(0) + totals.lane(1);
}

// Each pair of 16-bit lanes (re, im, re, im) of two complex elements
// regrouped as (re, re, im, im).
__m128i realsThenImaginaries(__m128i x)
{
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, _MM_SHUFFLE(3, 1, 2, 0)), _MM_SHUFFLE(3, 1, 2, 0));
}

// Two reals (x0, x1) of each 32-bit lane repeated, to meet (cr, cr, ci, ci).
__m128i realComplexPairSums(__m128i realPairs, __m128i complex)
{
    return _mm_madd_epi16(realPairs, realsThenImaginaries(complex));
}

// 8 a step, then 4, 2 and 1: the pair sums alternate (re, im), so lane 0
// of the totals is the real part and lane 1 the imaginary part.
void realComplexInt16ToInt64(const std::int16_t* x, const std::int16_t* c, std::int64_t n, std::int64_t* out)
{
    PairSumTotals totals;
    std::int64_t i = 0;
    for (; n - i >= 8; i += 8)
    {
        const __m128i reals = loadInt16s<false>(x + i);
        const __m128i c0 = aligned16(c + 2 * i) ? loadInt16s<true>(c + 2 * i) : loadInt16s<false>(c + 2 * i);
        const __m128i c1 = aligned16(c + 2 * i) ? loadInt16s<true>(c + 2 * i + 8) : loadInt16s<false>(c + 2 * i + 8);
        totals.take(realComplexPairSums(_mm_unpacklo_epi32(reals, reals), c0));
        totals.take(realComplexPairSums(_mm_unpackhi_epi32(reals, reals), c1));
    }
    if (n - i >= 4)
    {
        const __m128i reals = loadFourInt16(x + i);
        totals.take(realComplexPairSums(_mm_unpacklo_epi32(reals, reals), loadInt16s<false>(c + 2 * i)));
        i += 4;
    }
    if (n - i >= 2)
    {
        std::int32_t pair;
        std::memcpy(&pair, x + i, sizeof pair);
        const __m128i reals = _mm_cvtsi32_si128(pair);
        totals.take(realComplexPairSums(_mm_unpacklo_epi32(reals, reals), loadFourInt16(c + 2 * i)));
        i += 2;
    }
    std::int64_t re = 0;
    std::int64_t im = 0;
    if (i < n)
    {
        re = elementAt(x, i) * elementAt(c, 2 * i);
        im = elementAt(x, i) * elementAt(c, 2 * i + 1);
    }
    storeElement(out, 0, re + totals.lane(0));
    storeElement(out, 1, im + totals.lane(1));
}

// For two complex elements of each: the pair sums (ar*br, ai*bi) into
// `real` (their difference is the real part, and what they owe cancels) and
// (ar*bi, ai*br) into `imaginary`.
void takeComplexInt16(__m128i a, __m128i b, PairSumTotals& real, PairSumTotals& imaginary)
{
    const __m128i grouped = realsThenImaginaries(a);
    const __m128i other = realsThenImaginaries(b);
    real.take(_mm_madd_epi16(grouped, other));
    imaginary.take(_mm_madd_epi16(grouped, _mm_shuffle_epi32(other, _MM_SHUFFLE(2, 3, 0, 1))));
}

template <bool AlignedA, bool AlignedB>
std::int64_t complexInt16Fours(const std::int16_t* a, const std::int16_t* b, std::int64_t k, std::int64_t n,
                               PairSumTotals& real, PairSumTotals& imaginary)
{
    for (; n - k >= 4; k += 4)
        takeComplexInt16(loadInt16s<AlignedA>(a + 2 * k), loadInt16s<AlignedB>(b + 2 * k), real, imaginary);
    return k;
}

// The first vector off the 4-byte grid swaps with a second on it; a
// first vector on the grid goes singly up to its boundary; then 4 complex a
// step, 2 and 1.
void complexInt16ToInt64(const std::int16_t* a, const std::int16_t* b, std::int64_t n, std::int64_t* out)
{
    if ((address(a) & 3) != 0 && (address(b) & 3) == 0)
    {
        const std::int16_t* swap = a;
        a = b;
        b = swap;
    }
    std::int64_t re = 0;
    std::int64_t im = 0;
    const auto single = [&](std::int64_t k) {
        const std::int64_t ar = elementAt(a, 2 * k);
        const std::int64_t ai = elementAt(a, 2 * k + 1);
        const std::int64_t br = elementAt(b, 2 * k);
        const std::int64_t bi = elementAt(b, 2 * k + 1);
        re += ar * br - ai * bi;
        im += ar * bi + ai * br;
    };
    std::int64_t k = 0;
    if ((address(a) & 3) == 0)
    {
        for (; k < n && !aligned16(a + 2 * k); ++k)
            single(k);
    }
    PairSumTotals real;
    PairSumTotals imaginary;
    if (!aligned16(a + 2 * k))
        k = complexInt16Fours<false, false>(a, b, k, n, real, imaginary);
    else if (aligned16(b + 2 * k))
        k = complexInt16Fours<true, true>(a, b, k, n, real, imaginary);
    else
        k = complexInt16Fours<true, false>(a, b, k, n, real, imaginary);
    if (n - k >= 2)
    {
        takeComplexInt16(loadFourInt16(a + 2 * k), loadFourInt16(b + 2 * k), real, imaginary);
        k += 2;
    }
    if (k < n)
        single(k);
    storeElement(out, 0, re + real.lane(0) - real.lane(1));
    storeElement(out, 1, im + imaginary.lane(0) + imaginary.lane(1));
}
} // namespace

void dotProductToDouble_sse3(const float* pSrc1, const float* pSrc2, int iLength, double* pResult)
{
    storeElement(pResult, 0, dotToDouble(pSrc1, pSrc2, iLength));
}

void dotProductRealComplexToDouble_sse3(const float* pSrc, const float* pSrcComplex, int iLength, double* pResult)
{
    storePair(pResult, realComplexToDouble(pSrc, pSrcComplex, iLength));
}

void dotProductComplexFloatToDouble_sse3(const float* pSrcComplex1, const float* pSrcComplex2, int iLength,
                                         double* pResult)
{
    storePair(pResult, complexFloatToDouble(pSrcComplex1, pSrcComplex2, iLength));
}

void dotProductRealComplex_sse3(const float* pSrc, const float* pSrcComplex, int iLength, float* pResult)
{
    realComplexFloat(pSrc, pSrcComplex, iLength, pResult);
}

void dotProductComplexFloat_sse3(const float* pSrcComplex1, const float* pSrcComplex2, int iLength, float* pResult)
{
    complexFloat(pSrcComplex1, pSrcComplex2, iLength, pResult);
}

void dotProductDouble_sse3(const double* pSrc1, const double* pSrc2, int iLength, double* pResult)
{
    storeElement(pResult, 0, dotDouble(pSrc1, pSrc2, iLength));
}

void dotProductRealComplexDouble_sse3(const double* pSrc, const double* pSrcComplex, int iLength, double* pResult)
{
    storePair(pResult, realComplexDouble(pSrc, pSrcComplex, iLength));
}

void dotProductComplexDouble_sse3(const double* pSrcComplex1, const double* pSrcComplex2, int iLength, double* pResult)
{
    storePair(pResult, complexDouble(pSrcComplex1, pSrcComplex2, iLength));
}

void dotProductInt32Scaled_sse3(const std::int32_t* pSrc1, const std::int32_t* pSrc2, int iLength,
                                std::int32_t* pResult, const double* pScale)
{
    roundingToNearest(int32Scaled, pSrc1, pSrc2, std::int64_t{iLength}, pResult, pScale);
}

void dotProductRealComplexInt32Scaled_sse3(const std::int32_t* pSrc, const std::int32_t* pSrcComplex, int iLength,
                                           std::int32_t* pResult, const double* pScale)
{
    roundingToNearest(realComplexInt32Scaled, pSrc, pSrcComplex, std::int64_t{iLength}, pResult, pScale);
}

void dotProductComplexInt32Scaled_sse3(const std::int32_t* pSrcComplex1, const std::int32_t* pSrcComplex2, int iLength,
                                       std::int32_t* pResult, const double* pScale)
{
    roundingToNearest(complexInt32Scaled, pSrcComplex1, pSrcComplex2, std::int64_t{iLength}, pResult, pScale);
}

void dotProductInt16Int32Scaled_sse3(const std::int16_t* pSrc1, const std::int32_t* pSrc2, int iLength,
                                     std::int32_t* pResult, const double* pScale)
{
    roundingToNearest(int16Int32Scaled, pSrc1, pSrc2, std::int64_t{iLength}, pResult, pScale);
}

void dotProductInt16ToInt64_sse3(const std::int16_t* pSrc1, const std::int16_t* pSrc2, int iLength,
                                 std::int64_t* pResult)
{
    storeElement(pResult, 0, int16ToInt64(pSrc1, pSrc2, iLength));
}

void dotProductRealComplexInt16ToInt64_sse3(const std::int16_t* pSrc, const std::int16_t* pSrcComplex, int iLength,
                                            std::int64_t* pResult)
{
    realComplexInt16ToInt64(pSrc, pSrcComplex, iLength, pResult);
}

void dotProductComplexInt16ToInt64_sse3(const std::int16_t* pSrcComplex1, const std::int16_t* pSrcComplex2, int iLength,
                                        std::int64_t* pResult)
{
    complexInt16ToInt64(pSrcComplex1, pSrcComplex2, iLength, pResult);
}

void dotProductInt16ToInt64Direct_sse3(const std::int16_t* pSrc1, const std::int16_t* pSrc2, int iLength,
                                       std::int64_t* pResult)
{
    storeElement(pResult, 0, int16ToInt64Direct(pSrc1, pSrc2, iLength));
}
