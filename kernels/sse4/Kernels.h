#pragma once

// The SSE4 set's whole interface so far: the small-order FFT codelets and
// their handler tables, with the _sse4 suffix.

#include "kernels/sse4/RealFftHandlerTables.h"
#include "kernels/sse4/SmallFftCodelets.h"
