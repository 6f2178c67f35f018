#pragma once

// The baseline layer as namespace vec, for the shared bodies that an SSE
// set builds into its baseline objects (what a processor with SSE2 only
// runs): no select, no flag demanded. Functions of internal linkage only
// (kernels/CMakeLists.txt).

#include "kernels/vec/VecSse2.h"

namespace
{
namespace vec
{
using namespace vec_sse2;
} // namespace vec
} // namespace
