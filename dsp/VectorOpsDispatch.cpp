#include "dsp/AlignedMemory.h"
#include "dsp/CorvfCcf_If.h"
#include "dsp/CorvfFFTGen.h"
#include "dsp/CpuLevel.h"
#include "dsp/GenericVectorOps.h"
#include "dsp/VectorOps.h"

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

// The kernel sets load and store whole vectors, so float arrays are aligned
// to the vector width of the level.
float* allocFloatsSse(int count)
{
    return allocAlignedFloats(count, kSseAlignment);
}

float* allocFloatsAvx(int count)
{
    return allocAlignedFloats(count, kAvxAlignment);
}

void installPortableOps()
{
    vectorOps.allocFloats.set(genericOps::allocFloats);
    vectorOps.freeFloats.set(genericOps::freeFloats);
    vectorOps.setZero.set(genericOps::setZero);
    vectorOps.findMax.set(genericOps::findMax);
    vectorOps.findMin.set(genericOps::findMin);
    vectorOps.computeMean.set(genericOps::computeMean);
    vectorOps.computeStdDev.set(genericOps::computeStdDev);
    vectorOps.computeRms.set(genericOps::computeRms);
    vectorOps.takeMax.set(genericOps::takeMax);
    vectorOps.add.set(genericOps::add);
    vectorOps.addConstant.set(genericOps::addConstant);
    vectorOps.subtract.set(genericOps::subtract);
    vectorOps.multiply.set(genericOps::multiply);
    vectorOps.multiplyConstant.set(genericOps::multiplyConstant);
    vectorOps.divide.set(genericOps::divide);
    vectorOps.multiplyAccumulate.set(genericOps::multiplyAccumulate);
    vectorOps.applyAbs.set(genericOps::applyAbs);
    vectorOps.applyExp.set(genericOps::applyExp);
    vectorOps.applySqrt.set(genericOps::applySqrt);
    vectorOps.applyLogWithFloor.set(genericOps::applyLogWithFloor);
    vectorOps.dotProduct.set(genericOps::dotProduct);
    vectorOps.replaceBelow.set(genericOps::replaceBelow);
    vectorOps.replaceAbove.set(genericOps::replaceAbove);
    vectorOps.packSpectrum.set(genericOps::packSpectrum);
    vectorOps.unpackSpectrum.set(genericOps::unpackSpectrum);
    vectorOps.addComplex.set(genericOps::addComplex);
    vectorOps.multiplySpectrum.set(genericOps::multiplySpectrum);
    vectorOps.reserved.set(genericOps::reserved);
    vectorOps.computePhase.set(genericOps::computePhase);
    vectorOps.multiplyAccumulateSpectrum.set(genericOps::multiplyAccumulateSpectrum);
    vectorOps.computeMagnitude.set(genericOps::computeMagnitude);
    vectorOps.conjugateSpectrum.set(genericOps::conjugateSpectrum);
    vectorOps.wrapPhase.set(genericOps::wrapPhase);
    vectorOps.computeSinCos.set(genericOps::computeSinCos);
    vectorOps.realIndex.set(genericOps::realIndex);
    vectorOps.imagIndex.set(genericOps::imagIndex);
    vectorOps.createFft.set(CorvfFFTGen::createInstance);
    vectorOps.destroyFft.set(CorvfFFTGen::destroyInstance);
    vectorOps.createCcf.set(CorvfCcf_If::createInstance);
    vectorOps.destroyInstance.set(genericOps::destroyInstance);
}

// Each level overwrites the slots its kernel set serves on top of the
// portable operations; every other slot keeps its portable operation.
void installAvxOps()
{
    vectorOps.allocFloats.set(allocFloatsAvx);
}

void installSse4Ops()
{
    vectorOps.allocFloats.set(allocFloatsSse);
}

// A processor with SSE2 but not SSE3 must never reach an SSE3 instruction, so
// level 3 takes only the slots whose kernels need no more than SSE2.
void installSse2Ops()
{
    vectorOps.allocFloats.set(allocFloatsSse);
}

void installSse3Ops()
{
    installSse2Ops();
}

void installLevelOps(CpuLevel level)
{
    switch (level)
    {
    case kCpuLevelAvx:
        installAvxOps();
        break;
    case kCpuLevelSse4:
        installSse4Ops();
        break;
    case kCpuLevelSse3:
        installSse3Ops();
        break;
    case kCpuLevelSse2:
        installSse2Ops();
        break;
    case kCpuLevelUnset:
    case kCpuLevelPortable:
        break;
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

namespace
{
// Fills the table before main in every program that links the dispatch.
// Nothing relies on it: the table is valid from the start, and every user
// calls initVectorOps itself.
[[maybe_unused]] const bool vectorOpsStaticInit = (initVectorOps(-1), true);
} // namespace
