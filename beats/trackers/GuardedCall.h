#pragma once

#include "beats/trackers/StatusCodes.h"

#include <new>

// Runs f and answers its status, or kBeatOutOfMemory instead of letting
// std::bad_alloc leave the tracker.
template <typename F>
int guarded(F&& f)
{
    try
    {
        return f();
    }
    catch (const std::bad_alloc&)
    {
        return kBeatOutOfMemory;
    }
}
