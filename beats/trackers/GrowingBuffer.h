#pragma once

#include "dsp/buffers/FloatArray.h"

// The plain tracker's audio buffer holds seconds of audio at the file's
// rate. It starts small and grows with the input, so that a short file at a
// high rate costs what it holds, not the whole buffer.

// The size a growing buffer starts at (or all of capacity, when smaller).
constexpr int kInitialBufferFrames = 1 << 16;

// An empty buffer's first allocation: min(kInitialBufferFrames, capacity)
// zeros. Raises std::bad_alloc.
void startGrowingBuffer(FloatArray& buffer, int capacity);

// Grows buffer, when it holds fewer than frames floats, to at least frames
// and at most capacity floats (doubling, so that the copies stay few),
// keeping its values and zeroing the new ones. frames is at most capacity.
// Raises std::bad_alloc, leaving the buffer as it was.
void reserveFrames(FloatArray& buffer, int frames, int capacity);
