#pragma once

// The AVX set's small-order FFT codelets: straight-line transforms of 2 to
// 32 real samples and of 2 to 64 complex values, reached through the set's
// handler tables (RealFftHandlerTables.h). Their source is shared with the
// SSE4 set's twins (kernels/sse4/SmallFftCodelets.h), which give the same
// bits on finite inputs except where the scaled complex orders 4 and 5 apply
// their factor: here the scaled complex order 4 multiplies its outputs and
// orders 5 and 6 their inputs. Complex orders 4 to 6 move whole 32-byte
// pieces when both pointers allow it.

#define KERNEL_SET_HEADER "kernels/avx/KernelSet.h"
#define KERNEL_DECLARATIONS "kernels/declarations/SmallFftCodelet.inc"
#include "kernels/declarations/DeclareForSet.inc"
