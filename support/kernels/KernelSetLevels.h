#pragma once

// Whether this processor runs each kernel set's level.

// True when this processor and its operating system run the AVX level.
bool avxAvailable();

// True when this processor runs the SSE4 level, which the SSE4 set's ISA
// objects (SSE4.1 and SSE4.2) need.
bool sse4Available();

// True when this processor runs the SSE3 level, which the SSE3 set's ISA
// objects need.
bool sse3Available();
