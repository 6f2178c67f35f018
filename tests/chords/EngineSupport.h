#pragma once

// Helpers for driving the chord engine through its interface in tests.

#include "chords/engine/PelmoIf.h"
#include "dsp/memory/DestroyingPtr.h"

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace enginetest
{
using Channels = std::vector<std::vector<float>>;

using EnginePtr = DestroyingPtr<PelmoIf, PelmoIf::destroyInstance>;

// One result entry as plain values.
struct Entry
{
    float time;
    std::string name;
    float confidence;
    bool operator==(const Entry&) const = default;
};

inline void PrintTo(const Entry& e, std::ostream* os)
{
    *os << e.name << " at " << e.time << " (" << e.confidence << ")";
}

// The chord types of the two built-in vocabularies.
extern const std::vector<std::string> kExtendedTypes;
extern const std::vector<std::string> kMajorMinorTypes;

// Whether label is "N" or a root spelled with sharps, a colon and one of
// types: "C#:min7".
bool isChordLabel(const std::string& label, const std::vector<std::string>& types);

// seconds of stereo audio at rate: triads held for about 0.7 s each over a
// bass note, the two channels mixed differently.
Channels chordAudio(double seconds, float rate);

// A new engine for the audio's rate, length and channel count; null (and a
// failed test) when it cannot be made.
EnginePtr createEngine(const Channels& audio, float rate);

// Feeds the audio in blocks cycling through blockSizes; the first status
// other than 0, or 0.
int feed(PelmoIf& engine, const Channels& audio, const std::vector<int>& blockSizes);

// createEngine, feed in blocks of 1024 and finishProcessing.
EnginePtr analysed(const Channels& audio, float rate);

// The entries getResult appends to a new result; empty when it refuses.
std::vector<Entry> chords(const PelmoIf& engine, bool merge = false);

// The feature-data block of type as getFeatureData writes it, in bytes;
// empty when it refuses.
std::vector<int> exportBlock(const PelmoIf& engine, int type);

// setFeatureData with the whole block.
int importBlock(PelmoIf& engine, const std::vector<int>& block);
} // namespace enginetest
