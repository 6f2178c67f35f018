#pragma once

#include "dsp/base/StatusCodes.h"
#include "dsp/fft/CorvfFFT_If.h"

#include <cstdint>
#include <memory>

// The create and destroy rules every FFT class shares. A class befriends
// createFftInstance so that its constructor can stay private.

// Block size and padding factor are powers of two, the block size a multiple
// of 4; N = blockSize x padFactor stays within the largest FFT order (29) the
// kernel sets handle, and the window type is one of the eight known ones, since
// an unknown type would leave the window uninitialised.
inline bool isValidFftShape(int blockSize, int padFactor, int windowType)
{
    constexpr std::int64_t kMaxFftLength = std::int64_t{1} << 29;
    if (padFactor <= 0 || blockSize <= 0 || blockSize % 4 != 0)
        return false;
    if ((padFactor & (padFactor - 1)) != 0)
        return false;
    if ((blockSize & (blockSize - 1)) != 0)
        return false;
    if (static_cast<std::int64_t>(blockSize) * padFactor > kMaxFftLength)
        return false;
    return windowType >= CorvfFFT_If::kWindowRectangular && windowType <= CorvfFFT_If::kWindowUser;
}

// std::bad_alloc from init destroys the partly built object (its destructor
// frees what init got) and reaches the caller with *out still null. So does a
// status that init left in the object (a kernel set that refused to set up
// the transform), answered as an invalid argument: an object that could not
// transform is never handed out.
template <typename Fft>
int createFftInstance(CorvfFFT_If** out, int blockSize, int padFactor, int windowType)
{
    *out = nullptr;
    if (!isValidFftShape(blockSize, padFactor, windowType))
        return kDspInvalidArgument;
    std::unique_ptr<Fft> fft(new Fft(blockSize, padFactor, windowType));
    fft->init();
    if (fft->m_status != 0)
        return kDspInvalidArgument;
    *out = fft.release();
    return kDspSuccess;
}

// Only objects of the class this level creates are destroyed; anything else
// is answered with an error and left alive.
template <typename Fft>
int destroyFftInstance(CorvfFFT_If** p)
{
    if (p == nullptr || *p == nullptr || dynamic_cast<Fft*>(*p) == nullptr)
        return kDspInvalidArgument;
    delete *p;
    *p = nullptr;
    return kDspSuccess;
}
