#pragma once

#include "beats/bars/DownbeatResult.h"
#include "beats/marks/BeatMark.h"
#include "dsp/memory/AlignedObject.h"

// The bar analysis as the bar-aware tracker uses it: onsets and a window in,
// the window's audio fed in pieces, one result out. The tracker holds it
// through this interface so that its window schedule and selection can be
// watched with a stand-in.
class CDownbeatIf : public CAlignedObject
{
public:
    virtual ~CDownbeatIf() = default;

    virtual int setOnsets(const BeatMark* pOnsets, int n) = 0;
    virtual int setRange(int iStart, int iLength) = 0;
    virtual int process(float** ppfInput, int n) = 0;
    virtual int analyse() = 0;
    virtual int getResult(DownbeatResult* pResult) = 0;
    virtual int reset() = 0;

protected:
    CDownbeatIf() = default;
    CDownbeatIf(const CDownbeatIf&) = delete;
    CDownbeatIf& operator=(const CDownbeatIf&) = delete;
};
