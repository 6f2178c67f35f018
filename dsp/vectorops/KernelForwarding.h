#pragma once

#include "dsp/base/MathConstants.h"

#include <cmath>

// The adapters between the vector-operation table and a kernel set: the table
// puts the destination first, the kernels take the sources first, the count
// before a reduction's outputs and a scalar operand before the array. One
// template per slot shape, instantiated with a set's public operations; each
// answers the status of its (last) kernel call, as an int.
namespace kernelForwarding
{
// setZero, applyAbs, applyExp, applySqrt: (p, n) in both conventions.
template <auto Kernel>
int inPlace(float* p, int count)
{
    return Kernel(p, count);
}

// findMax, findMin.
template <auto Kernel>
int extremum(const float* src, float* valueOut, int* indexOut, int count)
{
    return Kernel(src, count, valueOut, indexOut);
}

// computeMean, computeStdDev: hint 1 asks for the kernels' ordinary summation.
template <auto Kernel>
int hintedReduction(const float* src, float* out, int count)
{
    return Kernel(src, count, out, 1);
}

// computeRms from the set's norm. A refused count leaves *out unwritten, so
// it is divided only after a success.
template <auto Norm>
int rootMeanSquare(const float* src, float* out, int count)
{
    const int status = Norm(src, count, out);
    if (status == 0)
        *out = *out / std::sqrt(static_cast<float>(count));
    return status;
}

// takeMax, add, subtract, multiply, divide: dst op= src.
template <auto Kernel>
int binary(float* dst, const float* src, int count)
{
    return Kernel(src, dst, count);
}

// addConstant, multiplyConstant.
template <auto Kernel>
int withConstant(float* dst, float value, int count)
{
    return Kernel(value, dst, count);
}

template <auto Kernel>
int multiplyAccumulate(float* dst, const float* a, const float* b, int count)
{
    return Kernel(a, b, dst, count);
}

// replaceBelow, replaceAbove.
template <auto Kernel>
int threshold(float* p, float level, float value, int count)
{
    return Kernel(p, count, level, value);
}

template <auto ReplaceBelow, auto Log>
int logWithFloor(float* p, float level, float value, int count)
{
    ReplaceBelow(p, count, level, value);
    return Log(p, count);
}

template <auto Kernel>
int dotProduct(const float* a, const float* b, float* out, int count)
{
    return Kernel(a, b, count, out);
}

// The kernel counts floats, the table pairs.
template <auto Kernel>
int multiplySpectrum(float* dst, const float* src, int pairCount)
{
    return Kernel(src, dst, 2 * pairCount);
}

template <auto Kernel>
int sinCos(float* sinOut, float* cosOut, const float* src, int count)
{
    return Kernel(src, sinOut, cosOut, count);
}

// The kernels read every pair of a packed spectrum as complex, pair 0 too,
// whose two floats are the reals R0 and R(N/2). For the call, R(N/2) is
// replaced by the value that turns pair 0's complex answer into the one the
// table reports, then put back, unless the output overwrote it in place
// (from two pairs on; with one pair the output ends before it).
// packed is therefore written although the table declares it const: every
// caller passes its own writable array, which no other thread reads during
// the call. A copy instead would change which pairs the kernels group
// together, and so their bits. Arguments the kernel refuses go to it
// untouched, so that nothing is read or written for them.
template <auto Kernel>
int withPairZeroAs(float* out, const float* packed, int pairCount, float nyquistStandIn)
{
    if (out == nullptr || packed == nullptr || pairCount < 1)
        return Kernel(packed, out, pairCount);
    float* const writable = const_cast<float*>(packed);
    const float nyquist = writable[1];
    writable[1] = nyquistStandIn;
    const int status = Kernel(packed, out, pairCount);
    if (out != packed || pairCount < 2)
        writable[1] = nyquist;
    return status;
}

// magOut[0] = sqrt(R0^2 + 0^2) = |R0|.
template <auto Kernel>
int magnitude(float* magOut, const float* packed, int pairCount)
{
    return withPairZeroAs<Kernel>(magOut, packed, pairCount, 0.0f);
}

// Pair 0 reads as (R0, 1), a valid complex value for every R0; its phase is
// then replaced by pi, what the table reports for pair 0, after every call
// the kernel did not refuse.
template <auto Kernel>
int phase(float* phaseOut, const float* packed, int pairCount)
{
    const int status = withPairZeroAs<Kernel>(phaseOut, packed, pairCount, 1.0f);
    if (status >= 0)
        phaseOut[0] = kPi;
    return status;
}
} // namespace kernelForwarding
