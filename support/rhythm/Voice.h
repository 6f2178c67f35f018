#pragma once

namespace rhythm
{
// The sounds a fixture is made of, as bits so that an onset can name every
// voice struck on it.
enum Voice : unsigned
{
    click = 1u << 0,   // one sample
    burst = 1u << 1,   // 5 ms of decaying noise
    kick = 1u << 2,    // a sine sweep falling to about 50 Hz
    snare = 1u << 3,   // noise over a low tone
    hiHat = 1u << 4,   // about 30 ms of high-passed noise
    bass = 1u << 5,    // the chord's root, held to the next bar start
    pad = 1u << 6,     // the chord's tones with a short attack
    slowPad = 1u << 7, // the chord's tones with an attack too slow to be an onset
};

// The bass and the pads cycle through this many chords, one per bar, each
// different from the one before.
constexpr int kProgressionLength = 4;
} // namespace rhythm
