#pragma once

#include <string>
#include <vector>

// Reads a beat file: one beat time in seconds per line, blank lines allowed.
// Raises std::runtime_error naming the file and line when it cannot be read
// or a line holds no finite time.
std::vector<float> readBeatTimes(const std::string& path);
