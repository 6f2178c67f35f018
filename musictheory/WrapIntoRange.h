#pragma once

#include <cstdint>

namespace orvak::MusicTheory
{

// value moved into low..high by whole spans of high - low + 1 (the
// mathematical modulo, so values below low wrap too: (-1, 0, 11) is 11).
// The value is 64-bit so that callers can pass sums of ints without
// overflow. Requires low <= high.
int wrapIntoRange(std::int64_t value, int low, int high);

} // namespace orvak::MusicTheory
