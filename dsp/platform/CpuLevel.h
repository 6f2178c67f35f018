#pragma once

#include "dsp/platform/CpuProbes.h"

#include <cstdint>

// The processor levels of the vector-operation table, each served by one
// kernel set (the portable operations at level 0).
enum CpuLevel : int
{
    kCpuLevelUnset = -1,
    kCpuLevelPortable = 0,
    kCpuLevelSse2 = 3,
    kCpuLevelSse3 = 4,
    kCpuLevelSse4 = 5,
    kCpuLevelAvx = 6,
};

// The highest level not above cap that a processor with these cpuid leaf-1
// registers and feature mask supports. xcr0 is called only when cpuid reports
// both AVX and OSXSAVE.
CpuLevel chooseCpuLevel(int leaf1Ecx, int leaf1Edx, std::uint64_t featureMask, Xcr0Function xcr0, int cap);

// chooseCpuLevel for this processor.
CpuLevel detectCpuLevel(int cap);
