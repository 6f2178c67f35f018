/*
 * Creates and destroys the engine behind its interface, turning every exception of its
 * construction into a status code.
 */
#include "chords/PelmoIf.h"

#include "chords/CPelmo.h"
#include "chords/PelmoStatus.h"

#include <new>
#include <stdexcept>

int PelmoIf::createInstance(PelmoIf*& pPelmo, float fSampleRate, int iFileSizeInFrames, int iNumOfChannels)
{
    try
    {
        // Assigned only once construction has succeeded, so a failure leaves the caller's pointer
        // unchanged.
        pPelmo = new CPelmo(fSampleRate, iFileSizeInFrames, iNumOfChannels);
        return kPelmoSuccess;
    }
    catch (const std::invalid_argument&)
    {
        return kPelmoInvalidParameter;
    }
    catch (...)
    {
        // Out of memory, or an embedded network that cannot be loaded.
        return kPelmoOutOfMemory;
    }
}

void PelmoIf::destroyInstance(PelmoIf*& pPelmo)
{
    delete pPelmo;
    // Nulling the caller's pointer makes a second call with it harmless.
    pPelmo = nullptr;
}

int PelmoIf::getVersion(int iPart)
{
    switch (iPart)
    {
    case 0:
        return 2;
    case 3:
        return 27461;
    default:
        return 0;
    }
}
