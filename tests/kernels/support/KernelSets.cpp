#include "tests/kernels/support/KernelSets.h"

#include "kernels/avx/Kernels.h"
#include "kernels/sse3/Kernels.h"
#include "kernels/sse4/Kernels.h"

namespace
{
KernelSetDescriptor avxSet()
{
    KernelSetDescriptor set;
    set.name = "avx";
    set.runsHere = avxAvailable;
    set.elementwise = {add_avx,          subtract_avx,     multiply_avx, addConstant_avx, multiplyConstant_avx,
                       replaceAbove_avx, replaceBelow_avx, applyAbs_avx, setZero_avx,     replaceBelowFloat_avx};
    set.memory = {setZeroBytes_avx, zeroBytes_avx, zeroBytesStreaming_avx, zeroBytesStreaming_avx, fillInt32_avx,
                  fillInt16_avx,    fillInt8_avx,  copyBytesVector_avx,    copyBytesString_avx};
    set.sinCos = {computeSinCos_avx, sinCosElement_avx, true, false};
    set.divideSqrt = {divide_avx, divideFloat_avx, applySqrt_avx};
    set.complex = {computeMagnitude_avx, computePhase_avx, phaseSplitFloat_avx};
    set.product = {multiplyAccumulate_avx,          dotProduct_avx,          multiplySpectrum_avx, dotProductFloat_avx,
                   multiplyInPlaceComplexFloat_avx, multiplyComplexFloat_avx};
    set.sum = {computeMean_avx, computeStdDev_avx, stdDevFloat_avx, computeNorm_avx, sumSquaresFloat_avx};
    set.extremum = {findMax_avx,           findMin_avx,           findMaxFloat_avx,   findMinFloat_avx,
                    findMaxValueFloat_avx, findMinValueFloat_avx, maxValueDouble_avx, minValueDouble_avx,
                    maxValueInt16_avx,     minValueInt16_avx,     takeMax_avx,        takeMaxFloat_avx,
                    takeMinFloat_avx};
    set.realFft = {realFftQuerySizes_avx, realFftSetup_avx, realFftForward_avx, realFftInverse_avx, 29};
    return set;
}

bool always()
{
    return true;
}

// An SSE set as far as it is built: the sine and cosine, baseline code.
KernelSetDescriptor sseSinCosSet(const char* name, SinCosFamily sinCos)
{
    KernelSetDescriptor set{};
    set.name = name;
    set.runsHere = always;
    set.sinCos = sinCos;
    return set;
}
// The SSE4 set as far as its real FFT is built: orders 0 to 18.
KernelSetDescriptor sse4RealFftSet()
{
    KernelSetDescriptor set{};
    set.name = "sse4";
    set.runsHere = sse4Available;
    set.realFft = {realFftQuerySizes_sse4, realFftSetup_sse4, realFftForward_sse4, realFftInverse_sse4, 18};
    return set;
}
} // namespace

const std::vector<KernelSetDescriptor>& kernelSets()
{
    static const std::vector<KernelSetDescriptor> sets = {avxSet()};
    return sets;
}

const std::vector<KernelSetDescriptor>& sinCosKernelSets()
{
    static const std::vector<KernelSetDescriptor> sets = {
        avxSet(),
        sseSinCosSet("sse4", {computeSinCos_sse4, sinCosElement_sse4, false, true}),
        sseSinCosSet("sse3", {computeSinCos_sse3, sinCosElement_sse3, false, true}),
    };
    return sets;
}

const std::vector<KernelSetDescriptor>& realFftKernelSets()
{
    static const std::vector<KernelSetDescriptor> sets = {avxSet(), sse4RealFftSet()};
    return sets;
}

void PrintTo(const KernelSetDescriptor& set, std::ostream* os)
{
    *os << set.name;
}

std::string kernelSetName(const ::testing::TestParamInfo<KernelSetDescriptor>& info)
{
    return info.param.name;
}

void KernelSetTest::SetUp()
{
    KernelTest::SetUp();
    if (!set().runsHere())
        GTEST_SKIP() << "this processor does not run the " << set().name << " set";
}
