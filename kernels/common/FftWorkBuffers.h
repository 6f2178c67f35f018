#pragma once

// The work buffer a real-FFT transform borrows for one call when its caller
// passes none, in every kernel set; over the kernels' allocation hooks.

// Null without any allocation for iBytes <= 0; else a block of at least
// iBytes bytes at a 32-byte boundary, or null when the allocation fails.
void* acquireKernelBuffer(int iBytes);

// Gives back a block of acquireKernelBuffer; nothing for null.
void releaseKernelBuffer(void* p);
