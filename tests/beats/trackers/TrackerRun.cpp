/*
 * Takes a tracker from audio in memory to a row of marks. runAsApplication makes the tracker, sets
 * its meter preference before any audio arrives, feeds it through feedBlocks, then finishes and
 * tracks; readRow copies the marks out afterwards.
 */
#include "tests/beats/trackers/TrackerRun.h"

#include <algorithm>
#include <array>

void feedBlocks(CpolSENA_If& tracker, const std::vector<std::vector<float>>& audio, std::span<const int> blockSizes)
{
    std::vector<float*> channels(audio.size());
    const auto length = static_cast<int>(audio[0].size());
    int done = 0;
    for (std::size_t k = 0;; ++k)
    {
        // The list must not be empty and needs a size above 0, or the loop would never reach its
        // end.
        const int size = blockSizes[k % blockSizes.size()];
        const int block = std::min(size, length - done);
        for (std::size_t c = 0; c < audio.size(); ++c)
            channels[c] = const_cast<float*>(audio[c].data()) + done;
        tracker.process(channels.data(), block);
        done += block;
        // Only a block shorter than its size ends the loop: 2500 frames in blocks of 1024 go in as
        // 1024, 1024 and 452, while 2048 go in as 1024, 1024 and 0.
        if (block < size)
            return;
    }
}

TrackerPtr runAsApplication(const std::vector<std::vector<float>>& audio, int iSampleRate,
                            std::span<const int> blockSizes, float fWindowInS)
{
    static constexpr std::array kApplicationBlock{1024};
    CpolSENA_If* raw = nullptr;
    CpolSENA_If::createInstance(raw, static_cast<int>(static_cast<float>(iSampleRate)), static_cast<int>(audio.size()),
                                1, fWindowInS);
    TrackerPtr tracker(raw);
    if (!tracker)
        return tracker;
    tracker->setPreferQuadrupleMeter(true);
    feedBlocks(*tracker, audio, blockSizes.empty() ? std::span<const int>(kApplicationBlock) : blockSizes);
    tracker->finishProcessing(true);
    tracker->trackBeats(0.0f, 0, false, false);
    return tracker;
}

std::vector<BeatPosition> readRow(CpolSENA_If& tracker, int iRow)
{
    std::vector<BeatPosition> row(static_cast<std::size_t>(tracker.getNumOfBeats(iRow)));
    for (std::size_t k = 0; k < row.size(); ++k)
        tracker.getBeat(&row[k], static_cast<int>(k), iRow);
    return row;
}
