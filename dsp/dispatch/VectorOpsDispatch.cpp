#include "dsp/fft/CorvfCcf_If.h"
#include "dsp/fft/CorvfFFTAVX.h"
#include "dsp/fft/CorvfFFTGen.h"
#include "dsp/fft/CorvfFFTSSE3.h"
#include "dsp/fft/CorvfFFTSSE4.h"
#include "dsp/platform/AlignedMemory.h"
#include "dsp/platform/CpuLevel.h"
#include "dsp/vectorops/GenericVectorOps.h"
#include "dsp/vectorops/KernelForwarding.h"
#include "dsp/vectorops/KernelLevelOps.h"
#include "dsp/vectorops/VectorOps.h"
#include "kernels/avx/Kernels.h"
#include "kernels/sse3/Kernels.h"
#include "kernels/sse4/Kernels.h"

#include <atomic>
#include <mutex>

namespace
{
// kCpuLevelUnset until the first fill is complete; stored last, so a caller
// that sees a level also sees the slots written for it.
constinit std::atomic<int> s_cpuLevel{kCpuLevelUnset};
constinit std::mutex s_fillMutex;

constexpr int kSseAlignment = 16;
constexpr int kAvxAlignment = 32;

void installPortableOps()
{
#define VECTOR_OP_SLOT(name, signature, portable) vectorOps.name.set(portable);
#include "dsp/vectorops/VectorOpSlots.def"
#undef VECTOR_OP_SLOT
}

// A level's slots are the constant function pointers of its struct below,
// each named as the slot it fills. Installing a level writes those slots on
// top of the portable operations; every other slot keeps its portable
// operation.
template <typename LevelSlots>
void installLevelSlots()
{
#define VECTOR_OP_SLOT(name, signature, portable)                                                                      \
    if constexpr (requires { LevelSlots::name; })                                                                      \
        vectorOps.name.set(LevelSlots::name);
#include "dsp/vectorops/VectorOpSlots.def"
#undef VECTOR_OP_SLOT
}

// The kernel sets load and store whole vectors, so float arrays are aligned
// to the vector width of the level.
template <int Alignment>
float* allocLevelFloats(int count)
{
    return allocAlignedFloats(count, Alignment);
}

// Level 6: the AVX set.
struct AvxSlots
{
    static constexpr auto allocFloats = &allocLevelFloats<kAvxAlignment>;
    static constexpr auto setZero = &kernelForwarding::inPlace<setZero_avx>;
    static constexpr auto findMax = &kernelForwarding::extremum<findMax_avx>;
    static constexpr auto findMin = &kernelForwarding::extremum<findMin_avx>;
    static constexpr auto computeMean = &kernelForwarding::hintedReduction<computeMean_avx>;
    static constexpr auto computeStdDev = &kernelForwarding::hintedReduction<computeStdDev_avx>;
    static constexpr auto computeRms = &kernelForwarding::rootMeanSquare<computeNorm_avx>;
    static constexpr auto takeMax = &kernelForwarding::binary<takeMax_avx>;
    static constexpr auto add = &kernelForwarding::binary<add_avx>;
    static constexpr auto addConstant = &kernelForwarding::withConstant<addConstant_avx>;
    static constexpr auto subtract = &kernelForwarding::binary<subtract_avx>;
    static constexpr auto multiply = &kernelForwarding::binary<multiply_avx>;
    static constexpr auto multiplyConstant = &kernelForwarding::withConstant<multiplyConstant_avx>;
    static constexpr auto divide = &kernelForwarding::binary<divide_avx>;
    static constexpr auto multiplyAccumulate = &kernelForwarding::multiplyAccumulate<multiplyAccumulate_avx>;
    static constexpr auto applyAbs = &kernelForwarding::inPlace<applyAbs_avx>;
    static constexpr auto applySqrt = &kernelForwarding::inPlace<applySqrt_avx>;
    static constexpr auto applyExp = &kernelForwarding::inPlace<applyExp_avx>;
    static constexpr auto applyLogWithFloor = &kernelForwarding::logWithFloor<replaceBelow_avx, applyLog_avx>;
    static constexpr auto dotProduct = &kernelForwarding::dotProduct<dotProduct_avx>;
    static constexpr auto replaceBelow = &kernelForwarding::threshold<replaceBelow_avx>;
    static constexpr auto replaceAbove = &kernelForwarding::threshold<replaceAbove_avx>;
    static constexpr auto multiplySpectrum = &kernelForwarding::multiplySpectrum<multiplySpectrum_avx>;
    static constexpr auto computePhase = &kernelForwarding::phase<computePhase_avx>;
    static constexpr auto multiplyAccumulateSpectrum = &multiplyAccumulateSpectrumSse;
    static constexpr auto computeMagnitude = &kernelForwarding::magnitude<computeMagnitude_avx>;
    static constexpr auto wrapPhase = &wrapPhaseAvx;
    static constexpr auto computeSinCos = &kernelForwarding::sinCos<computeSinCos_avx>;
    static constexpr auto createFft = &CorvfFFTAVX::createInstance;
    static constexpr auto destroyFft = &CorvfFFTAVX::destroyInstance;
};

// What levels 3 to 5 share: the operations built for baseline SSE2, the
// SSE4 set's arithmetic among them.
struct SseSlots
{
    static constexpr auto allocFloats = &allocLevelFloats<kSseAlignment>;
    static constexpr auto add = &kernelForwarding::binary<add_sse4>;
    static constexpr auto addConstant = &kernelForwarding::withConstant<addConstant_sse4>;
    static constexpr auto subtract = &kernelForwarding::binary<subtract_sse4>;
    static constexpr auto multiply = &kernelForwarding::binary<multiply_sse4>;
    static constexpr auto multiplyAccumulate = &kernelForwarding::multiplyAccumulate<multiplyAccumulate_sse4>;
    static constexpr auto multiplyAccumulateSpectrum = &multiplyAccumulateSpectrumSse;
    static constexpr auto wrapPhase = &wrapPhaseSse;
};

// Level 5: the SSE4 set.
struct Sse4Slots : SseSlots
{
    static constexpr auto setZero = &kernelForwarding::inPlace<setZero_sse4>;
    static constexpr auto multiplyConstant = &kernelForwarding::withConstant<multiplyConstant_sse4>;
    static constexpr auto divide = &kernelForwarding::binary<divide_sse4>;
    static constexpr auto applyAbs = &kernelForwarding::inPlace<applyAbs_sse4>;
    static constexpr auto applySqrt = &kernelForwarding::inPlace<applySqrt_sse4>;
    static constexpr auto replaceBelow = &kernelForwarding::threshold<replaceBelow_sse4>;
    static constexpr auto replaceAbove = &kernelForwarding::threshold<replaceAbove_sse4>;
    static constexpr auto computeSinCos = &kernelForwarding::sinCos<computeSinCos_sse4>;
    static constexpr auto findMax = &kernelForwarding::extremum<findMax_sse4>;
    static constexpr auto findMin = &kernelForwarding::extremum<findMin_sse4>;
    static constexpr auto computeMean = &kernelForwarding::hintedReduction<computeMean_sse4>;
    static constexpr auto computeStdDev = &kernelForwarding::hintedReduction<computeStdDev_sse4>;
    static constexpr auto computeRms = &kernelForwarding::rootMeanSquare<computeNorm_sse4>;
    static constexpr auto takeMax = &kernelForwarding::binary<takeMax_sse4>;
    static constexpr auto dotProduct = &kernelForwarding::dotProduct<dotProduct_sse4>;
    static constexpr auto multiplySpectrum = &kernelForwarding::multiplySpectrum<multiplySpectrum_sse4>;
    static constexpr auto computePhase = &kernelForwarding::phase<computePhase_sse4>;
    static constexpr auto computeMagnitude = &kernelForwarding::magnitude<computeMagnitude_sse4>;
    static constexpr auto createFft = &CorvfFFTSSE4::createInstance;
    static constexpr auto destroyFft = &CorvfFFTSSE4::destroyInstance;

