#include "dsp/vectorops/VectorOps.h"

#include "dsp/fft/CorvfCcf_If.h"
#include "dsp/fft/CorvfFFTGen.h"
#include "dsp/vectorops/GenericVectorOps.h"

// Constant-initialised: every slot is usable before any static initialiser
// has run, whatever order the linker gives them.
constinit VectorOpTable vectorOps = {
#define VECTOR_OP_SLOT(name, signature, portable) portable,
#include "dsp/vectorops/VectorOpSlots.def"
#undef VECTOR_OP_SLOT
};
