#include "dsp/VectorOps.h"

#include "dsp/CorvfCcf_If.h"
#include "dsp/CorvfFFTGen.h"
#include "dsp/GenericVectorOps.h"

// Constant-initialised: every slot is usable before any static initialiser
// has run, whatever order the linker gives them.
constinit VectorOpTable vectorOps = {
#define VECTOR_OP_SLOT(name, signature, portable) portable,
#include "dsp/VectorOpSlots.def"
#undef VECTOR_OP_SLOT
};
