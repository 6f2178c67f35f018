#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A beat every 50 ms of a ten-hour file (720,000 lines of a few characters)
// stays far below both bounds.
inline constexpr std::size_t kMaxBeatLineLength = 256;
inline constexpr std::int64_t kMaxBeatFileBytes = std::int64_t{64} << 20;

// Reads a beat file: one beat time in seconds per line, blank lines allowed.
// Raises std::runtime_error naming the file (and the line) when it cannot be
// read, when a line holds no finite time or is longer than
// kMaxBeatLineLength characters, or when the file is larger than
// kMaxBeatFileBytes.
std::vector<float> readBeatTimes(const std::string& path);
