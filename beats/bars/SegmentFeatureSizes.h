#pragma once

// The frame, hop, window and ring sizes of the segment chroma and the bass
// intensity for one sample rate (at least 11025 Hz).

// N: 4096 times the smallest power of two at or above trunc(R / 44100); below
// 44100 Hz 2048 from 22050 Hz on, 1024 from 11025 Hz on, else 512.
int getChromaFftSize(int iSampleRate);
// About 23 ms: trunc(0.02322 R + 0.5) samples.
int getChromaHopSize(int iSampleRate);
// The chroma ring: the power of two at or above 2 x max(N, 4096).
int getChromaRingSize(int iFftSize);
// L = trunc(fWindowInS x R + 0.5) samples.
int getBassWindowLength(int iSampleRate, float fWindowInS);
// The bass ring: the power of two at or above L.
int getBassRingSize(int iWindowLength);
