#pragma once

#include "support/rhythm/RhythmCase.h"

#include <span>
#include <string_view>

namespace rhythm
{
// The fixtures every test, benchmark and written file refers to by name, so
// that any figure can be reproduced from its name alone.
struct NamedCase
{
    std::string_view name;
    RhythmCase record;
};

std::span<const NamedCase> caseTable();

// The case of that name, or null.
const RhythmCase* findCase(std::string_view name);
} // namespace rhythm
