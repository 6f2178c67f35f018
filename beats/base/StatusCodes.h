#pragma once

#include "dsp/base/Guarded.h"

// Status codes of the beat and tempo tracking library; 0 is success.
enum BeatStatus : int
{
    kBeatSuccess = 0,
    kBeatOutOfMemory = 1000001,
    kBeatNotReady = 5000002,
    kBeatInvalidArgument = 5000003,
    kBeatSampleRateTooLow = 5000004,
    kBeatInvalidChannelCount = 5000005,
    kBeatNoBarLength = 9999999,
};

// The lowest sample rate the tracker and its onset and bar analyses take;
// below it they answer kBeatSampleRateTooLow.
inline constexpr int kBeatMinSampleRate = 11025;

// The tracker's answers for an exception at its interface: running out of
// memory, or any other failure.
inline constexpr FailureCodes kBeatFailureCodes{kBeatOutOfMemory, kBeatInvalidArgument};
