/*
 * Plain one-element-at-a-time loops reduce, combine and transform float arrays and work on packed
 * real spectra, whose first pair holds the DC and Nyquist values and whose later pairs hold (re,
 * im). No function keeps state between calls; results land in the destination array or behind an
 * out pointer. computeStdDev calls computeMean here directly, while addComplex goes back through
 * the table and so runs whichever level is installed. The SSE and AVX phase wrappers finish their
 * leftover elements with wrapPhase, so its formula and theirs must change together.
 */
#include "dsp/vectorops/GenericVectorOps.h"

#include "dsp/base/MathConstants.h"
#include "dsp/base/StatusCodes.h"
#include "dsp/memory/Destroyable.h"
#include "dsp/platform/AlignedMemory.h"
#include "dsp/vectorops/PhaseWrapConstants.h"
#include "dsp/vectorops/VectorOps.h"

#include <cmath>

namespace genericOps
{
namespace
{
// computePhase reports kPi and wrapPhase works with kWrapPi, so the two must be the same float;
// the build stops if they drift apart.
static_assert(kWrapPi == kPi && kWrapTwoPi == kTwoPi, "wrapPhase uses the libraries' pi");
constexpr int kPortableAlignment = 8;

// Only a NaN compares unequal to itself. Compiler options that assume there are no NaNs may fold
// this to false.
bool isNan(float x)
{
    return x != x;
}
} // namespace

float* allocFloats(int count)
{
    return allocAlignedFloats(count, kPortableAlignment);
}

// Takes the address of the pointer so that it can be cleared, which makes a second call do
// nothing; p itself must not be null.
void freeFloats(float** p)
{
    if (*p != nullptr)
        freeAligned(*p);
    *p = nullptr;
}

int setZero(float* p, int count)
{
    for (int i = 0; i < count; ++i)
        p[i] = 0.0f;
    return 0;
}

// Both extremum searches start from the first element, so the answer is always
// a value of the array. A NaN is taken only while nothing else has been seen.
// Ties end on the last index for the maximum and keep the first for the minimum.
int findMax(const float* src, float* maxOut, int* indexOut, int count)
{
    // An empty array still answers 0 but leaves both outputs unwritten, so the status does not
    // tell the caller whether there is a value.
    if (count < 1)
        return 0;
    float best = src[0];
    int index = 0;
    for (int i = 1; i < count; ++i)
    {
        // For {2, 5, 5} the >= moves the index on to 2. Comparisons with a NaN are false, so a
        // leading NaN needs the second test to be replaced.
        if (src[i] >= best || (isNan(best) && !isNan(src[i])))
        {
            best = src[i];
            index = i;
        }
    }
    *maxOut = best;
    if (indexOut != nullptr)
        *indexOut = index;
    return 0;
}

int findMin(const float* src, float* minOut, int* indexOut, int count)
{
    if (count < 1)
        return 0;
    float best = src[0];
    int index = 0;
    for (int i = 1; i < count; ++i)
    {
        if (src[i] < best || (isNan(best) && !isNan(src[i])))
        {
            best = src[i];
            index = i;
        }
    }
    *minOut = best;
    if (indexOut != nullptr)
        *indexOut = index;
    return 0;
}

// A count of 0 yields 0/0, a NaN.
int computeMean(const float* src, float* out, int count)
{
    float sum = 0.0f;
    for (int i = 0; i < count; ++i)
        sum += src[i];
    *out = sum / static_cast<float>(count);
    return 0;
}

// Two passes: the mean first, then the squared deviations divided by count - 1. {1, 3} has mean 2
// and squares summing to 2, giving sqrt(2 / 1), about 1.414. It needs two elements; one alone
// gives 0/0, a NaN.
int computeStdDev(const float* src, float* out, int count)
{
    float mean = 0.0f;
    computeMean(src, &mean, count);
    float sum = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        const float d = src[i] - mean;
        sum += d * d;
    }
    *out = std::sqrt(sum / static_cast<float>(count - 1));
    return 0;
}

int computeRms(const float* src, float* out, int count)
{
    float sum = 0.0f;
    for (int i = 0; i < count; ++i)
        sum += src[i] * src[i];
    *out = std::sqrt(sum / static_cast<float>(count));
    return 0;
}

int takeMax(float* dst, const float* src, int count)
{
    // When either value is a NaN the comparison is false and src is taken, so a NaN in dst
    // disappears while one in src gets through.
    for (int i = 0; i < count; ++i)
        dst[i] = dst[i] > src[i] ? dst[i] : src[i];
    return 0;
}

