/*
 * Creates and deletes the concrete equaliser so that callers need only the interface; the caller
 * owns the instance until destroyInstance.
 */
#include "beats/eq/CParametricEqIf.h"

#include "beats/eq/CParametricEq.h"

#include <cmath>

int CParametricEqIf::createInstance(CParametricEqIf*& pInstance, float fSampleRate, int iNumOfChannels)
{
    // Cleared first, so the caller holds null if an argument is refused or new throws.
    pInstance = nullptr;
    if (iNumOfChannels <= 0 || !std::isfinite(fSampleRate) || !(fSampleRate > 0.0f))
        return kInvalidArgument;
    pInstance = new oParamEQ::CParametricEq(fSampleRate, iNumOfChannels);
    return kSuccess;
}

int CParametricEqIf::destroyInstance(CParametricEqIf*& pInstance)
{
    if (pInstance == nullptr)
        return kInvalidArgument;
    delete pInstance;
    pInstance = nullptr;
    return kSuccess;
}
