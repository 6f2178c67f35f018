#pragma once

#include "beats/trackers/CpolSENA_If.h"
#include "dsp/memory/DestroyingPtr.h"

#include <memory>
#include <span>
#include <vector>

using TrackerPtr = DestroyingPtr<CpolSENA_If, CpolSENA_If::destroyInstance>;

// Feeds every channel in blocks of the given sizes, cycled, the last one cut
// at the end; a block of 0 frames follows when the last block was full, as
// the application feeds a length that is a multiple of its block.
void feedBlocks(CpolSENA_If& tracker, const std::vector<std::vector<float>>& audio, std::span<const int> blockSizes);

// The application's order: version 1 with 30 s windows (or fWindowInS),
// prefer-quadruple, blocks of 1024 frames, finish with a tempo estimate,
// tracking from the detected downbeat. Null when the tracker cannot be made.
TrackerPtr runAsApplication(const std::vector<std::vector<float>>& audio, int iSampleRate,
                            std::span<const int> blockSizes = {}, float fWindowInS = 30.0f);

// Row 0 or 1, read through getBeat.
std::vector<BeatPosition> readRow(CpolSENA_If& tracker, int iRow);