int add(float* dst, const float* src, int count)
{
    for (int i = 0; i < count; ++i)
        dst[i] = src[i] + dst[i];
    return 0;
}

int addConstant(float* dst, float value, int count)
{
    for (int i = 0; i < count; ++i)
        dst[i] = value + dst[i];
    return 0;
}

int subtract(float* dst, const float* src, int count)
{
    for (int i = 0; i < count; ++i)
        dst[i] = dst[i] - src[i];
    return 0;
}

int multiply(float* dst, const float* src, int count)
{
    for (int i = 0; i < count; ++i)
        dst[i] = src[i] * dst[i];
    return 0;
}

int multiplyConstant(float* dst, float value, int count)
{
    for (int i = 0; i < count; ++i)
        dst[i] = value * dst[i];
    return 0;
}

int divide(float* dst, const float* divisor, int count)
{
    for (int i = 0; i < count; ++i)
        dst[i] = dst[i] / divisor[i];
    return 0;
}

int multiplyAccumulate(float* dst, const float* a, const float* b, int count)
{
    for (int i = 0; i < count; ++i)
        dst[i] = a[i] * b[i] + dst[i];
    return 0;
}

int applyAbs(float* p, int count)
{
    for (int i = 0; i < count; ++i)
        p[i] = std::fabs(p[i]);
    return 0;
}

int applyExp(float* p, int count)
{
    for (int i = 0; i < count; ++i)
        p[i] = std::exp(p[i]);
    return 0;
}

int applySqrt(float* p, int count)
{
    for (int i = 0; i < count; ++i)
        p[i] = std::sqrt(p[i]);
    return 0;
}

// value replaces the input of the logarithm, not its result: an element below level becomes
// log(value). An element equal to level is kept, and so is a NaN.
int applyLogWithFloor(float* p, float level, float value, int count)
{
    for (int i = 0; i < count; ++i)
        p[i] = std::log(level > p[i] ? value : p[i]);
    return 0;
}

int dotProduct(const float* a, const float* b, float* out, int count)
{
    float sum = 0.0f;
    for (int i = 0; i < count; ++i)
        sum += a[i] * b[i];
    *out = sum;
    return 0;
}

// The comparison is strict, so elements equal to level stay, as do NaNs.
int replaceBelow(float* p, float level, float value, int count)
{
    for (int i = 0; i < count; ++i)
        if (p[i] < level)
            p[i] = value;
    return 0;
}

int replaceAbove(float* p, float level, float value, int count)
{
    for (int i = 0; i < count; ++i)
        if (p[i] > level)
            p[i] = value;
    return 0;
}

// The separate form keeps re[0 .. N/2] and the imaginary parts of bins
// 1 .. N/2-1 in im[0 .. N/2-2]; bins 0 and N/2 have none.
int packSpectrum(float* packed, const float* re, const float* im, int fftLength)
{
    // For fftLength 8 the packed order is re0, re4, re1, im[0], re2, im[1], re3, im[2]: eight
    // floats, with the Nyquist value re4 in the slot that bin 0's absent imaginary part leaves
    // free.
    const int half = fftLength / 2;
    packed[0] = re[0];
    packed[1] = re[half];
    if (fftLength > 3)
    {
        for (int k = 1; k < half; ++k)
        {
            packed[2 * k] = re[k];
            packed[2 * k + 1] = im[k - 1];
        }
    }
    return 0;
}

// Inverse of packSpectrum. Pair 0 is read last, so re must not be the packed array itself: writing
// re[1] would destroy the Nyquist value in packed[1].
int unpackSpectrum(float* re, float* im, const float* packed, int fftLength)
{
    const int half = fftLength / 2;
    if (fftLength > 3)
    {
        for (int k = 1; k < half; ++k)
        {
            re[k] = packed[2 * k];
            im[k - 1] = packed[2 * k + 1];
        }
    }
    re[0] = packed[0];
    re[half] = packed[1];
    return 0;
}

int addComplex(float* dst, const float* src, int complexCount)
{
    // A complex sum is a float sum over twice as many elements, so no kernel of its own is needed.
    return vectorOps.add(dst, src, 2 * complexCount);
}

