// The SSE4 set's real-FFT entry points from order 7 as chains of its steps
// bit for bit: the radix FFT, the scaling of the complex intermediate, R0
// and R(N/2) from its DC term and the split step (backwards for the
// inverse). The work buffer each class of order takes.

#include "kernels/sse4/Kernels.h"

#include "tests/kernels/RealFftTestSupport.h"
#include "tests/kernels/support/CountingKernelMemoryHooks.h"
#include "tests/kernels/support/KernelTest.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace realFftTransformsSse4Test
{
namespace
{
using namespace realFftTest;

// Both tests get their tables through sse4Record, check the status before touching the record, and
// then drive the public forward and inverse entry points. The chain test rebuilds each result from
// the step kernels, using the twiddle and bit-reversal pointers of that same record, and compares
// bits, so a reordered or differently rounded step shows up. The other test watches the memory
// hooks while the entry points run without a work buffer.
class RealFftTransformsSse4 : public Sse4KernelTest
{
};

Record sse4Record(int order, int flag = fftScaleNone)
{
    return Record(realFftQuerySizes_sse4, realFftSetup_sse4, order, flag);
}

TEST_F(RealFftTransformsSse4, ChainTheStepsBitForBit)
{
    for (int order : {7, 10, 18})
    {
        SCOPED_TRACE(order);
        const std::size_t n = std::size_t{1} << order;
        // The N real samples are treated as N/2 complex points: at order 7, 128 floats make 64
        // points.
        const std::int64_t points = static_cast<std::int64_t>(n / 2);
        const std::vector<float> x = randomValues(n, 1600u + static_cast<unsigned>(order));
        for (int flag : {fftScaleNone, fftScaleForward, fftScaleInverse, fftScaleBothSqrt})
        {
            SCOPED_TRACE(flag);
            const Record record = sse4Record(order, flag);
            ASSERT_EQ(record.status, kernelOk);
            const RealFftTables& r = *record.get();
            AlignedFloats work(n);

            AlignedFloats spectrum(n);
            complexFftRadixForward_sse4(x.data(), spectrum.data(), points, r.pRadixTwiddles, r.pBitReversal,
                                        work.data());
            // Scaling has to come before the split step: a factor such as 1/sqrt(128) is no power
            // of two, so scaling afterwards could round to other bits.
            if (r.iScaleForward != 0)
                for (std::size_t i = 0; i < n; ++i)
                    spectrum[i] *= r.fScale;
            // Both halves of the DC term are read before either slot is overwritten. With a = 3
            // and b = 1 the slots become R0 = 4 and R(N/2) = 2.
            const float a = spectrum[0];
            const float b = spectrum[1];
            spectrum[0] = b + a;
            spectrum[1] = a - b;
            realPostProcessForward_sse4(spectrum.data(), static_cast<int>(points), 1, r.pPostTwiddles);

            AlignedFloats signal(n);
            // Undoes the DC step up to a factor of 2: 4 and 2 give 6 and 2, twice the original 3
            // and 1. Together with the N/2 of the complex inverse this makes the unscaled round
            // trip's factor N.
            signal[0] = spectrum[0] + spectrum[1];
            signal[1] = spectrum[0] - spectrum[1];
            realPreProcessInverse_sse4(spectrum.data(), signal.data(), static_cast<int>(points), -1, r.pPreTwiddles);
            complexFftRadixInverse_sse4(signal.data(), signal.data(), points, r.pRadixTwiddles, r.pBitReversal,
                                        work.data());
            if (r.iScaleInverse != 0)
                for (std::size_t i = 0; i < n; ++i)
                    signal[i] *= r.fScale;

            AlignedFloats src(n);
            AlignedFloats dst(n);
            std::vector<std::uint8_t> buffer(static_cast<std::size_t>(record.workBytes));
            src.assign(x);
            ASSERT_EQ(realFftForward_sse4(src.data(), dst.data(), &r, buffer.data()), kernelOk);
            EXPECT_TRUE(sameBits(dst.values(), spectrum.values()));
            // The inverse starts from the chained spectrum, not from the entry point's output, so
            // a forward mismatch does not carry over into this check.
            src.assign(spectrum.values());
            ASSERT_EQ(realFftInverse_sse4(src.data(), dst.data(), &r, buffer.data()), kernelOk);
            EXPECT_TRUE(sameBits(dst.values(), signal.values()));
        }
    }
}

// Orders 0 to 6 never allocate; order 7 without a work buffer acquires its
// R32(8 M) = 512 bytes for the call and gives them back.
TEST_F(RealFftTransformsSse4, WorkBufferOfEachClassOfOrder)
{
    for (int order = 0; order <= 7; ++order)
    {
        SCOPED_TRACE(order);
        const std::size_t n = std::size_t{1} << order;
        const Record record = sse4Record(order);
        ASSERT_EQ(record.status, kernelOk);
        EXPECT_EQ(record.get()->iWorkBytes, order == 7 ? 512 : 0);
        AlignedFloats data(n);
        data.assign(randomValues(n, 1700u));
        // Built after the record, so only the two transforms run during its lifetime and set-up
        // does not count.
        const CountingKernelMemoryHooks hooks;
        EXPECT_EQ(realFftForward_sse4(data.data(), data.data(), record.get(), nullptr), kernelOk);
        EXPECT_EQ(realFftInverse_sse4(data.data(), data.data(), record.get(), nullptr), kernelOk);
        // One acquisition per call, hence 2 for the forward and inverse pair at order 7.
        EXPECT_EQ(hooks.allocations(), order == 7 ? 2 : 0);
        EXPECT_EQ(hooks.releases(), hooks.allocations());
        EXPECT_EQ(hooks.live(), 0);
    }
}
} // namespace
} // namespace realFftTransformsSse4Test
