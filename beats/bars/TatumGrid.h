#pragma once

#include <vector>

// The tatum (the smallest common onset interval) of an analysis window and
// the regular grid of it on which the bar analysis lays its features.
struct TatumGrid
{
    float tatum = 0.0f; // samples
    int gridSize = 0;   // pulses from the window's first onset to its last, both included
    int lagMinimum = 0; // pulses in 0.75 s, less one
    int lagMaximum = 0; // pulses in 4 s, less one
};

// The tatum of the onsets iFirst..iLast (indices into piPositions, ascending,
// iNumOfOnsets of them), from the intervals between 10 ms and 1000 s: the
// fullest 1 ms bin of their histogram, refined towards its finest
// well-filled sub-multiple and halved down to at most R / 32 samples. 0 when
// no interval lies in that range.
float findTatum(const int* piPositions, int iFirst, int iLast, int iNumOfOnsets, int iSampleRate);
// The same with the histogram in bins, whose room is kept for the next call:
// a caller that finds the tatum of window after window allocates only for a
// window that needs more bins than all before (then twice the room).
// Raises std::bad_alloc.
float findTatum(const int* piPositions, int iFirst, int iLast, int iNumOfOnsets, int iSampleRate,
                std::vector<int>& bins);

// The grid of fTatum over iSpan samples: bar lags run from 0.75 s to 4 s.
TatumGrid makeTatumGrid(float fTatum, int iSpan, int iSampleRate);
