/*
 * Allocates and frees kernel work buffers; a count below 1 gives null.
 */
#include "kernels/avx/FftWorkBuffers.h"

#include "dsp/AlignedMemory.h"

void* acquireKernelBuffer(int iBytes)
{
    return iBytes > 0 ? kernelMalloc(iBytes) : nullptr;
}

void releaseKernelBuffer(void* p)
{
    kernelFree(p);
}
