#pragma once

#include "kernels/common/RealFftHandlerTables.h"

// The SSE3 set's handler tables: complex codelets up to order 5.
using RealFftHandlerTablesSse3 = RealFftHandlerTables<5>;

extern const RealFftHandlerTablesSse3 realFftHandlerTables_sse3;
