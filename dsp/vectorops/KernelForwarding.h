#pragma once

#include "dsp/base/MathConstants.h"

#include <bit>
#include <cmath>
#include <cstdint>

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
// replaced by a stand-in that keeps pair 0 an ordinary complex value, then
// put back, unless the output overwrote it in place (from two pairs on; with
// one pair the output ends before it). Output 0 is then written from R0 as
// the table reports it: the kernels' answer for pair 0 goes through the same
// estimates as every other pair, which round it by the processor's tables.
// packed is therefore written although the table declares it const: every
// caller passes its own writable array, which no other thread reads during
// the call. A copy instead would change which pairs the kernels group
// together, and so their bits. Arguments the kernel refuses go to it
// untouched, so that nothing is read or written for them.
template <auto Kernel, float NyquistStandIn, float (*PairZero)(float)>
int forPackedSpectrum(float* out, const float* packed, int pairCount)
{
    if (out == nullptr || packed == nullptr || pairCount < 1)
        return Kernel(packed, out, pairCount);
    float* const writable = const_cast<float*>(packed);
    const float r0 = writable[0];
    const float nyquist = writable[1];
    writable[1] = NyquistStandIn;
    const int status = Kernel(packed, out, pairCount);
    if (out != packed || pairCount < 2)
        writable[1] = nyquist;
    out[0] = PairZero(r0);
    return status;
}

inline float absoluteValue(float r0)
{
    return std::fabs(r0);
}

inline float pi(float)
{
    return kPi;
}

// magOut[0] = |R0|; with 0 standing in for R(N/2), pair 0 also keeps the
// kernels' grouping of small and large squares as a magnitude of R0 would.
template <auto Kernel>
int magnitude(float* magOut, const float* packed, int pairCount)
{
    return forPackedSpectrum<Kernel, 0.0f, absoluteValue>(magOut, packed, pairCount);
}

// A pair (-0, +-0), whose phase atan2 gives as +-pi and the kernels' table
// of special values as +0.
inline bool isNegativeZeroOverZero(const float* pair)
{
    return std::bit_cast<std::uint32_t>(pair[0]) == 0x80000000u && (std::bit_cast<std::uint32_t>(pair[1]) << 1) == 0;
}

// Pair 0 reads as (R0, 1), a valid complex value for every R0, and reports
// pi. The pairs (-0, +-0) get atan2's +-pi. Those that the phases overwrite
// in place before they could be looked at again (the pairs below half the
// count) read as (-1, +-0) for the call: the kernels give exactly +-pi for
// it, and their groups take the same path as with a zero real part. The
// others are mended from the input afterwards.
template <auto Kernel>
int phase(float* phaseOut, const float* packed, int pairCount)
{
    if (phaseOut == nullptr || packed == nullptr || pairCount < 1)
        return Kernel(packed, phaseOut, pairCount);
    float* const writable = const_cast<float*>(packed);
    const int firstKept = phaseOut == packed ? (pairCount + 1) / 2 : 1;
    for (int k = 1; k < firstKept; ++k)
    {
        if (isNegativeZeroOverZero(writable + 2 * k))
            writable[2 * k] = -1.0f;
    }
    const int status = forPackedSpectrum<Kernel, 1.0f, pi>(phaseOut, packed, pairCount);
    for (int k = firstKept; k < pairCount; ++k)
    {
        if (isNegativeZeroOverZero(packed + 2 * k))
            phaseOut[k] = std::copysign(kPi, packed[2 * k + 1]);
    }
    return status;
}
} // namespace kernelForwarding
