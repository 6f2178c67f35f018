#pragma once

// The frame, hop, window and ring sizes of the segment chroma and the bass
// intensity for one sample rate (at least 11025 Hz).

// N: 4096 times the smallest power of two at or above trunc(R / 44100), and
// 2048 or 1024 below 44100 Hz, so that a bin stays about 10.8 Hz wide.
int getChromaFftSize(int iSampleRate);
// About 23 ms: trunc(0.02322 R + 0.5) samples.
int getChromaHopSize(int iSampleRate);
// The chroma ring: the power of two at or above 2 x max(N, 4096).
int getChromaRingSize(int iFftSize);
// L = trunc(fWindowInS x R + 0.5) samples.
int getBassWindowLength(int iSampleRate, float fWindowInS);
// The bass ring: the power of two at or above L.
int getBassRingSize(int iWindowLength);
