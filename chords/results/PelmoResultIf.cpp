/*
 * Allocates the concrete result without throwing and deletes it through the interface's virtual
 * destructor.
 */
#include "chords/results/PelmoResultIf.h"

#include "chords/results/PelmoResult.h"

#include <new>

bool PelmoResultIf::createInstance(PelmoResultIf*& result)
{
    result = new (std::nothrow) PelmoResult;
    return result != nullptr;
}

void PelmoResultIf::destroyInstance(PelmoResultIf*& result)
{
    delete result;
    result = nullptr;
}
