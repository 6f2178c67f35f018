#pragma once

#include <string_view>

// The chord network every engine loads: its model text as the program carries
// it, never read from disk.
std::string_view embeddedModelText() noexcept;
