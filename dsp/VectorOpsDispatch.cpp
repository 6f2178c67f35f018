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

void installPortableOps()
{
#define VECTOR_OP_SLOT(name, signature, portable) vectorOps.name.set(portable);
#include "dsp/VectorOpSlots.def"
#undef VECTOR_OP_SLOT
}

// A level's slots are the static members of its struct below, each named and
// typed as the slot it fills. Installing a level writes those slots on top of
// the portable operations; every other slot keeps its portable operation.
template <typename LevelSlots>
void installLevelSlots()
{
#define VECTOR_OP_SLOT(name, signature, portable) \
    if constexpr (requires { &LevelSlots::name; }) \
        vectorOps.name.set(&LevelSlots::name);
#include "dsp/VectorOpSlots.def"
#undef VECTOR_OP_SLOT
}

// The kernel sets load and store whole vectors, so float arrays are aligned
// to the vector width of the level.
struct AvxSlots
{
    static float* allocFloats(int count) { return allocAlignedFloats(count, kAvxAlignment); }
};

// What levels 3 to 5 share.
struct SseSlots
{
    static float* allocFloats(int count) { return allocAlignedFloats(count, kSseAlignment); }
};

struct Sse4Slots : SseSlots
{
};

// A processor with SSE2 but not SSE3 must never reach an SSE3 instruction, so
// level 3 takes only the slots whose kernels need no more than SSE2; level 4
// adds the rest of the SSE3 set.
struct Sse2Slots : SseSlots
{
};

struct Sse3Slots : Sse2Slots
{
};

void installLevelOps(CpuLevel level)
{
    switch (level)
    {
    case kCpuLevelAvx:
        installLevelSlots<AvxSlots>();
        break;
    case kCpuLevelSse4:
        installLevelSlots<Sse4Slots>();
        break;
    case kCpuLevelSse3:
        installLevelSlots<Sse3Slots>();
        break;
    case kCpuLevelSse2:
        installLevelSlots<Sse2Slots>();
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
