#pragma once

// The lane scheme of the float and double norms: where each element's value
// goes decides the last bits of a sum and which NaN a maximum keeps, so every
// norm of one or two arrays runs these steps. Two accumulators A and B of
// 16 bytes start at +0.0:
// 1. Head: when the first array is on its element grid but off a 16-byte
//    boundary and the count exceeds the h elements up to it, a pair into
//    lanes 0-1 of A (h >= 2), then one into lane 0.
// 2. Body: two vectors a step, the first into A, the second into B; loaded
//    aligned when both arrays are on a 16-byte boundary there, else by SSE3's
//    unaligned load.
// 3. Tail: one vector, a pair and one, all into A.
// A partial load fills the other lanes with +0.0, which join as any value.
// Then A joins B lane by lane and the lanes fold (foldLanes).
// Functions of internal linkage only (kernels/CMakeLists.txt); needs SSE3.

#include "kernels/common/KernelHelpers.h"

#include <emmintrin.h>
#include <pmmintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace
{
namespace norm_lanes
{
template <typename T>
struct VectorOf;
template <>
struct VectorOf<float>
{
    using type = __m128;
};
template <>
struct VectorOf<double>
{
    using type = __m128d;
};
template <typename T>
using Vector = typename VectorOf<T>::type;

template <typename T>
constexpr std::int64_t kWidth = 16 / sizeof(T);

inline __m128 loadAligned(const float* p)
{
    return _mm_load_ps(p);
}
inline __m128d loadAligned(const double* p)
{
    return _mm_load_pd(p);
}
inline __m128 loadUnaligned(const float* p)
{
    return _mm_castsi128_ps(_mm_lddqu_si128(reinterpret_cast<const __m128i*>(p)));
}
inline __m128d loadUnaligned(const double* p)
{
    return _mm_castsi128_pd(_mm_lddqu_si128(reinterpret_cast<const __m128i*>(p)));
}

template <bool Aligned, typename T>
Vector<T> load(const T* p)
{
    return Aligned ? loadAligned(p) : loadUnaligned(p);
}

// The first count elements from p in the lanes they name, +0.0 in the others.
template <typename T>
Vector<T> firstLanes(const T* p, std::int64_t count)
{
    T lanes[kWidth<T>] = {};
    std::memcpy(lanes, p, static_cast<std::size_t>(count) * sizeof(T));
    Vector<T> x;
    std::memcpy(&x, lanes, sizeof x);
    return x;
}

inline __m128 add(__m128 a, __m128 b)
{
    return _mm_add_ps(a, b);
}
inline __m128d add(__m128d a, __m128d b)
{
    return _mm_add_pd(a, b);
}
inline __m128 subtract(__m128 a, __m128 b)
{
    return _mm_sub_ps(a, b);
}
inline __m128d subtract(__m128d a, __m128d b)
{
    return _mm_sub_pd(a, b);
}
inline __m128 multiply(__m128 a, __m128 b)
{
    return _mm_mul_ps(a, b);
}
inline __m128d multiply(__m128d a, __m128d b)
{
    return _mm_mul_pd(a, b);
}
// a > b ? a : b: a NaN in b wins, a NaN in a loses.
inline __m128 larger(__m128 a, __m128 b)
{
    return _mm_max_ps(a, b);
}
inline __m128d larger(__m128d a, __m128d b)
{
    return _mm_max_pd(a, b);
}
// The sign bits cleared.
inline __m128 magnitude(__m128 x)
{
    return _mm_and_ps(x, _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF)));
}
inline __m128d magnitude(__m128d x)
{
    return _mm_and_pd(x, _mm_castsi128_pd(_mm_set1_epi64x(0x7FFFFFFFFFFFFFFF)));
}

// What an element (or a difference) turns into.
struct Magnitude
{
    template <typename V>
    static V of(V x)
    {
        return magnitude(x);
    }
};
struct Square
{
    template <typename V>
    static V of(V x)
    {
        return multiply(x, x);
    }
};

