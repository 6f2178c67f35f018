#pragma once

#include "support/rhythm/Render.h"

#include <filesystem>
#include <span>
#include <string_view>

// Fixtures on disk, for trackers outside this tree: the audio as 32-bit float
// WAV, and the truth as text files with one time in seconds per line, the
// form mir_eval's load_events reads. Each function raises std::runtime_error
// naming the file it could not write.

void writeWav(const std::filesystem::path& file, const rhythm::Audio& audio, int sampleRate);

// Shortest text that reads back as the same double.
void writeTimes(const std::filesystem::path& file, std::span<const double> seconds);

// dir/name.wav, .onsets, .beats, .halfbeats, .downbeats, .chordchanges (where
// a pad chord starts; empty without pads), and .meta with the tempo and the
// metre.
void writeFixture(const std::filesystem::path& dir, std::string_view name, const rhythm::RhythmCase& c,
                  const rhythm::Fixture& fixture);
