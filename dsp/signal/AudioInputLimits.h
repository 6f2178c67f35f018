#pragma once

#include <string>

// The audio files the system analyses: sample rates from 4 kHz (telephone
// audio and below is not music the chord network was trained on) to 768 kHz
// (the highest rate recording equipment offers), and at most 1024 channels,
// as many as libsndfile opens. A file outside these bounds is refused before
// any engine is created: a rate field of 0 or 1 Hz from a damaged header
// would otherwise be analysed as hours of audio.
inline constexpr double kMinFileSampleRate = 4000.0;
inline constexpr double kMaxFileSampleRate = 768000.0;

// The most channels the chord engine and the beat trackers accept. A count
// beyond it is refused at their creation: per-channel pointer arrays of a
// count from a damaged header would reach gigabytes.
inline constexpr int kMaxNumOfChannels = 1024;

// The largest sample magnitude the analysis handles: 2^32, above the full
// scale of any integer format written as float (ordinary float audio lies
// within 1). The analysis squares samples and spectral magnitudes in float,
// which overflows from about 1e16 for the chord engine's 1024-sample frames
// and sooner for the longer frames of high rates; a frame that overflows
// counts as silence, and a file of such samples would come out as "N"
// without a word. Samples beyond it are counted, and the user told, as for
// NaN samples; they are analysed as they are.
inline constexpr float kMaxSampleMagnitude = 4294967296.0f;

// Empty when a file of sampleRate Hz and numChannels channels lies within
// the bounds above; otherwise one sentence that names the value refused and
// the bounds, for the user.
std::string describeUnsupportedAudio(double sampleRate, int numChannels);
