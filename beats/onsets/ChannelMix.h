#pragma once

// The mono mix of iCount frames from iOffset into pfMono: each channel
// divided by the number of channels, the first stored, the others added in
// channel order.
void mixChannels(float* pfMono, const float* const* ppfChannels, int iNumOfChannels, int iOffset, int iCount);
