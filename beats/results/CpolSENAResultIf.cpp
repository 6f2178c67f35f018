/*
 * Creates and deletes results for callers that know only the interface; its virtual destructor
 * lets the delete reach the concrete class.
 */
#include "beats/results/CpolSENAResultIf.h"

#include "beats/results/CpolSENAResult.h"

bool CpolSENAResultIf::createInstance(CpolSENAResultIf*& pResult)
{
    pResult = new CpolSENAResult();
    return true;
}

bool CpolSENAResultIf::destroyInstance(CpolSENAResultIf*& pResult)
{
    if (pResult == nullptr)
        return false;
    delete pResult;
    pResult = nullptr;
    return true;
}
