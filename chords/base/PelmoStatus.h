#pragma once

#include "dsp/base/Guarded.h"

// Status codes of the chord engine's interface; 0 is success.
enum PelmoStatus : int
{
    kPelmoSuccess = 0,
    kPelmoOutOfMemory = 1,
    kPelmoInvalidParameter = 2,
    // process or finishProcessing after the input was finished or imported.
    kPelmoInputFinished = 3,
    // process or finishProcessing after an earlier one ran out of memory.
    kPelmoInvalidState = 4,
    // The operation needs finished or imported input.
    kPelmoInputNotFinished = 5,
    // No chords computed yet, or no chromagram to export.
    kPelmoNoResult = 6,
    kPelmoInvalidFeatureData = 7,
};

// The engine's answers for an exception at its interface: running out of
// memory, or any other failure.
inline constexpr FailureCodes kPelmoFailureCodes{kPelmoOutOfMemory, kPelmoInvalidParameter};
