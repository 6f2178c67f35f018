// The table filled where it is declared, below the FFT objects it makes.
#include "dsp/fft/CorvfFFTGen.h"
