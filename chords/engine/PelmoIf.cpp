/*
 * Creation forwards to CPelmo and deletion goes through the interface's virtual destructor, so
 * callers of these functions need only the abstract type.
 */
#include "chords/engine/PelmoIf.h"

#include "chords/engine/CPelmo.h"

int PelmoIf::createInstance(PelmoIf*& pPelmo, float fSampleRate, int iFileSizeInFrames, int iNumOfChannels)
{
    return CPelmo::create(pPelmo, fSampleRate, iFileSizeInFrames, iNumOfChannels);
}

void PelmoIf::destroyInstance(PelmoIf*& pPelmo)
{
    delete pPelmo;
    pPelmo = nullptr;
}

int PelmoIf::getVersion(int iPart)
{
    switch (iPart)
    {
    case 0: return 2;
    case 3: return 27461;
    default: return 0;
    }
}
