/*
 * Keeps complex numbers in one float block, with the real and imaginary pointers one float apart
 * and both stepped by two.
 */
#include "dsp/buffers/ComplexVector.h"

#include "dsp/buffers/FloatArray.h"
#include "dsp/platform/AlignedMemory.h"
#include "dsp/vectorops/VectorOps.h"

#include <algorithm>
#include <limits>
#include <new>

ComplexVector::~ComplexVector()
{
    freeAligned(m_storage);
}

void ComplexVector::resize(int count)
{
    // The members are emptied before anything can throw, so a failed resize leaves no pointer to
    // freed floats. The old block is freed before the new one is requested.
    m_count = 0;
    m_re = nullptr;
    m_im = nullptr;
    freeAligned(m_storage);
    m_storage = nullptr;
    // Twice the count must still be an int float count.
    if (count < 0 || count > std::numeric_limits<int>::max() / 2)
        throw std::bad_alloc();
    m_storage = vectorOps.allocFloats(2 * count);
    if (m_storage == nullptr)
        throw std::bad_alloc();
    vectorOps.setZero(m_storage, 2 * count);
    m_re = m_storage;
    m_im = m_storage + 1;
    m_count = count;
}

float* ComplexVector::dotReal(float out[2], const FloatArray& weights) const noexcept
{
    // The shorter of the two lengths bounds the sums, and surplus weights or elements are ignored.
    const int n = std::min(weights.size, m_count);
    float sumRe = 0.0f;
    float sumIm = 0.0f;
    for (int k = 0; k < n; ++k)
    {
        sumRe += weights.data[k] * m_re[2 * k];
        sumIm += weights.data[k] * m_im[2 * k];
    }
    out[0] = sumRe;
    out[1] = sumIm;
    return out;
}
