#pragma once

#include "kernels/common/RealFftHandlerTables.h"

// The SSE4 set's handler tables: complex codelets up to order 5.
using RealFftHandlerTablesSse4 = RealFftHandlerTables<5>;

extern const RealFftHandlerTablesSse4 realFftHandlerTables_sse4;
