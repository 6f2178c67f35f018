#pragma once

// Where a scaled complex codelet multiplies by its factor: its final values
// just before they are stored, its inputs as they are loaded, or the
// operands of its last butterflies (P f + Q f for (P + Q) f). A trait of
// each kernel set for its orders 4 and 5 (the set's KernelSet.h), read by
// the shared codelets (kernels/shared/SmallFftCodelets.inc).
namespace
{
enum class ScalePoint
{
    outputs,
    inputs,
    lastButterflies,
};
} // namespace
