#pragma once

#include <new>

// What a library's interface answers for the failures that guarded
// translates.
struct FailureCodes
{
    int outOfMemory;
    int otherFailure;
};

// Runs operation and answers its status, so that no exception leaves a
// library's interface: running out of memory answers codes.outOfMemory, any
// other exception codes.otherFailure.
template <typename Operation>
int guarded(const FailureCodes& codes, Operation&& operation) noexcept
{
    try
    {
        return operation();
    }
    catch (const std::bad_alloc&)
    {
        return codes.outOfMemory;
    }
    catch (...)
    {
        return codes.otherFailure;
    }
}
