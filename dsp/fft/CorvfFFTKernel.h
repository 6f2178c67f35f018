#pragma once

#include "dsp/fft/CorvfFFT_If.h"
#include "dsp/fft/FftFactory.h"
#include "dsp/platform/AlignedMemory.h"
#include "dsp/vectorops/VectorOps.h"
#include "kernels/common/RealFftTables.h"

#include <cstdint>
#include <cstring>

// The real FFT object of a kernel level, on its kernel set's real FFT.
// KernelFft names the set's four FFT functions and the alignment of the
// buffers they are given:
//
//   struct SomeRealFft
//   {
//       static constexpr auto querySizes = &realFftQuerySizes_x;
//       static constexpr auto setup = &realFftSetup_x;
//       static constexpr auto forward = &realFftForward_x;
//       static constexpr auto inverse = &realFftInverse_x;
//       static constexpr int kAlignment = 32;
//   };
//
// Identity tells apart the classes of two levels that share a set, since each
// level's destroy function accepts only the objects its factory made.
template <typename KernelFft, typename Identity>
class CorvfFFTKernel final : public CorvfFFT_If
{
public:
    static int createInstance(CorvfFFT_If** out, int blockSize, int padFactor, int windowType)
    {
        return createFftInstance<CorvfFFTKernel>(out, blockSize, padFactor, windowType);
    }

    static int destroyInstance(CorvfFFT_If** p) { return destroyFftInstance<CorvfFFTKernel>(p); }

    void forward(float* spectrumOut, const float* in) override
    {
        std::memcpy(m_work, in, static_cast<std::size_t>(m_blockSize) * sizeof(float));
        if (m_fftLength > m_blockSize)
            vectorOps.setZero(m_work + m_blockSize, m_fftLength - m_blockSize);
        if (m_windowType != kWindowRectangular)
            vectorOps.multiply(m_work, m_window, m_blockSize);
        KernelFft::forward(m_work, spectrumOut, m_tables, m_kernelWork);
    }

    // The kernel's inverse is unscaled: N times the signal.
    void inverse(float* out, const float* spectrum) override
    {
        KernelFft::inverse(spectrum, m_work, m_tables, m_kernelWork);
        std::memcpy(out, m_work, static_cast<std::size_t>(m_blockSize) * sizeof(float));
    }

    // The kernel set's tables and buffers for N points, unscaled. Answers the
    // status of a refused size query or set-up (an order the set does not
    // serve), which makes the factory refuse the object.
    int prepareKernel() override
    {
        const int order = getLog2Size(m_fftLength);
        int tablesBytes = 0;
        int initBytes = 0;
        int workBytes = 0;
        const int sizes = KernelFft::querySizes(order, fftScaleNone, kHint, &tablesBytes, &initBytes, &workBytes);
        if (sizes != 0)
            return sizes;
        m_kernelWork = static_cast<std::uint8_t*>(allocAligned(workBytes, KernelFft::kAlignment));
        m_kernelInit = static_cast<std::uint8_t*>(allocAligned(initBytes, KernelFft::kAlignment));
        m_tablesMem = static_cast<std::uint8_t*>(allocAligned(tablesBytes, KernelFft::kAlignment));
        return KernelFft::setup(&m_tables, order, fftScaleNone, kHint, m_tablesMem, m_kernelInit);
    }

    void releaseKernel() override
    {
        freeAligned(m_kernelWork);
        freeAligned(m_kernelInit);
        freeAligned(m_tablesMem);
        m_kernelWork = nullptr;
        m_kernelInit = nullptr;
        m_tablesMem = nullptr;
    }

    void init() override
    {
        m_window = vectorOps.allocFloats(m_blockSize);
        m_work = vectorOps.allocFloats(m_fftLength);
        fillWindow(m_windowType);
        vectorOps.setZero(m_work, m_fftLength);
        m_status |= prepareKernel();
    }

    ~CorvfFFTKernel() override
    {
        vectorOps.freeFloats(&m_work);
        releaseKernel();
    }

private:
    template <typename Fft>
    friend int createFftInstance(CorvfFFT_If** out, int blockSize, int padFactor, int windowType);

    // Stored by the set-ups, read by none.
    static constexpr int kHint = 1;

    CorvfFFTKernel(int blockSize, int padFactor, int windowType)
        : CorvfFFT_If(blockSize, padFactor), m_windowType(windowType)
    {
    }

    RealFftTables* m_tables = nullptr;
    std::uint8_t* m_kernelWork = nullptr;
    std::uint8_t* m_kernelInit = nullptr;
    std::uint8_t* m_tablesMem = nullptr;
    float* m_work = nullptr;
    int m_windowType;
};
