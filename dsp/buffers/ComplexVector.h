#pragma once

#include <utility>

struct FloatArray;

// A resizable array of complex numbers stored interleaved (re, im, re, im,
// ...): element i is (re[2i], im[2i]).
class ComplexVector
{
public:
    ComplexVector() = default;
    virtual ~ComplexVector();

    ComplexVector(const ComplexVector&) = delete;
    ComplexVector& operator=(const ComplexVector&) = delete;

    // Replaces the contents with count zeros; the old elements are not kept.
    // Raises std::bad_alloc, leaving the vector empty.
    void resize(int count);

    // Pointers to the real and imaginary part of element i; not checked.
    std::pair<float*, float*> at(int i) noexcept { return {m_re + 2 * i, m_im + 2 * i}; }

    int getCount() const noexcept { return m_count; }

    // out[0] and out[1] receive the sums of weights[k] * re and weights[k] *
    // im over the elements both have, accumulated in index order in float.
    float* dotReal(float out[2], const FloatArray& weights) const noexcept;

private:
    int m_count = 0;
    float* m_re = nullptr;
    float* m_im = nullptr;
    float* m_storage = nullptr;
};