// How a value joins its lane, the lane first: the sum, or the larger (a NaN
// value takes the lane, and the lane's next value replaces it).
struct Sum
{
    template <typename V>
    static V join(V lane, V x)
    {
        return add(lane, x);
    }
};
struct Largest
{
    template <typename V>
    static V join(V lane, V x)
    {
        return larger(lane, x);
    }
};
// The larger with the lane as the maximum's second operand: a NaN value
// leaves the lane as it was, so lanes that start at +0.0 never hold a NaN
// and the result is the largest value that is not a NaN.
struct LargestSkippingNan
{
    template <typename V>
    static V join(V lane, V x)
    {
        return larger(x, lane);
    }
};

// Four float lanes: D0 = C0 with C2, D1 = C1 with C3, the result D1 with D0.
template <typename Join>
float foldLanes(__m128 c)
{
    const __m128 d = Join::join(c, _mm_movehl_ps(c, c));
    return _mm_cvtss_f32(Join::join(_mm_movehdup_ps(d), d));
}

// Two double lanes: C0 with C1.
template <typename Join>
double foldLanes(__m128d c)
{
    return _mm_cvtsd_f64(Join::join(c, _mm_unpackhi_pd(c, c)));
}

// One array, or the difference of two (first minus second).
template <typename T>
struct OneArray
{
    using Element = T;
    const T* p;

    const T* first() const { return p; }
    bool alignedAt(std::int64_t i) const { return (address(p + i) & 15) == 0; }
    template <bool Aligned>
    Vector<T> at(std::int64_t i) const
    {
        return load<Aligned>(p + i);
    }
    Vector<T> firstAt(std::int64_t i, std::int64_t count) const { return firstLanes(p + i, count); }
};

template <typename T>
struct Difference
{
    using Element = T;
    const T* a;
    const T* b;

    const T* first() const { return a; }
    bool alignedAt(std::int64_t i) const { return ((address(a + i) | address(b + i)) & 15) == 0; }
    template <bool Aligned>
    Vector<T> at(std::int64_t i) const
    {
        return subtract(load<Aligned>(a + i), load<Aligned>(b + i));
    }
    Vector<T> firstAt(std::int64_t i, std::int64_t count) const
    {
        return subtract(firstLanes(a + i, count), firstLanes(b + i, count));
    }
};

template <typename Value, typename Join, bool Aligned, typename Source, typename V>
std::int64_t body(const Source& source, std::int64_t i, std::int64_t n, V& a, V& b)
{
    constexpr std::int64_t width = kWidth<typename Source::Element>;
    for (; n - i >= 2 * width; i += 2 * width)
    {
        a = Join::join(a, Value::of(source.template at<Aligned>(i)));
        b = Join::join(b, Value::of(source.template at<Aligned>(i + width)));
    }
    return i;
}

// The scheme above over n >= 1 elements of source, each turned into Value's
// value and joined by Join.
template <typename Value, typename Join, typename Source>
auto normOf(const Source& source, std::int64_t n)
{
    using T = typename Source::Element;
    using V = Vector<T>;
    constexpr std::int64_t width = kWidth<T>;
    V a;
    std::memset(&a, 0, sizeof a);
    V b = a;
    std::int64_t i = 0;
    const std::uintptr_t misalignment = address(source.first()) & 15;
    if (misalignment % sizeof(T) == 0 && misalignment != 0)
    {
        const std::int64_t head = static_cast<std::int64_t>((16 - misalignment) / sizeof(T));
        if (n > head)
        {
            if (head >= 2)
            {
                a = Join::join(a, Value::of(source.firstAt(0, 2)));
                i = 2;
            }
            if (head > i)
            {
                a = Join::join(a, Value::of(source.firstAt(i, 1)));
                ++i;
            }
        }
    }
    i = source.alignedAt(i) ? body<Value, Join, true>(source, i, n, a, b)
                            : body<Value, Join, false>(source, i, n, a, b);
    for (std::int64_t lanes = width; lanes >= 1; lanes /= 2)
    {
        if (n - i >= lanes)
        {
            a = Join::join(a, Value::of(source.firstAt(i, lanes)));
            i += lanes;
        }
    }
    return foldLanes<Join>(Join::join(a, b));
}
} // namespace norm_lanes
} // namespace
