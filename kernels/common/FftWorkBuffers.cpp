/*
 * Puts a size check before the kernel allocator; releases go straight through.
 */
#include "kernels/common/FftWorkBuffers.h"

#include "kernels/common/KernelMemory.h"

void* acquireKernelBuffer(int iBytes)
{
    return iBytes > 0 ? kernelMalloc(iBytes) : nullptr;
}

void releaseKernelBuffer(void* p)
{
    kernelFree(p);
}
