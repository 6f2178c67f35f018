// Built for baseline x86-64: the handler tables of every set point here.

#include "kernels/common/SmallFftShared.h"

#include <cstdint>
#include <cstring>

void realFftOrder0(const float* pSrc, float* pDst)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, pSrc, sizeof(bits));
    std::memcpy(pDst, &bits, sizeof(bits));
}

void complexFftOrder0(const float* pSrc, float* pDst)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, pSrc, sizeof(bits));
    std::memcpy(pDst, &bits, sizeof(bits));
}
