#pragma once

#include "dsp/AlignedObject.h"
#include "dsp/Destroyable.h"

class CorvfFFT_If;

// The cross-correlation object for signals of a given length: a real FFT of
// the smallest power of two not below twice the length, and two work arrays
// of that size. Its only operation is its destructor.
class CorvfCcf_If : public CDestroyable, public CAlignedObject
{
public:
    static int createInstance(CorvfCcf_If** out, int length, int value);
    ~CorvfCcf_If() override;

private:
    CorvfCcf_If(int value);
};
