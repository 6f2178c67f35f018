/*
 * Checks the arguments, constructs the float or 16-bit resampler and has it allocate its buffers
 * before the caller gets the pointer. The free functions forward to the static ones and to the
 * virtual process, so a caller handles only a CResampleBase pointer: create, process as often as
 * needed, then destroy.
 */
#include "dsp/resample/ResampleBase.h"

#include "dsp/base/StatusCodes.h"
#include "dsp/resample/ResampleFloat.h"
#include "dsp/resample/ResampleInt.h"

#include <climits>
#include <cstdint>

// The resamplers' factory: CResampleBase's create and destroy functions and
// the free functions over them. It stands apart from the base's own code,
// which the float and 16-bit subclasses are built on.

namespace
{
constexpr int kMaxOrder = 120;

bool isValidOrder(int order)
{
    return order >= 1 && order <= kMaxOrder;
}
} // namespace

int CResampleBase::createInstance(CResampleBase** out, int type, int order, int maxFrames, int channels)
{
    if (out == nullptr)
        return kDspInvalidArgument;
    *out = nullptr;
    if (type != kFloatSamples && type != kInt16Samples)
        return kDspInvalidArgument;
    if (!isValidOrder(order) || maxFrames < 1 || channels < 1)
        return kDspInvalidArgument;
    // The history must be addressable with the allocator's int sizes.
    const int sampleBytes =
        type == kFloatSamples ? static_cast<int>(sizeof(float)) : static_cast<int>(sizeof(std::int16_t));
    // With order 120, maxFrames 1024 and 2 channels this is 2 * 243268 = 486536 samples, or
    // 1946144 bytes as float. At that order and frame count 2206 float channels still pass and
    // 2207 are refused.
    const long long samples = static_cast<long long>(channels) *
                              ((order + 1) * 1000LL + 1 + static_cast<long long>(maxFrames) + 1002LL * order + 1003);
    if (samples * sampleBytes > INT_MAX)
        return kDspInvalidArgument;

    CResampleBase* instance = nullptr;
    if (type == kFloatSamples)
        instance = new CResampleFloat(order, maxFrames, channels);
    else
        instance = new CResampleInt(order, maxFrames, channels);
    try
    {
        instance->allocate();
    }
    catch (...)
    {
        // The subclass destructor calls release, which frees what allocate had obtained before it
        // threw; *out is still null here.
        delete instance;
        throw;
    }
    *out = instance;
    return kDspSuccess;
}

int CResampleBase::destroyInstance(CResampleBase* instance)
{
    delete instance;
    return kDspSuccess;
}

// type comes fifth here but second in createInstance; both are int, so a swapped call would
// compile.
int resampleCreateInstance(CResampleBase** out, int order, int maxFrames, int channels, int type, int)
{
    if (out == nullptr || !isValidOrder(order))
        return kDspInvalidArgument;
    CResampleBase* instance = nullptr;
    const int status = CResampleBase::createInstance(&instance, type, order, maxFrames, channels);
    *out = instance;
    return status;
}

int resampleProcess(CResampleBase* instance, const void* in, void* out, float inRate, float outRate, int channels,
                    int frames)
{
    if (instance == nullptr)
        return 0;
    return instance->process(in, out, inRate, outRate, channels, frames);
}

int resampleDestroyInstance(CResampleBase** p)
{
    if (p == nullptr)
        return kDspInvalidArgument;
    if (*p != nullptr)
    {
        // Clearing the caller's pointer afterwards makes a second call do nothing and still
        // succeed.
        CResampleBase::destroyInstance(*p);
        *p = nullptr;
    }
    return kDspSuccess;
}
