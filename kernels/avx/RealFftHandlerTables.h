#pragma once

#include "kernels/common/RealFftHandlerTables.h"

// The AVX set's handler tables: complex codelets up to order 6.
using RealFftHandlerTablesAvx = RealFftHandlerTables<6>;

extern const RealFftHandlerTablesAvx realFftHandlerTables_avx;
