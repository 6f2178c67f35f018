#include "chords/results/PelmoResultIf.h"

#include "chords/results/PelmoResult.h"
#include "dsp/VectorOps.h"

#include <new>

bool PelmoResultIf::createInstance(PelmoResultIf*& result)
{
    initVectorOps(-1);
    result = new (std::nothrow) PelmoResult;
    return result != nullptr;
}

void PelmoResultIf::destroyInstance(PelmoResultIf*& result)
{
    delete result;
    result = nullptr;
}
