#include "musictheory/WrapIntoRange.h"

namespace orvak::MusicTheory
{

int wrapIntoRange(std::int64_t value, int low, int high)
{
    // The span of the full int range (2^32) only fits in 64 bits. Reducing
    // value and low separately keeps every intermediate within -2 span..2 span,
    // so no value overflows, whatever its size.
    const std::int64_t span = std::int64_t{high} - low + 1;
    std::int64_t offset = (value % span - low % span) % span;
    if (offset < 0)
        offset += span;
    return static_cast<int>(low + offset);
}

} // namespace orvak::MusicTheory
