#pragma once

#include "dsp/base/StatusCodes.h"
#include "dsp/fft/CorvfFFT_If.h"
#include "dsp/memory/DestroyingPtr.h"

// Releases an FFT object through the table's destroyFft.
int destroyTableFft(CorvfFFT_If** p);

// An FFT object made by the table's createFft.
using FftPtr = DestroyingPtr<CorvfFFT_If, destroyTableFft>;

// Makes an FFT object through the table's createFft into fft and answers the
// table's status; fft stays empty when the table refuses.
int createTableFft(FftPtr& fft, int blockSize, int padFactor, int windowType);
