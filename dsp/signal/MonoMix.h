#pragma once

// Writes the mono mix of frames [iOffset, iOffset + iNumOfFrames) of every
// channel to pfMono: the sum of the channels times 1 / iNumOfChannels. One
// channel is copied unchanged.
void mixToMono(float* pfMono, const float* const* ppfInput, int iNumOfChannels, int iOffset, int iNumOfFrames);

// True when ppfInput and each of its iNumOfChannels channels are set.
bool hasAllChannels(const float* const* ppfInput, int iNumOfChannels);

// Writes the sum of frames [iOffset, iOffset + iNumOfFrames) of every channel
// to pfOut.
void sumChannels(float* pfOut, const float* const* ppfInput, int iNumOfChannels, int iOffset, int iNumOfFrames);