    static constexpr auto applyExp = &kernelForwarding::inPlace<applyExp_sse4>;
    static constexpr auto applyLogWithFloor = &kernelForwarding::logWithFloor<replaceBelow_sse4, applyLog_sse4>;
};

// A processor with SSE2 but not SSE3 must never reach an SSE3 instruction, so
// level 3 installs only code proven free of it (objects built for baseline
// x86-64): the SSE4 set's add, addConstant, subtract, multiply and
// multiplyAccumulate, slots 0, 29 and 32, the SSE2 sine/cosine routine, the
// SSE3 set's setZero and multiplyConstant (which its real FFT clears and
// scales with), and the real FFT object on the SSE3 set's real FFT, which is
// SSE2 code. Every other slot keeps its portable operation there; level 4
// adds the rest of the SSE3 set.
struct Sse2Slots : SseSlots
{
    static constexpr auto computeSinCos = &kernelForwarding::sinCos<computeSinCos_sse3>;
    static constexpr auto setZero = &kernelForwarding::inPlace<setZero_sse3>;
    static constexpr auto multiplyConstant = &kernelForwarding::withConstant<multiplyConstant_sse3>;
    static constexpr auto createFft = &CorvfFFTSSE2::createInstance;
    static constexpr auto destroyFft = &CorvfFFTSSE2::destroyInstance;
};

// Level 4: the SSE3 set, with its own real FFT class over the same
// transforms as level 3's.
struct Sse3Slots : Sse2Slots
{
    static constexpr auto createFft = &CorvfFFTSSE3::createInstance;
    static constexpr auto destroyFft = &CorvfFFTSSE3::destroyInstance;
    static constexpr auto applyExp = &kernelForwarding::inPlace<applyExp_sse3>;
    static constexpr auto applyLogWithFloor = &kernelForwarding::logWithFloor<replaceBelow_sse3, applyLog_sse3>;

