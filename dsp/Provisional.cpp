// Provisional definitions so that everything links while the dispatch and the
// FFT objects are being written. Each disappears when its real code lands.
#include "dsp/CorvfCcf_If.h"
#include "dsp/CorvfFFTGen.h"
#include "dsp/StatusCodes.h"
#include "dsp/VectorOps.h"

int CorvfFFTGen::createInstance(CorvfFFT_If** out, int, int, int)
{
    *out = nullptr;
    return kDspInvalidArgument;
}

int CorvfFFTGen::destroyInstance(CorvfFFT_If**)
{
    return kDspInvalidArgument;
}

int CorvfCcf_If::createInstance(CorvfCcf_If** out, int, int)
{
    *out = nullptr;
    return kDspInvalidArgument;
}
