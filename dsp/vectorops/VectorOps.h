#pragma once

#include "dsp/platform/CpuLevel.h"
#include "dsp/vectorops/VectorOpSlot.h"

class CDestroyable;
class CorvfFFT_If;
class CorvfCcf_If;

// The table of vector operations every numeric routine goes through, one
// slot per operation in the order, with the signatures and the contracts, of
// VectorOpSlots.def.
//
// The table is constant-initialised with the portable operations, so no slot
// is ever null; initVectorOps swaps in the best level the processor offers.
struct VectorOpTable
{
#define VECTOR_OP_SLOT(name, signature, portable) VectorOpSlot<signature> name;
#include "dsp/vectorops/VectorOpSlots.def"
#undef VECTOR_OP_SLOT
};

extern VectorOpTable vectorOps;

// Fills vectorOps for the highest level not above cap that the processor and
// operating system support (a negative cap means the highest). The first call
// decides; a later call can only lower the level. Lowering rewrites the table
// while others may read it, so only tests do it. The libraries call it when
// an engine or a tracker is created.
void initVectorOps(int cap);

// The level the table is at, for code outside the table that picks kernels of
// its own (the network's matrix products), so that a capped level reaches it
// too. Settles the highest level first when nothing has called initVectorOps.
CpuLevel vectorOpsLevel();
