/*
 * Allocates and releases the vector's floats, freeing only what allocate obtained, so a Section
 * leaves its borrowed floats alone.
 */
#include "chords/Vector.h"

#include "dsp/AlignedMemory.h"
#include "dsp/VectorOps.h"

#include <new>

Vector<float>::~Vector()
{
    reset();
}

void Vector<float>::reset() noexcept
{
    if (m_owned)
        freeAligned(m_data);
    m_size = 0;
    m_data = nullptr;
    m_owned = false;
}

void Vector<float>::allocate(int count)
{
    // Releasing first means a failed allocation leaves the vector empty.
    reset();
    if (count == 0)
        return;
    float* p = vectorOps.allocFloats(count);
    if (p == nullptr)
        throw std::bad_alloc();
    vectorOps.setZero(p, count);
    m_data = p;
    m_size = count;
    m_owned = true;
}
