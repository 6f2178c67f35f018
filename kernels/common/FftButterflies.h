#pragma once

// The radix FFTs' butterflies and complex products on values in split form,
// shared by every set whose passes run them in the same operation order:
// generic over the value type (re and im of 4 or 8 lanes, or of one float),
// so that each set's file instantiates them in its own registers. Functions of
// internal linkage only (kernels/CMakeLists.txt).

namespace
{
// C is a split-form value: members re and im of one lane type.
template <typename C>
[[gnu::always_inline]] inline C operator+(C a, C b)
{
    return {a.re + b.re, a.im + b.im};
}

template <typename C>
[[gnu::always_inline]] inline C operator-(C a, C b)
{
    return {a.re - b.re, a.im - b.im};
}

// x times the stored twiddle w = (cos, -sin) of the forward kernel, or times
// its conjugate for the inverse; each product rounded before the sum.
template <bool Inverse, typename C>
[[gnu::always_inline]] inline C twiddle(C x, C w)
{
    if constexpr (Inverse)
        return {x.re * w.re + x.im * w.im, x.im * w.re - x.re * w.im};
    else
        return {x.re * w.re - x.im * w.im, x.re * w.im + x.im * w.re};
}

// p - i q for the forward kernel, p + i q for the inverse.
template <bool Inverse, typename C>
[[gnu::always_inline]] inline C minusI(C p, C q)
{
    if constexpr (Inverse)
        return {p.re - q.im, p.im + q.re};
    else
        return {p.re + q.im, p.im - q.re};
}

// The 4-point DFT of x0..x3, natural order in and out.
template <bool Inverse, typename C>
[[gnu::always_inline]] inline void radix4(C& x0, C& x1, C& x2, C& x3)
{
    const C sum02 = x0 + x2;
    const C diff02 = x0 - x2;
    const C sum13 = x1 + x3;
    const C diff13 = x1 - x3;
    x0 = sum02 + sum13;
    x2 = sum02 - sum13;
    x1 = minusI<Inverse>(diff02, diff13);
    x3 = minusI<!Inverse>(diff02, diff13);
}

// The 8-point DFT of x[0..7], natural order in and out: two 4-point DFTs of
// the even and odd values, the odd ones turned by the eighth roots, whose
// factor sqrt(1/2) each family of routines fixes as its own float (a scalar
// operand stands for the factor in every lane).
template <bool Inverse, typename C>
[[gnu::always_inline]] inline void radix8(C (&x)[8], float sqrtHalf)
{
    radix4<Inverse>(x[0], x[2], x[4], x[6]);
    radix4<Inverse>(x[1], x[3], x[5], x[7]);
    const float r = sqrtHalf;
    const float negativeR = -sqrtHalf;
    const C o1 = x[3];
    const C o3 = x[7];
    C turned1;
    C turned3;
    if constexpr (Inverse)
    {
        turned1 = {(o1.re - o1.im) * r, (o1.re + o1.im) * r};
        turned3 = {(o3.re + o3.im) * negativeR, (o3.re - o3.im) * r};
    }
    else
    {
        turned1 = {(o1.re + o1.im) * r, (o1.im - o1.re) * r};
        turned3 = {(o3.im - o3.re) * r, (o3.re + o3.im) * negativeR};
    }
    const C e0 = x[0];
    const C e1 = x[2];
    const C e2 = x[4];
    const C e3 = x[6];
    const C o0 = x[1];
    const C o2 = x[5];
    x[0] = e0 + o0;
    x[4] = e0 - o0;
    x[1] = e1 + turned1;
    x[5] = e1 - turned1;
    x[2] = minusI<Inverse>(e2, o2);
    x[6] = minusI<!Inverse>(e2, o2);
    x[3] = e3 + turned3;
    x[7] = e3 - turned3;
}

// The DFT of one radix-4 or radix-8 group, x[0..Radix-1] in natural order.
template <int Radix, bool Inverse, typename C>
[[gnu::always_inline]] inline void radixButterfly(C (&x)[Radix], float sqrtHalf)
{
    static_assert(Radix == 4 || Radix == 8);
    if constexpr (Radix == 8)
        radix8<Inverse>(x, sqrtHalf);
    else
        radix4<Inverse>(x[0], x[1], x[2], x[3]);
}

// The residue whose sub-transform stands at each leg of a radix group: the
// bit-reversed order of the decimation in time.
constexpr int kLegResidue4[4] = {0, 2, 1, 3};
constexpr int kLegResidue8[8] = {0, 4, 2, 6, 1, 5, 3, 7};

template <int Radix>
constexpr int legResidue(int leg)
{
    return Radix == 8 ? kLegResidue8[leg] : kLegResidue4[leg];
}
} // namespace
