#pragma once

// The frame and window sizes of the onset tracker for one sample rate, in
// single precision and truncated toward zero.
struct OnsetParameters
{
    int fftSize;            // F
    int hopSize;            // H
    int binWidthInHz;       // trunc(R / F)
    int mergeDistance;      // S50: 50 ms in samples
    int searchFrames;       // W = S50 / H: the onset search window
    int ringLength;         // N: 384 ms of frames plus one
    int ringCentre;         // h = N / 2
    int smoothingLength;    // K: 96 ms of frames, the FIR length
    int maskingLength;      // M: 120 ms of frames
    int historyLength;      // L = W + h
    int bandUpdateInterval; // Us in samples
};

// Fills params for iSampleRate (at least 11025) and a band-update interval in
// milliseconds (0 for the default of 6 s). False when the interval is
// negative or its length in samples does not fit an int.
bool makeOnsetParameters(OnsetParameters& params, int iSampleRate, int iBandUpdateIntervalInMs);

// The smoothing kernel k[i] = sin^2((i + 1) pi / (K + 1)), i = 0..K-1.
void fillSmoothingKernel(float* pfKernel, int iLength);

// The masking table: 1 for the first M / 2 distances, then the falling half
// of sin^2((i + 1) pi / (M + 1)).
void fillMaskingTable(float* pfTable, int iLength);
