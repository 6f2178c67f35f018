#pragma once

#include "dsp/memory/AlignedObject.h"

// A power-of-two ring of floats. Equal indices mean empty, so a ring holds at
// most size - 1 samples. The fields are public because the beat tracker moves
// the indices itself (stepping back over samples it has already read).
class CRingBuffer : public CAlignedObject
{
public:
    // Rounds size up to a power of two and builds a zeroed ring in *out.
    // Answers kDspInvalidArgument (and *out null) for a size below 1 or above
    // 2^30. On std::bad_alloc everything built is freed and *out is null.
    static int createInstance(CRingBuffer** out, int size);

    // Frees the data, then the ring, and sets *p to null; a null ring is
    // allowed.
    static void destroy(CRingBuffer** p);

    CRingBuffer(const CRingBuffer&) = delete;
    CRingBuffer& operator=(const CRingBuffer&) = delete;

    int getFill() const { return (writeIndex - readIndex) & mask; }

    // Copies count samples from the read index on into dst without consuming
    // them; count must not exceed getFill().
    void peek(float* dst, int count);

    // Appends count samples at the write index; count must not exceed
    // mask - getFill().
    void push(const float* src, int count);

    // Consumes count samples; count must not exceed getFill().
    void skip(int count) { readIndex = (readIndex + count) & mask; }

    int readIndex = 0;
    int writeIndex = 0;
    int tmpIndex = 0; // where the last copy began
    int size;
    int mask;
    float* data = nullptr;

private:
    explicit CRingBuffer(int powerOfTwoSize) : size(powerOfTwoSize), mask(powerOfTwoSize - 1) {}
    ~CRingBuffer() = default;
};
