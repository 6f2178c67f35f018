#include "tests/kernels/support/KernelSets.h"

#include "kernels/avx/Kernels.h"
#include "kernels/sse3/Kernels.h"
#include "kernels/sse4/Kernels.h"

#include "dsp/platform/CpuLevel.h"

#include <map>
#include <mutex>

namespace
{
KernelSetDescriptor avxSet()
{
    KernelSetDescriptor set{};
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
    set.realFft = {realFftQuerySizes_avx, realFftSetup_avx, realFftForward_avx, realFftInverse_avx};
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

// The SSE4 set's ISA objects need the SSE4 level.
bool sse4LevelAvailable()
{
    static const bool available = detectCpuLevel(kCpuLevelSse4) >= kCpuLevelSse4;
    return available;
}

KernelSetDescriptor sse4Set()
{
    KernelSetDescriptor set = sseSinCosSet("sse4", {computeSinCos_sse4, sinCosElement_sse4, false, true});

    // The division, the square root and the routines the SSE sets share.
    set.runsHere = sse4LevelAvailable;
    set.divideSqrt = {divide_sse4, divideChecked_sse4, applySqrt_sse4};
    set.sseShared = {divideLoop_sse4,
                     applySqrtLoop_sse4,
                     sumByHint_sse4,
                     sumFloatsBlocked_sse4,
                     sumFloatsDouble_sse4,
                     stdDevBlocked_sse4,
                     stdDevDoubleSums_sse4,
                     maxValueKernel_sse4,
                     minValueKernel_sse4,
                     sumComplexFloatBlocked_sse4,
                     sumComplexFloatDouble_sse4,
                     sumComplexDouble_sse4};

    return set;
}
} // namespace

bool holds(const KernelSetDescriptor& set, KernelFamily family)
{
    switch (family)
    {
    case KernelFamily::elementwise: return set.elementwise.add != nullptr;
    case KernelFamily::memory: return set.memory.setZeroBytes != nullptr;
    case KernelFamily::sinCos: return set.sinCos.computeSinCos != nullptr;
    case KernelFamily::divideSqrt: return set.divideSqrt.divide != nullptr;
    case KernelFamily::complex: return set.complex.computeMagnitude != nullptr;
    case KernelFamily::product: return set.product.multiplyAccumulate != nullptr;
    case KernelFamily::sum: return set.sum.computeMean != nullptr;
    case KernelFamily::extremum: return set.extremum.findMax != nullptr;
    case KernelFamily::realFft: return set.realFft.forward != nullptr;
    case KernelFamily::sseShared: return set.sseShared.divideLoop != nullptr;
    }
    return false;
}

const std::vector<KernelSetDescriptor>& kernelSets()
{
    static const std::vector<KernelSetDescriptor> sets = {avxSet()};
    return sets;
}

const std::vector<KernelSetDescriptor>& allKernelSets()
{
    static const std::vector<KernelSetDescriptor> sets = {
        avxSet(),
        sse4Set(),
        sseSinCosSet("sse3", {computeSinCos_sse3, sinCosElement_sse3, false, true}),
    };
    return sets;
}

const std::vector<KernelSetDescriptor>& kernelSetsWith(KernelFamily family)
{
    static std::map<KernelFamily, std::vector<KernelSetDescriptor>> lists;
    static std::mutex mutex;
    const std::lock_guard<std::mutex> lock(mutex);
    auto [where, added] = lists.try_emplace(family);
    if (added)
    {
        for (const KernelSetDescriptor& set : allKernelSets())
            if (holds(set, family))
                where->second.push_back(set);
    }
    return where->second;
}

const std::vector<KernelSetDescriptor>& sinCosKernelSets()
{
    return kernelSetsWith(KernelFamily::sinCos);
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
