#include "dsp/fft/CorvfCcf_If.h"

#include "dsp/base/StatusCodes.h"
#include "dsp/fft/CorvfFFT_If.h"
#include "dsp/vectorops/VectorOps.h"

#include <bit>
#include <memory>

namespace
{
// Keeps the FFT length 2^(ceil log2 2 length) within the FFT factories' limit.
constexpr int kMaxLength = 1 << 28;
} // namespace

int CorvfCcf_If::createInstance(CorvfCcf_If** out, int length, int value)
{
    *out = nullptr;
    if (length <= 0 || length > kMaxLength)
        return kDspInvalidArgument;

    std::unique_ptr<CorvfCcf_If> ccf(new CorvfCcf_If(value));
    const int n = static_cast<int>(std::bit_ceil(2u * static_cast<unsigned>(length)));
    ccf->m_fftLength = n;
    // A length too short for an FFT (1) leaves the FFT null; the object
    // is still made.
    vectorOps.createFft(&ccf->m_fft, n, 1, CorvfFFT_If::kWindowRectangular);
    ccf->m_buffers[0] = vectorOps.allocFloats(n);
    ccf->m_buffers[1] = vectorOps.allocFloats(n);
    *out = ccf.release();
    return kDspSuccess;
}

CorvfCcf_If::CorvfCcf_If(int value) : m_value(value) {}

CorvfCcf_If::~CorvfCcf_If()
{
    // A null FFT is refused there, which leaves nothing to release.
    vectorOps.destroyFft(&m_fft);
    vectorOps.freeFloats(&m_buffers[0]);
    vectorOps.freeFloats(&m_buffers[1]);
}