// Pair 0 of a packed spectrum holds two reals (DC and Nyquist); every other
// pair is complex. A pair count below 1 has nothing to multiply.
int multiplySpectrum(float* dst, const float* src, int pairCount)
{
    if (pairCount < 1)
        return 0;
    dst[0] *= src[0];
    dst[1] *= src[1];
    for (int k = 1; k < pairCount; ++k)
    {
        // All four parts are read before either is stored, because the imaginary part still needs
        // the old dr; this also lets dst and src be the same array. (1 + 2i)(3 + 4i) gives 3 - 8 =
        // -5 and 4 + 6 = 10.
        const float dr = dst[2 * k];
        const float di = dst[2 * k + 1];
        const float sr = src[2 * k];
        const float si = src[2 * k + 1];
        dst[2 * k] = dr * sr - di * si;
        dst[2 * k + 1] = dr * si + sr * di;
    }
    return 0;
}

int reserved()
{
    return 0;
}

// Element 0 is set to pi whatever the sign of R0. Output k is written only after pair k is read
// and lies before the later pairs, so phaseOut may be packed itself.
int computePhase(float* phaseOut, const float* packed, int pairCount)
{
    if (pairCount < 1)
        return 0;
    phaseOut[0] = kPi;
    for (int k = 1; k < pairCount; ++k)
        phaseOut[k] = std::atan2(packed[2 * k + 1], packed[2 * k]);
    return 0;
}

// Adds to what dst already holds, so dst must be initialised before the first call.
// multiplyAccumulateSpectrumSse repeats this operand order to give the same bits; keep both alike.
int multiplyAccumulateSpectrum(float* dst, const float* a, const float* b, int pairCount)
{
    if (pairCount < 1)
        return 0;
    dst[0] += a[0] * b[0];
    dst[1] += a[1] * b[1];
    for (int k = 1; k < pairCount; ++k)
    {
        const float ar = a[2 * k];
        const float ai = a[2 * k + 1];
        const float br = b[2 * k];
        const float bi = b[2 * k + 1];
        dst[2 * k] += ar * br - ai * bi;
        dst[2 * k + 1] += ai * br + ar * bi;
    }
    return 0;
}

// Element 0 reports abs(R0); the Nyquist value shares pair 0 and is not
// reported.
int computeMagnitude(float* magOut, const float* packed, int pairCount)
{
    if (pairCount < 1)
        return 0;
    magOut[0] = std::fabs(packed[0]);
    for (int k = 1; k < pairCount; ++k)
    {
        const float re = packed[2 * k];
        const float im = packed[2 * k + 1];
        magOut[k] = std::sqrt(re * re + im * im);
    }
    return 0;
}

int conjugateSpectrum(float* packed, int fftLength)
{
    // Below length 4 there is no complex pair, and pair 0 is skipped because its second float is
    // the real Nyquist value, whose sign must stay.
    if (fftLength < 4)
        return 0;
    for (int k = 1; k < fftLength / 2; ++k)
        packed[2 * k + 1] = -packed[2 * k + 1];
    return 0;
}

// The result lies in (-pi, pi]: pi stays pi and -pi becomes pi.
int wrapPhase(float* dst, const float* src, int count)
{
    for (int i = 0; i < count; ++i)
    {
        // Flooring the negated quotient closes the interval at +pi instead of -pi. For src = 4, x
        // is about 7.142, the quotient -1.137 floors to -2, and -12.566 + 7.142 + 3.142 gives
        // about -2.283, which is 4 - 2 pi.
        const float x = src[i] + kWrapPi;
        dst[i] = std::floor(x * -kWrapInvTwoPi) * kWrapTwoPi + x + kWrapPi;
    }
    return 0;
}

int computeSinCos(float* sinOut, float* cosOut, const float* src, int count)
{
    for (int i = 0; i < count; ++i)
    {
        // The copy lets one of the outputs be src itself: the sine is stored before the cosine is
        // computed.
        const float x = src[i];
        sinOut[i] = std::sin(x);
        cosOut[i] = std::cos(x);
    }
    return 0;
}

int realIndex(int k)
{
    return 2 * k;
}

int imagIndex(int k)
{
    return 2 * k + 1;
}

int destroyInstance(CDestroyable** p)
{
    if (p == nullptr || *p == nullptr)
        return kDspInvalidArgument;
    // Needs the full class definition from Destroyable.h, since the header only declares the name.
    // Clearing the pointer makes a repeated call answer kDspInvalidArgument instead of deleting
    // twice.
    delete *p;
    *p = nullptr;
    return kDspSuccess;
}
} // namespace genericOps