    static constexpr auto findMax = &kernelForwarding::extremum<findMax_sse3>;
    static constexpr auto findMin = &kernelForwarding::extremum<findMin_sse3>;
    static constexpr auto computeMean = &kernelForwarding::hintedReduction<computeMean_sse3>;
    static constexpr auto computeStdDev = &kernelForwarding::hintedReduction<computeStdDev_sse3>;
    static constexpr auto computeRms = &kernelForwarding::rootMeanSquare<computeNorm_sse3>;
    static constexpr auto takeMax = &kernelForwarding::binary<takeMax_sse3>;
    static constexpr auto divide = &kernelForwarding::binary<divide_sse3>;
    static constexpr auto applyAbs = &kernelForwarding::inPlace<applyAbs_sse3>;
    static constexpr auto applySqrt = &kernelForwarding::inPlace<applySqrt_sse3>;
    static constexpr auto dotProduct = &kernelForwarding::dotProduct<dotProduct_sse3>;
    static constexpr auto replaceBelow = &kernelForwarding::threshold<replaceBelow_sse3>;
    static constexpr auto replaceAbove = &kernelForwarding::threshold<replaceAbove_sse3>;
    static constexpr auto multiplySpectrum = &kernelForwarding::multiplySpectrum<multiplySpectrum_sse3>;
    static constexpr auto computePhase = &kernelForwarding::phase<computePhase_sse3>;
    static constexpr auto computeMagnitude = &kernelForwarding::magnitude<computeMagnitude_sse3>;
};

void installLevelOps(CpuLevel level)
{
    switch (level)
    {
    case kCpuLevelAvx: installLevelSlots<AvxSlots>(); break;
    case kCpuLevelSse4: installLevelSlots<Sse4Slots>(); break;
    case kCpuLevelSse3: installLevelSlots<Sse3Slots>(); break;
    case kCpuLevelSse2: installLevelSlots<Sse2Slots>(); break;
    case kCpuLevelUnset:
    case kCpuLevelPortable: break;
    }
}

bool isFilledFor(int level, int cap)
{
    return level != kCpuLevelUnset && level <= cap;
}
} // namespace

void initVectorOps(int cap)
{
    if (cap < 0)
        cap = kCpuLevelAvx;
    if (isFilledFor(s_cpuLevel.load(std::memory_order_acquire), cap))
        return;

    std::lock_guard<std::mutex> lock(s_fillMutex);
    if (isFilledFor(s_cpuLevel.load(std::memory_order_relaxed), cap))
        return;
    installPortableOps();
    const CpuLevel level = detectCpuLevel(cap);
    installLevelOps(level);
    s_cpuLevel.store(level, std::memory_order_release);
}

CpuLevel vectorOpsLevel()
{
    initVectorOps(-1);
    return static_cast<CpuLevel>(s_cpuLevel.load(std::memory_order_acquire));
}

namespace
{
// Fills the table before main in every program that links the dispatch.
// Nothing relies on it: the table is valid from the start, and the chord
// engine and the beat tracker call initVectorOps when they are created.
[[maybe_unused]] const bool vectorOpsStaticInit = (initVectorOps(-1), true);
} // namespace
